// Every vector routine of the reader against its plain twin, which takes
// one byte, one digit or one token at a time: the white-space classes, the
// token edge counts, the eight-digit conversion and the 64-byte token
// blocks, over exhaustive or random tables, at every alignment and across
// every block boundary; those of the implementations (SSE2, AVX2) each,
// where this processor runs it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bytes/white_space.h"
#include "numbers/digits.h"
#include "numbers/tokens.h"
#include "each_implementation.h"
#include "simd/implementations.h"

using namespace exactscan;

namespace {

// The filler 'x' is no white space, so only the byte under test can set a bit, and bit `at` of the
// result stands for block[at]. Comparing with is_space as well catches a mistake that both block
// routines share.
TEST(Twins, WhiteSpaceOfEveryByteAtEveryPlace)
{
    for (int c = 0; c < 256; ++c)
        for (int at = 0; at < 16; ++at) {
            char block[16];
            std::memset(block, 'x', sizeof block);
            block[at] = static_cast<char>(c);
            ASSERT_EQ(bytes::white_space_scalar(block), bytes::white_space(block)) << "byte " << c << " at " << at;
            ASSERT_EQ(bytes::is_space(static_cast<unsigned char>(c)), (bytes::white_space(block) >> at) & 1) << c;
        }
}

// Each implementation of the library, the baseline first; a test of one
// that this processor cannot run is skipped, and says so.
class Each : public EachImplementation<simd::Implementation> {};

INSTANTIATE_TEST_SUITE_P(Implementations, Each, testing::ValuesIn(simd::implementations),
                         implementation_name<simd::Implementation>);

// The implementation the library uses is the widest this processor runs,
// unless EXACTSCAN_IMPLEMENTATION names another that it runs; the suite
// runs this test both ways (twins_test.sse2.*).
TEST(Implementations, TheChosenIsTheWidestThisProcessorRunsOrTheOneNamed)
{
    const simd::Implementation* const widest = widest_runnable(simd::implementations);
    ASSERT_NE(nullptr, widest);
    ASSERT_TRUE(simd::processor_runs(simd::implementations[0]->needs)) << "the baseline runs everywhere";
    const char* named = std::getenv("EXACTSCAN_IMPLEMENTATION");
    const std::string expected = named != nullptr ? named : widest->name;
    EXPECT_EQ(expected, simd::chosen().name);
    EXPECT_EQ(&simd::chosen(), &simd::choose()) << "chosen once, the same after";
}

TEST_P(Each, WhiteSpaceOfEveryByteAtEveryPlaceOfABlock)
{
    for (int c = 0; c < 256; ++c)
        for (int at = 0; at < 64; ++at) {
            char block[64];
            std::memset(block, c == 'x' ? ' ' : 'x', sizeof block);
            block[at] = static_cast<char>(c);
            std::uint64_t scalar = 0;
            for (int k = 0; k < 64; ++k)
                scalar |= std::uint64_t(bytes::is_space(static_cast<unsigned char>(block[k]))) << k;
            ASSERT_EQ(scalar, GetParam()->white_space_64(block)) << "byte " << c << " at " << at;
        }
}

// Texts of white space and other bytes, the kinds that border each other.
std::string mixed_text(std::mt19937& random, std::size_t length)
{
    // \x08 and \x0e lie just outside the range from \t to \r, and \x80 is negative where char is
    // signed, so a wrong bound or a signed comparison shows up.
    static const char bytes_of[] = {' ', '\t', '\n', '\v', '\f', '\r', 'x', '1', '-', '\0', '\x80', '\x08', '\x0e', '!'};
    std::string text(length, ' ');
    // Half of the draws take only a space or a tab, the other half any of the 14 bytes, so about 5
    // in 7 bytes are white space and runs of it are common.
    for (char& c : text)
        c = bytes_of[random() % (random() % 2 ? 2 : sizeof bytes_of)];
    return text;
}

TEST_P(Each, TokenEdgesAtEveryAlignmentAndLength)
{
    std::mt19937 random(2412);
    for (int trial = 0; trial < 400; ++trial) {
        const std::string text = mixed_text(random, 300);
        for (std::size_t from = 0; from < 33; ++from)
            for (std::size_t length : {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(16),
                                       std::size_t(17), std::size_t(31), std::size_t(32), std::size_t(33),
                                       std::size_t(63), std::size_t(64), std::size_t(65), std::size_t(128),
                                       std::size_t(100 + trial % 100)})
                for (bytes::Edge kind : {bytes::Edge::Start, bytes::Edge::End})
                    for (unsigned start : {0u, 1u}) {
                        unsigned vector_before = start, scalar_before = start;
                        const std::size_t vector =
                            GetParam()->count_edges(text.data() + from, length, &vector_before, kind);
                        const std::size_t scalar =
                            bytes::count_edges_scalar(text.data() + from, length, &scalar_before, kind);
                        ASSERT_EQ(scalar, vector) << "trial " << trial << " from " << from << " length " << length;
                        ASSERT_EQ(scalar_before, vector_before) << "trial " << trial;
                    }
    }
}

TEST(Twins, EightDigitsBeforeEveryStoppingByte)
{
    std::mt19937 random(88);
    for (int digits = 0; digits <= 8; ++digits)
        for (int stop = 0; stop < 256; ++stop)
            for (int trial = 0; trial < 20; ++trial) {
                char text[8];
                for (int k = 0; k < 8; ++k)
                    text[k] = static_cast<char>(k < digits ? '0' + random() % 10 : random() % 256);
                // The stopping byte may itself be a digit: with three digits and a stop of '7', at
                // least four lead. The expected count therefore comes from the scalar twin and not
                // from `digits`. With eight digits there is no room for a stop.
                if (digits < 8)
                    text[digits] = static_cast<char>(stop);
                // Starting from 0 to 19 and not just from 0 shows whether both treat the value
                // they are handed alike.
                std::uint64_t vector = trial, scalar = trial;
                const int n = numbers::eight_digits(text, &vector), m = numbers::eight_digits_scalar(text, &scalar);
                ASSERT_EQ(m, n) << digits << " digits before byte " << stop;
                ASSERT_EQ(scalar, vector) << digits << " digits before byte " << stop;
            }
}

// A token of the kinds a block meets: short decimals and those of up to
// 16 bytes that it converts itself, longer ones and others that it
// leaves to the one-at-a-time path.
std::string token(std::mt19937& random)
{
    static const char* const others[] = {"inf", "-nan", "0x1p3", "1e5", "-", "+", ".", "x", "1.5e", "nan(1)",
                                         "12345678", "0.12345678", "123456789012", "1..2", "-.5", "5.",
                                         "-12345678", "+99999999", "123456789", "-1.2345678", ".1234567",
                                         "-.1234567", "1.2.3", "-0", "+.", "-.", "-123.456787", "0.123456789",
                                         "+1234567890123456", "12345678901234567", "4503599627370497",
                                         "16777217.0", "-0.00000000000001", "1.2.3456789", "123456789.",
                                         // their nearest doubles lie on a midpoint between two floats, and
                                         // the float nearest that is not the one nearest them
                                         "5.32966160774231", "-0.70357546210289", "2.28245747089386"};
    if (random() % 4 == 0)
        return others[random() % (sizeof others / sizeof *others)];
    std::string s = random() % 3 == 0 ? "-" : random() % 8 == 0 ? "+" : "";
    s += std::to_string(random() % 10000000 / (1 + random() % 100000));
    if (random() % 2) {
        s += '.';
        s += std::to_string(random() % (random() % 2 ? 1000000 : 1000000000));
    }
    return s;
}

// The tokens from p on converted into `count` elements by `blocks` and by
// the plain twin, both starting from elements of -7.25: the same count,
// the same end, where fewer than asked the same place to go on, and the
// same bits in every element.
testing::AssertionResult same_as_plain(numbers::ConvertBlocks blocks, const char* p, const char* starts_before,
                                       const char* end, std::size_t count, bool zero)
{
    std::vector<float> by_blocks(count, -7.25f), plain(count, -7.25f);
    const numbers::Run a = numbers::convert_tokens(blocks, p, starts_before, end, by_blocks.data(), count, zero);
    const numbers::Run b = numbers::convert_tokens(nullptr, p, starts_before, end, plain.data(), count, zero);
    if (a.count != b.count)
        return testing::AssertionFailure() << "converted " << a.count << ", the twin " << b.count;
    if (a.end != b.end)
        return testing::AssertionFailure() << "ended at " << a.end - p << ", the twin at " << b.end - p;
    if (a.count < count && a.next != b.next)
        return testing::AssertionFailure() << "goes on at " << a.next - p << ", the twin at " << b.next - p;
    for (std::size_t k = 0; k < count; ++k)
        if (std::bit_cast<std::uint32_t>(by_blocks[k]) != std::bit_cast<std::uint32_t>(plain[k]))
            return testing::AssertionFailure() << "element " << k << " is " << by_blocks[k] << ", the twin's "
                                               << plain[k];
    return testing::AssertionSuccess();
}

TEST_P(Each, TokenBlocksAtEveryAlignment)
{
    static const char* const gaps[] = {" ", "\n", "  ", "\t", "\r\n", "        "};
    std::mt19937 random(64);
    for (int trial = 0; trial < 300; ++trial) {
        std::string text;
        while (text.size() < 400) {
            text += gaps[random() % 6];
            text += token(random);
        }
        text += ' ';
        for (std::size_t align = 0; align < 64; ++align) {
            std::string buffer(align, ' ');
            buffer += text;
            buffer += std::string(32, ' '); // readable bytes behind the end, as the reader's buffers have
            const char* p = buffer.data() + align;
            const char* end = buffer.data() + align + text.size();
            const std::size_t count = 1 + random() % 80;
            const char* starts_before = end - random() % 100;
            const bool zero = trial % 2;
            ASSERT_TRUE(same_as_plain(GetParam()->convert_blocks, p, starts_before, end, count, zero))
                << "trial " << trial << ", aligned " << align;
        }
    }
}

// Every decimal a group of four could take, short or long, by sign,
// length and place of its point, with tokens of eight digits beside it:
// a lane that took the wrong bytes, or moved them by the wrong count,
// would take its neighbour's digits for its own, or drop its own.
TEST_P(Each, DecimalsOfEveryShapeBesideEightDigits)
{
    std::mt19937 random(44);
    for (const char* sign : {"", "-", "+"})
        for (int n = 0; n <= 17; ++n)
            for (int point = -1; point < n; ++point) {
                std::string text;
                for (int k = 0; k < 16; ++k) {
                    std::string token = sign;
                    for (int place = 0; place < n; ++place)
                        token += place == point ? '.' : static_cast<char>('0' + random() % 10);
                    text += token + " 12345678 ";
                }
                for (std::size_t align = 0; align < 64; align += 5) {
                    std::string buffer(align, ' ');
                    buffer += text + std::string(32, ' ');
                    const char* p = buffer.data() + align;
                    const char* end = p + text.size();
                    ASSERT_TRUE(same_as_plain(GetParam()->convert_blocks, p, end, end, 32, false))
                        << '"' << text << "\" aligned " << align;
                }
            }
}

} // namespace
