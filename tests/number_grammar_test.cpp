// The grammar of one conversion against the C library's fscanf on every
// short text over the bytes that matter to a number: it must look at
// exactly the bytes that fscanf takes from an unbuffered stream (so that a
// conversion neither waits for, nor holds, more than scanf would), and call
// a text plain only when fscanf stores it and consumes exactly that much.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "numbers/tokens.h"
#include "numbers/grammar.h"

using namespace exactscan;

namespace {

using numbers::Conversion;
using numbers::NumberGrammar;

struct Source {
    const std::string* text;
    std::size_t delivered;
};

struct ByFscanf {
    bool stored;
    long consumed;
    std::size_t read; // bytes the conversion took from the stream
    std::uint32_t bits; // of the float stored
};

// fscanf on `text` with no buffer, so that each byte it reads is one it asks
// the stream for; bytes it puts back are not asked for again.
ByFscanf by_fscanf(const std::string& text, Conversion kind)
{
    Source source{&text, 0};
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buf, std::size_t size) -> ssize_t {
        Source* s = static_cast<Source*>(cookie);
        const std::size_t n = std::min(size, s->text->size() - s->delivered);
        std::memcpy(buf, s->text->data() + s->delivered, n);
        s->delivered += n;
        return static_cast<ssize_t>(n);
    };
    // Enough for ftell, which asks where the stream stands.
    io.seek = [](void* cookie, off64_t* offset, int whence) -> int {
        if (whence != SEEK_CUR || *offset != 0)
            return -1;
        *offset = static_cast<off64_t>(static_cast<Source*>(cookie)->delivered);
        return 0;
    };
    std::FILE* in = fopencookie(&source, "r", io);
    std::setvbuf(in, nullptr, _IONBF, 0);
    float f;
    long l;
    const bool stored = (kind == Conversion::Float ? std::fscanf(in, "%f", &f) : std::fscanf(in, "%ld", &l)) == 1;
    const long consumed = std::ftell(in);
    std::fclose(in);
    return {stored, consumed, source.delivered, stored && kind == Conversion::Float ? std::bit_cast<std::uint32_t>(f) : 0};
}

// The length of a number that the grammar calls plain, 0 for any other.
std::size_t plain(const NumberGrammar& g) { return g.outcome() == numbers::Outcome::Plain ? g.taken() : 0; }

// The grammar over `text`, fed in pieces of `piece` bytes, then the end.
NumberGrammar by_grammar(const std::string& text, Conversion kind, std::size_t piece)
{
    NumberGrammar g(kind);
    std::size_t at = 0;
    while (!g.done() && at < text.size()) {
        const std::size_t end = std::min(text.size(), at + piece);
        const char* stop = g.feed(text.data() + at, text.data() + end);
        at = static_cast<std::size_t>(stop - text.data());
        EXPECT_TRUE(g.done() || at == end) << "stopped early without being done";
    }
    if (!g.done())
        g.end_of_input();
    return g;
}

void expect_as_fscanf(const std::string& text, Conversion kind)
{
    const ByFscanf expected = by_fscanf(text, kind);
    for (std::size_t piece : {std::size_t(1), std::size_t(2), text.size() + 1}) {
        const NumberGrammar g = by_grammar(text, kind, piece);
        const char* conversion = kind == Conversion::Float ? "%f" : "%d";
        ASSERT_EQ(expected.read, g.examined()) << conversion << " of \"" << text << "\" in pieces of " << piece;
        if (plain(g) > 0) {
            ASSERT_TRUE(expected.stored) << conversion << " of \"" << text << "\" is called plain";
            ASSERT_EQ(expected.consumed, static_cast<long>(plain(g))) << conversion << " of \"" << text << "\"";
        }
        // What the conversion comes to, converted as the reader converts it.
        ASSERT_EQ(expected.consumed, static_cast<long>(g.taken())) << conversion << " of \"" << text << "\"";
        float value = 0;
        const bool stored = kind == Conversion::Float ? numbers::float_of(g, text.data(), &value) == EXACTSCAN_STORED
                                                      : g.outcome() == numbers::Outcome::Plain;
        ASSERT_EQ(expected.stored, stored) << conversion << " of \"" << text << "\"";
        if (stored && kind == Conversion::Float) {
            ASSERT_EQ(expected.bits, std::bit_cast<std::uint32_t>(value)) << "%f of \"" << text << "\"";
        }
    }
}

