// min_angle as a user runs it: text on standard input, one line out.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

Outcome min_angle(const std::string& input, std::vector<std::string> args = {})
{
    args.insert(args.begin(), MIN_ANGLE);
    return run_program(args, input);
}

struct Run {
    const char* name;
    const char* input;
    const char* output;
};

void PrintTo(const Run& c, std::ostream* os) { *os << c.name; }

class MinAngleRuns : public testing::TestWithParam<Run> {};

TEST_P(MinAngleRuns, PrintsTheKernelsAnswer)
{
    expect_answer(min_angle(GetParam().input), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MinAngleRuns,
    testing::Values(
        Run{"first_row", "2 2\n1 0\n0 1\n1 0\n", "1\n"},
        Run{"last_row", "2 2\n1 0\n0 1\n0 1\n", "0\n"},
        Run{"all_on_one_line", "2 2 1 0 0 1 1 0", "1\n"},
        Run{"spread_over_lines", "2\n2\n1\n\n0 0\t1\n1\r\n0", "1\n"},
        Run{"columns_split_oddly", "2 3\n1 0 0 0\n1 0\n0 1 0\n", "0\n"},
        Run{"three_rows", "3 2 1 0 0 1 0 1 1 0", "2\n"},
        Run{"obtuse", "2 2 -1 0 0 -1 1 1", "0\n"},
        Run{"no_rows", "0 2 5 7", "0\n"},
        Run{"no_columns", "3 0", "0\n"},
        Run{"lane_0_remainder", "2 6\n1e8 1 -1e8 0 0 1\n1e8 0.5 -1e8 1 0 0\n1 1 1 1 1 1\n", "0\n"},
        Run{"p_overflow", "2 2 1 1 1e10 0 1e10 0", "1\n"},
        Run{"p_underflow", "2 2 1e-12 1e-12 1e-12 0 1e-11 0", "1\n"},
        Run{"numbers_after_x_ignored", "2 2 1 0 0 1 1 0 0 1 9 9", "1\n"},
        Run{"text_after_x_ignored", "2 2 1 0 0 1 1 0 garbage", "1\n"},
        // Elements that receive nothing hold 0.0: x = (1, 0) picks the first row,
        // while x = (1, 1) would pick the second.
        Run{"input_ends_early", "2 2 1 0 1 1 1", "1\n"},
        Run{"text_instead_of_number", "2 2 1 0 1 1 1 x 1 1", "1\n"},
        Run{"text_stops_all_later_reads", "2 2 1 0 1 z 0 1", "0\n"},
        Run{"counts_only", "2 2", "0\n"}),
    [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

TEST(MinAngle, IgnoresItsCommandLine)
{
    expect_answer(min_angle("2 2 1 0 0 1 0 1", {"3", "--help"}), "0\n");
}

struct Refusal {
    const char* name;
    const char* input;
    const char* message;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class MinAngleRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(MinAngleRefuses, WithMessageAndStatus2)
{
    expect_refusal(min_angle(GetParam().input), 2, std::string("min_angle: ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MinAngleRefuses,
    testing::Values(
        Refusal{"empty", "", "expected two non-negative counts"},
        Refusal{"one_count", "3", "expected two non-negative counts"},
        Refusal{"not_a_number", "two 2 1 0", "expected two non-negative counts"},
        Refusal{"real_count", "2.5 2", "expected two non-negative counts"},
        Refusal{"negative_rows", "-1 2 1 0", "expected two non-negative counts"},
        Refusal{"negative_columns", "1 -2 1 0", "expected two non-negative counts"},
        Refusal{"larger_than_memory", "2000000000 2000000000", "the matrix and the vector needs"},
        Refusal{"many_empty_rows", "2147483647 0", "the matrix and the vector needs"},
        // Its size in bytes passes 2^64 by only 2^33 - 8.
        Refusal{"size_beyond_64_bits", "2147483647 2147483640", "the matrix and the vector needs"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace
