// An answer that cannot be written is a failure: each program with its
// standard output on /dev/full ends with status 2 and says why, in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::string input, in2; // in2: the file matrix_frame reads, when not empty
    const char* message;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

// More than stdio's buffer holds, so that writes fail while printing too,
// and enough values to be formatted on several threads.
std::string big_in2()
{
    std::string text = "300 300\n";
    for (int k = 0; k < 300 * 300; ++k)
        text += "1.5 ";
    return text;
}

std::vector<Program> programs()
{
    std::vector<Program> p{
        {"min_angle", {MIN_ANGLE}, "2 2 1 0 0 1 1 0", "", "min_angle: write error: No space left on device"},
        {"cosine_series", {COSINE_SERIES}, "1 5", "", "cosine_series: write error: No space left on device"},
        {"matrix_frame", {MATRIX_FRAME_WITH "writes_known"}, "", "2 3 1 2 3 4 5 6",
         "matrix_frame_with_writes_known: write error: No space left on device"},
        {"matrix_frame_large", {MATRIX_FRAME_WITH "copies"}, "", big_in2(),
         "matrix_frame_with_copies: write error: No space left on device"},
    };
#ifdef COMMON_CHAR
    p.push_back({"common_char", {QEMU_ARM, "-L", ARM_SYSROOT, COMMON_CHAR}, "abc cxy", "",
                 "common_char: write error: No space left on device"});
#endif
    return p;
}

class FullOutput : public testing::TestWithParam<Program> {};

TEST_P(FullOutput, FailsWithStatus2)
{
    const Program& p = GetParam();
    TempDir dir;
    if (!p.in2.empty())
        dir.write("in2", p.in2);
    const Outcome r = run_program(p.argv, p.input, dir.path(), "/dev/full");
    expect_refusal(r, 2, p.message);
    EXPECT_EQ(std::string(p.message) + "\n", r.err);
}

INSTANTIATE_TEST_SUITE_P(Programs, FullOutput, testing::ValuesIn(programs()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