// The texts begin where a conversion's skipping of white space ends.
void every_text(const std::string& alphabet, std::size_t longest, Conversion kind)
{
    std::string text;
    std::size_t plains = 0;
    auto visit = [&](auto& self, std::size_t length) -> void {
        if (length > 0 && text[0] != ' ') {
            expect_as_fscanf(text, kind);
            plains += plain(by_grammar(text, kind, text.size())) > 0;
        }
        if (length == longest || testing::Test::HasFatalFailure())
            return;
        for (char c : alphabet) {
            text.push_back(c);
            self(self, length + 1);
            text.pop_back();
        }
    };
    visit(visit, 0);
    EXPECT_GT(plains, 0u) << "no text was plain";
}

TEST(NumberGrammar, FloatReadsWhatFscanfReadsOnEveryShortText)
{
    every_text("01+-.eExXpnNaiIfty( g", 4, Conversion::Float);
}

TEST(NumberGrammar, FloatReadsWhatFscanfReadsOnLongerTexts)
{
    every_text("09+-.eEx", 6, Conversion::Float);
}

TEST(NumberGrammar, IntReadsWhatFscanfReadsOnEveryShortText)
{
    every_text("019+-.xe a", 5, Conversion::Int);
}

TEST(NumberGrammar, SpelledOutSpecialsAndHex)
{
    for (const char* text : {"infinity", "INFINITY ", "-Infinity1", "infinit", "infinitx", "infinix", "+nan(1)",
                             "NAN", "0x1.fffffep127 ", "0X.8P-3", "0x1p+", "0x1e+3", "0xp1", "0x.p1", "-0x1P-149",
                             "1.5e+10x", "123456789012345678901234567890.5e-3 ",
                             // values: signs of nan, infinity and zero; hex rounding at halfway points,
                             // below the least normal and past the largest float; cut-off exponents
                             "-nan", "-NaN ", "-inf", "+INF ", "-0x0p0", "0x1.000001p0", "0x1.0000018p0",
                             "0x1.0000008p0", "0x1.ffffffp127", "0x1.fffffe8p127", "0x1p128", "0x1p99999",
                             "0x1p-150", "0x1.8p-149", "0x1.000001p-149", "-0x0.000002p-126", "0xffffffffffp0",
                             "0x1.p", "0x.8", "-0x.", "0x", "-0x ", "0x1e", "2e", "-2e+", ".e1", "-.5e"})
        for (Conversion kind : {Conversion::Float, Conversion::Int})
            expect_as_fscanf(text, kind);
}

// Exponents of every form, next to every letter and sign that could be
// mistaken for a part of them: a hex digit after a "p" exponent ends it
// ("0x1p1a" is "0x1p1" and then "a"), as an "e" after an "e" exponent does.
TEST(NumberGrammar, ExponentsOfEveryFormBesideLettersAndSigns)
{
    for (const char* mantissa : {"1", "1.5", ".5", "0", "0x1", "0x1.8", "0x.8", "0xA", "-0x1", "+2"})
        for (const char* mark : {"e", "E", "p", "P"})
            for (const char* sign : {"", "+", "-"})
                for (const char* digits : {"", "1", "12"})
                    for (const char* after : {"a", "f", "A", "F", "e", "E", "p", "P", "x", "+", "-", ".", "1", "g", " "}) {
                        const std::string text = std::string(mantissa) + mark + sign + digits + after;
                        for (Conversion kind : {Conversion::Float, Conversion::Int})
                            expect_as_fscanf(text, kind);
                        if (HasFatalFailure())
                            return;
                    }
}

TEST(NumberGrammar, RandomTextsOfNumberBytes)
{
    std::mt19937 random(122);
    const std::string alphabet = "0123456789+-.eEpPxXabcdfinINty() \n";
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text;
        for (int k = 1 + trial % 14; k > 0; --k)
            text += alphabet[random() % alphabet.size()];
        if (text[0] == ' ' || text[0] == '\n')
            continue;
        expect_as_fscanf(text, trial % 3 ? Conversion::Float : Conversion::Int);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
