// cosine_series as a user runs it: x and n on standard input, one line out.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

// Passes no arguments to the program, so x and n reach it only through standard input.
Outcome cosine_series(const std::string& input) { return run_program({COSINE_SERIES}, input); }

struct Line {
    const char* input;
    const char* output;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Line;
// without it a failing case is shown as raw bytes instead of its input.
void PrintTo(const Line& l, std::ostream* os) { *os << '"' << l.input << '"'; }

class CosineLines : public testing::TestWithParam<Line> {};

TEST_P(CosineLines, Printed)
{
    expect_answer(cosine_series(GetParam().input), GetParam().output);
}

// The sum has n terms, so "2 4" is 1 - 2 + 2/3 - 4/45 = -0.422, and a fifth term, 256/40320,
// brings it to -0.416. With "10 21" the last power, 10^40, overflows to infinity while its
// coefficient is already 0, and their product is a NaN; with "100000 5" the coefficient is still
// above 0, so the sum is infinite. "2 5.9" takes 5 and stops at the point.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CosineLines,
    testing::Values(Line{"1 4", "0.540\n"}, Line{"2 4", "-0.422\n"}, Line{"2 5", "-0.416\n"},
                    Line{"3 4", "-1.137\n"}, // the lane order decides: term by term gives -1.138
                    Line{"10 8", "-356.194\n"}, Line{"10 16", "-0.839\n"},
                    Line{"3.14159 5", "-0.976\n"}, Line{"3.14159 10", "-1.000\n"},
                    Line{"7 0", "0.000\n"}, Line{"-2.5 0", "0.000\n"},
                    Line{"7 1", "1.000\n"}, Line{"1e30 1", "1.000\n"},
                    Line{"0 1", "1.000\n"}, Line{"0 13", "1.000\n"}, Line{"-0 6", "1.000\n"},
                    Line{"-3 4", "-1.137\n"},
                    Line{"1.5707964 6", "-0.000\n"},
                    Line{"10 21", "-nan\n"},
                    Line{"100000 5", "inf\n"},
                    Line{"2e0\n\n  5", "-0.416\n"}, Line{"2 5 trailing words", "-0.416\n"},
                    Line{"2 5.9", "-0.416\n"}));

struct Refusal {
    const char* input;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << '"' << r.input << '"'; }

class CosineRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(CosineRefuses, WithMessageAndStatus2)
{
    Outcome r = cosine_series(GetParam().input);
    expect_refusal(r, 2, std::string("cosine_series: ") + GetParam().message);
    // Compares standard error whole, so that one more line or a missing newline fails too.
    EXPECT_EQ(std::string("cosine_series: ") + GetParam().message + "\n", r.err);
}

// Byte offsets count from 0 and include white space: three blank bytes put the missing x at byte
// 3. A count below the int range is reported as out of range, not as negative.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CosineRefuses,
    testing::Values(
        Refusal{"", "expected a real number x at byte 0 of standard input, found the end of the input"},
        Refusal{"  \n", "expected a real number x at byte 3 of standard input, found the end of the input"},
        Refusal{"abc 4", "expected a real number x at byte 0 of standard input, found 'abc'"},
        Refusal{"2", "expected the term count n at byte 1 of standard input, found the end of the input"},
        Refusal{"2 four", "expected the term count n at byte 2 of standard input, found 'four'"},
        // x is 1, and n meets the comma.
        Refusal{"1,5 2", "expected the term count n at byte 1 of standard input, found ',5'"},
        Refusal{"2 -1", "the term count n must not be negative, found '-1' at byte 2 of standard input"},
        // "%d" would narrow these to -2147483648, 5 and 0 without a word.
        Refusal{"3 2147483648",
                "the term count n is out of range, found '2147483648' at byte 2 of standard input: more than 2147483647"},
        Refusal{"3 4294967301",
                "the term count n is out of range, found '4294967301' at byte 2 of standard input: more than 2147483647"},
        Refusal{"3 -99999999999999999999", "the term count n is out of range, found '-99999999999999999999' at byte 2 "
                                           "of standard input: less than -2147483648"}));

TEST(Cosine, RunsWithASmallStack)
{
    // The limit, in KiB, survives exec, and "$0" is the program's path, passed after the script.
    // The input comes from echo through the pipe, hence the empty string.
    expect_answer(run_program({"/bin/sh", "-c", "ulimit -s 32 && echo 2 5 | exec \"$0\"", COSINE_SERIES}, ""),
                  "-0.416\n");
}

TEST(Cosine, ReportsWhyStandardInputCannotBeRead)
{
    // The shell can open a directory for reading, so the failure comes only when the program
    // itself reads.
    expect_refusal(run_program({"/bin/sh", "-c", "exec \"$0\" < /", COSINE_SERIES}, ""), 2,
                   "cosine_series: cannot read standard input: Is a directory");
}

} // namespace
