// The conversion of plain decimals on its own, against the C library: the
// digits taken eight at a time against a byte-by-byte reading with every
// byte that can stop them, the short tokens taken a word at a time, and
// the values against strtof (and strtol for
// counts), bit for bit, on the forms that make correct rounding hard; hex
// floats against strtof too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "numbers/hex.h"
#include "numbers/tokens.h"
#include "simd/implementations.h"

using namespace exactscan;

namespace {

std::uint32_t bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(EightDigits, StopsAtEveryByteThatIsNotADigit)
{
    for (int length = 0; length <= 8; ++length)
        for (int stop = 0; stop < 256; ++stop) {
            if (stop >= '0' && stop <= '9')
                continue;
            char text[16] = "9876543210";
            text[length] = static_cast<char>(stop);
            std::memset(text + length + 1, '7', sizeof text - length - 1);
            std::uint64_t w = 42;
            const int n = numbers::eight_digits(text, &w);
            std::uint64_t expected = 42;
            for (int k = 0; k < length; ++k)
                expected = expected * 10 + static_cast<unsigned>(text[k] - '0');
            ASSERT_EQ(length, n) << "stop byte " << stop;
            ASSERT_EQ(expected, w) << "stop byte " << stop;
        }
}

// What "%f" makes of `token` followed by white space, as fscanf reads it:
// whether it stores, the bits, and how many bytes it consumes.
struct ByFscanf {
    bool stored;
    std::uint32_t bits;
    long consumed;
};

ByFscanf by_fscanf(const std::string& token)
{
    std::string text = token + " ";
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    float value = 0;
    const bool stored = std::fscanf(in, "%f", &value) == 1;
    const long consumed = std::ftell(in);
    std::fclose(in);
    return {stored, stored ? bits(value) : 0u, consumed};
}

// Short tokens converted where they stand, by whichever routine takes
// them: a token converted there comes to what fscanf makes of it, and ends
// where fscanf stops; any other is left as it was, to the one reader.
// Digits follow the white space, which no routine may read as the token's.
TEST(ShortTokens, ConvertAsFscanfReadsThemOrAreLeft)
{
    const char* const plain[] = {"0", "-0", "+0", "7", "-1000", "+999", "00000000", "12345678", "-16777216",
                                 "16777216", ".5", "-.5", "+.5", "5.", "-5.", "12.05", "1.000005", "0.000001",
                                 "-0.0", ".0000000", "9999.999", "-123.456", "+0.1", "0.3", "3.141592", "1234567.",
                                 "-.1234567", "123456789", "-123456789", "0.00000001", "16777217", "99999999",
                                 "9999999.9", "1e5", "1E5", "-1e-5"};
    const char* const other[] = {"-", "+", ".", "-.", "+.", "1.2.3", "1..", "..1", "1-2", "12+", "0x10", "inf",
                                 "nan", "-inf", "12,5", "--1", "+-1", "12:5", "1/2", "1e", "1e+", "-x"};
    for (const simd::Implementation* with : simd::implementations) {
        if (!simd::processor_runs(with->needs))
            continue;
        SCOPED_TRACE(with->name);
        for (const char* const* list : {std::begin(plain), std::begin(other)}) {
            const bool plain_list = list == std::begin(plain);
            const std::size_t size = plain_list ? std::size(plain) : std::size(other);
            for (std::size_t k = 0; k < size; ++k) {
                const std::string token = list[k];
                const ByFscanf expected = by_fscanf(token);
                if (plain_list) {
                    ASSERT_TRUE(expected.stored && expected.consumed == static_cast<long>(token.size())) << token;
                }
                std::string buffer = token + " 98765432109876543210987654321098765432109876543210987654321098765432109";
                float got = -7.25f;
                const numbers::Run run = numbers::convert_tokens(with->convert_blocks, buffer.data(),
                                                                 buffer.data() + token.size() + 1,
                                                                 buffer.data() + buffer.size(), &got, 1);
                if (run.count == 0) {
                    EXPECT_EQ(bits(-7.25f), bits(got)) << token << " is left, but something was stored";
                    continue;
                }
                EXPECT_EQ(expected.consumed, run.end - buffer.data()) << token;
                EXPECT_EQ(expected.stored, run.unstored == 0) << token;
                if (expected.stored)
                    EXPECT_EQ(expected.bits, bits(got)) << token;
                else
                    EXPECT_EQ(bits(-7.25f), bits(got)) << token << " stores nothing, but something was stored";
            }
        }
    }
}

TEST(WordDecimal, RandomShortTokensAgreeWithStrtof)
{
    // Tokens of one to nine bytes over the bytes that matter: digits, the
    // point, signs and an exponent mark.
    static const char alphabet[] = "0123456789012345678901234567890123456789..-+e";
    std::mt19937 random(8);
    for (int trial = 0; trial < 1000000; ++trial) {
        std::string token(1 + random() % 9, '0');
        for (char& c : token)
            c = alphabet[random() % (sizeof alphabet - 1)];
        char* end;
        const float expected = std::strtof(token.c_str(), &end);
        std::string buffer = token + "1234567890123456";
        float got = -7.25f;
        if (numbers::word_decimal(buffer.data(), token.size(), &got)) {
            ASSERT_EQ(token.c_str() + token.size(), end) << "taken, but strtof reads " << token << " otherwise";
            ASSERT_EQ(bits(expected), bits(got)) << token;
        }
    }
}

void expect_strtof(const std::string& text)
{
    std::string copy = text + " ";
    numbers::PlainDecimal d;
    ASSERT_TRUE(numbers::parse_plain(copy.data(), copy.data() + text.size(), &d)) << text;
    ASSERT_EQ(copy.data() + text.size(), d.end) << "not read whole: " << text;
    const float got = numbers::to_float(d);
    char* end;
    const float expected = std::strtof(text.c_str(), &end);
    ASSERT_EQ(text.c_str() + text.size(), end) << "not a plain decimal: " << text;
    ASSERT_EQ(bits(expected), bits(got)) << text;
    ASSERT_EQ(' ', copy.back()) << "the byte after the number is left alone";
}

TEST(DecimalToFloat, AwkwardValues)
{
    for (const char* text :
         {"0", "-0", "+0", "0.0", "-0.0e10", "1", "-1", "+1.5", ".5", "5.", "-.5e1", "16777216", "16777217",
          "16777218", "16777219", "33554435", "0.1", "0.2", "0.3", "3.4028235e38", "3.40282357e38", "3.4028236e38",
          "-3.4028236e38", "1e39", "1e-45", "7e-46", "7.1e-46", "1.4e-45", "1e-50", "1.17549435e-38",
          "1.1754942e-38", "1e10", "1e11", "1234567e-10", "16777216e10", "16777217e-10", "9999999999999999999",
          "99999999999999999999", "18446744073709551615", "18446744073709551616", "0.5000000298023224",
          "0.5000000298023223", "1.00000005960464477539062499", "1.000000059604644775390625",
          "1.00000005960464477539062501", "0000000000000000000000000001.5", "0.0000000000000000000000000000000001",
          "1e999999999999", "1e-999999999999", "123456789012345678901234567890e-20"})
        expect_strtof(text);
}

TEST(DecimalToFloat, RandomDecimals)
{
    std::mt19937_64 random(15);
    for (int trial = 0; trial < 200000; ++trial) {
        std::string text = random() % 3 == 0 ? "-" : "";
        for (int k = 1 + random() % 25; k > 0; --k)
            text += static_cast<char>('0' + random() % 10);
        if (random() % 2) {
            text += '.';
            for (int k = random() % 12; k > 0; --k)
                text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 2)
            text.append(random() % 2 ? "e" : "E").append(std::to_string(static_cast<int>(random() % 100) - 60));
        expect_strtof(text);
        if (HasFatalFailure())
            return;
    }
}

// Halfway between two floats, written out in full, and a digit either side.
TEST(DecimalToFloat, HalfwayPoints)
{
    std::mt19937 random(16);
    for (int trial = 0; trial < 20000; ++trial) {
        const float f = std::ldexp(static_cast<float>(1 + random() % (1 << 24)), static_cast<int>(random() % 80) - 60);
        const double half = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
        char text[128];
        std::snprintf(text, sizeof text, "%.60f", half);
        std::string s = text;
        while (s.back() == '0')
            s.pop_back();
        expect_strtof(s);
        expect_strtof(s + "0000001");
        std::snprintf(text, sizeof text, "%.17g", half);
        expect_strtof(text);
        if (HasFatalFailure())
            return;
    }
}

// Halfway points between two floats, written with 15 and 16 digits and
// with the last of them one more and one less: decimals whose digits a
// double holds exactly, and whose nearest double may be the halfway
// point itself, from whichever side; and integers halfway between two
// floats of 2^24 and more, with their neighbours.
TEST(DecimalToFloat, NearHalfwayPointsInFewDigits)
{
    std::mt19937 random(17);
    for (int trial = 0; trial < 50000; ++trial) {
        const float f = std::ldexp(static_cast<float>((1 << 23) + random() % (1 << 23)), static_cast<int>(random() % 100) - 80);
        const double half = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
        for (const char* format : {"%.15e", "%.16e"}) {
            char text[64];
            std::snprintf(text, sizeof text, format, half);
            std::string s = text;
            const std::size_t mark = s.find('e');
            expect_strtof(s);
            for (const int step : {-1, 1}) {
                std::string t = s;
                std::size_t k = mark - 1; // the last digit, carried into those before it
                while (true) {
                    if (t[k] == '.') {
                        --k;
                        continue;
                    }
                    const int digit = t[k] - '0' + step;
                    t[k] = static_cast<char>('0' + (digit + 10) % 10);
                    if (digit >= 0 && digit <= 9)
                        break;
                    if (k == 0)
                        break;
                    --k;
                }
                expect_strtof(t);
            }
        }
        const int shift = 1 + static_cast<int>(random() % 29); // from 2^24 to below 2^53
        const std::uint64_t g = ((std::uint64_t(1) << 23) + random() % (std::uint64_t(1) << 23)) << shift;
        const std::uint64_t between = g + (std::uint64_t(1) << (shift - 1)); // g and the float after it
        for (const std::uint64_t n : {between - 1, between, between + 1})
            expect_strtof(std::to_string(n));
        if (HasFatalFailure())
            return;
    }
}

TEST(DecimalToFloat, LongerThanAMebibyteGoesToStrtof)
{
    const std::string zeros(std::size_t(1) << 20, '0');
    const std::string one = "1" + zeros;
    expect_strtof(one);
    expect_strtof(one + "e-1048570");
    expect_strtof(std::string("0.").append(zeros).append("15"));
}

// A hex float as strtof gives it: the text is what the grammar hands over,
// a prefix [+-]0x and what follows as far as strtof may read.
void expect_hex_as_strtof(const std::string& text)
{
    const float want = std::strtof(text.c_str(), nullptr);
    const float got = numbers::hex_to_float(text.data(), text.data() + text.size());
    ASSERT_EQ(bits(want), bits(got)) << "hex_to_float(\"" << text << "\")";
}

TEST(HexToFloat, AwkwardValues)
{
    for (const char* text :
         {"0x0", "-0x0p0", "0x", "0x.", "0x.p5", "0x1", "0x1p", "0x1p+", "0x1p-", "-0x1.8", "0x.8p1", "0X1P-149",
          "0x1p-150", "0x1.0000000001p-150", "0x1.8p-149", "0x1p-151", "0x0.000002p-126", "0x0.000003p-126",
          "0x1.fffffcp-127", "0x1.fffffep-127", "0x1.ffffffp-127", "0x1.fffffep127", "0x1.fffffefp127",
          "0x1.ffffffp127", "0x1p128", "0x1p999999999999", "0x1p-999999999999", "0x1.000001p0", "0x1.0000010000001p0",
          "0x1.0000018p0", "0x1.000003p0", "0xffffffffffffffff", "0xffffffffffffffffff", "0x123456789abcdef0123p-70",
          "0x0000000000000000000000001p0", "0x.0000000000000000000000001p100", "0x8000008", "0x8000008.000000000001"})
        expect_hex_as_strtof(text);
}

// Every float written with %a, and the points halfway between two floats
// (exact in a double), with a far digit either way, and random digits.
TEST(HexToFloat, RandomValuesAndHalfwayPoints)
{
    std::mt19937 random(17);
    char text[160];
    for (int trial = 0; trial < 100000; ++trial) {
        const std::uint32_t b = static_cast<std::uint32_t>(random());
        float f;
        std::memcpy(&f, &b, sizeof f);
        if (std::isnan(f))
            continue;
        std::snprintf(text, sizeof text, "%a", static_cast<double>(f));
        if (!std::isinf(f))
            expect_hex_as_strtof(text);
        const double half = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
        if (std::isfinite(half)) {
            std::snprintf(text, sizeof text, "%a", half);
            const std::string s = text;
            expect_hex_as_strtof(s);
            if (s.find('.') != std::string::npos)
                for (const char* far : {"00000001", "0000000000000000000000001"}) {
                    std::string nudged = s;
                    expect_hex_as_strtof(nudged.insert(s.find('p'), far));
                }
        }
        std::string r = random() % 2 ? "-0x" : "0x";
        for (int k = random() % 30; k > 0; --k)
            r += "0123456789abcdefABCDEF."[random() % 23];
        const std::size_t point = r.find('.');
        if (point != std::string::npos)
            r.erase(std::remove(r.begin() + static_cast<long>(point) + 1, r.end(), '.'), r.end());
        r.append("p").append(std::to_string(static_cast<int>(random() % 400) - 250));
        expect_hex_as_strtof(r);
        if (HasFatalFailure())
            return;
    }
}

// Below the normal range, with exactly 25 significant bits and the cut on
// what looks like a tie, this machine's strtof rounds some hex floats
// wrongly (0x1.000001p-150 to +0): they are rounded correctly here, to
// the bits computed with exact fractions.
TEST(HexToFloat, CorrectlyRoundedWhereTheCLibraryIsNot)
{
    const struct {
        const char* text;
        std::uint32_t bits;
    } cases[] = {{"0x1.000001p-150", 0x00000001}, {"0x1ac4801p-161", 0x00001ac5}, {"0x258e802p-161", 0x0000258f},
                 {"0xa285428p-155", 0x0028a151}, {"-0x1.000001p-150", 0x80000001}};
    for (const auto& c : cases) {
        const float got = numbers::hex_to_float(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(c.bits, bits(got)) << c.text;
    }
}

// The same family at random: a significand of 25 bits is exact in a
// double, which the processor rounds to float once and correctly, so that
// strtod's value rounded to float is the correctly rounded float.
TEST(HexToFloat, TwentyFiveBitSignificandsBelowTheNormalRangeAsTheirDoublesRound)
{
    std::mt19937 random(25);
    char text[64];
    for (int trial = 0; trial < 200000; ++trial) {
        const unsigned m = (1u << 24) | (static_cast<unsigned>(random()) & 0xFFFFFF);
        const int exponent = -150 - static_cast<int>(random() % 25); // 2^-150 to 2^-125
        std::snprintf(text, sizeof text, "0x%xp%d", m, exponent);
        const float want = static_cast<float>(std::strtod(text, nullptr));
        const float got = numbers::hex_to_float(text, text + std::strlen(text));
        ASSERT_EQ(bits(want), bits(got)) << text;
    }
}

TEST(DecimalToLong, AsStrtolGivesIt)
{
    for (const char* text : {"0", "-0", "+7", "2147483647", "2147483648", "-2147483649", "4294967299",
                             "9223372036854775807", "9223372036854775808", "-9223372036854775808",
                             "-9223372036854775809", "99999999999999999999", "-99999999999999999999",
                             "000000000000000000000000000012"}) {
        errno = 0;
        EXPECT_EQ(std::strtol(text, nullptr, 10), numbers::decimal_to_long(text, text + std::strlen(text))) << text;
    }
}

} // namespace
