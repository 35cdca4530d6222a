// The common_char driver's messages name byte offsets that a 32-bit long
// cannot hold: standard input may be longer than 2^31 bytes.  Feeding that
// much through the emulator would take minutes, so the count starts there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver.h"

namespace {

struct Case {
    const char* name;
    std::string input;
    const char* message;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WordsPast2To31 : public testing::TestWithParam<Case> {};

TEST_P(WordsPast2To31, NamesTheOffsetInFull)
{
    const Case& c = GetParam();
    EXPECT_EXIT(
        {
            std::FILE* in = std::tmpfile();
            std::fputs(c.input.c_str(), in);
            std::rewind(in);
            stdin = in;
            Words words;
            words.consumed = (1ull << 31) + 5;
            char word[256];
            std::exit(words.read(word, "first", "two words") ? 0 : 2);
        },
        testing::ExitedWithCode(2), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WordsPast2To31,
    testing::Values(Case{"end_of_input", "  ", "expected two words, found the end of the input at byte 2147483655\n"},
                    Case{"longer_than_255_bytes", " " + std::string(300, 'x'),
                         "the first word, at byte 2147483654, is longer than 255 bytes"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
