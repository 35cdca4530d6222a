// The matrix_frame object linked with small frames written in C, run in a
// directory holding the "in2" of each case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "run_program.h"

namespace {

Outcome matrix_frame(const char* frame, const std::string* in2, std::vector<std::string> args = {})
{
    TempDir dir;
    if (in2 != nullptr)
        dir.write("in2", *in2);
    args.insert(args.begin(), std::string(MATRIX_FRAME_WITH) + frame);
    return run_program(args, "", dir.path());
}

Outcome matrix_frame(const char* frame, const std::string& in2) { return matrix_frame(frame, &in2); }

// What the driver prints for an n x m matrix: the C library's "%.3f " per
// element and a newline per row.
std::string printed(int n, int m, const std::vector<float>& elements)
{
    std::string text;
    char cell[64];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            std::snprintf(cell, sizeof cell, "%.3f ", static_cast<double>(elements[i * m + j]));
            text += cell;
        }
        text += "\n";
    }
    return text;
}

struct Shape {
    const char* in2;
    int rows, columns; // of what is printed
};

void PrintTo(const Shape& s, std::ostream* os) { *os << '"' << s.in2 << '"'; }

class WritesNothing : public testing::TestWithParam<Shape> {};

TEST_P(WritesNothing, PrintsTheZeroMatrix)
{
    const Shape& s = GetParam();
    expect_answer(matrix_frame("writes_nothing", s.in2),
                  printed(s.rows, s.columns, std::vector<float>(s.rows * s.columns, 0.0f)));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WritesNothing,
    testing::Values(Shape{"2 3\n1 2 3\n4 5 6\n", 2, 3}, Shape{"2 3", 2, 3}, Shape{"1 1 7", 1, 1},
                    Shape{"0 3", 0, 0}, Shape{"0 0", 0, 0}, Shape{"3 0", 3, 0}, Shape{"-1 3", 0, 0},
                    Shape{"2 -5", 2, 0}, Shape{"-2 -2", 0, 0}));

TEST(MatrixFrame, EveryLineEndsWithABlankAndANewline)
{
    expect_answer(matrix_frame("writes_nothing", "2 3"), "0.000 0.000 0.000 \n0.000 0.000 0.000 \n");
}

// The "reports" frame names on standard error what it was handed, copies a
// into b and then spoils a.
struct Handed {
    const char* name;
    const char* in2;
    int n, m;
    std::vector<float> a;
};

void PrintTo(const Handed& h, std::ostream* os) { *os << h.name; }

std::string report(const Handed& h)
{
    std::string text = "n=" + std::to_string(h.n) + " m=" + std::to_string(h.m) + " a=";
    char cell[64];
    for (float e : h.a) {
        std::snprintf(cell, sizeof cell, "%a,", static_cast<double>(e));
        text += cell;
    }
    return text + " b=zero\n";
}

class Reports : public testing::TestWithParam<Handed> {};

TEST_P(Reports, HandsFrameTheMatrixAsReadAndPrintsOnlyB)
{
    const Handed& h = GetParam();
    Outcome r = matrix_frame("reports", h.in2);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(report(h), r.err);
    const int rows = h.n > 0 ? h.n : 0, columns = h.m > 0 ? h.m : 0;
    EXPECT_EQ(printed(rows, columns, h.a), r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Reports,
    testing::Values(
        Handed{"rows_on_lines", "2 3\n1 2 3\n4 5 6\n", 2, 3, {1, 2, 3, 4, 5, 6}},
        Handed{"one_line", "2 3 1 2 3 4 5 6", 2, 3, {1, 2, 3, 4, 5, 6}},
        Handed{"any_layout", "2\n3 1\t2\n\n3 4 5\r\n  6", 2, 3, {1, 2, 3, 4, 5, 6}},
        Handed{"one_per_line", "3\n2\n1\n2\n3\n4\n5\n6\n", 3, 2, {1, 2, 3, 4, 5, 6}},
        Handed{"numbers_after_ignored", "2 2 1 2 3 4 5 6 7", 2, 2, {1, 2, 3, 4}},
        Handed{"text_after_ignored", "1 2 1 2 end", 1, 2, {1, 2}},
        Handed{"single_precision", "1 3 0.1 16777217 1e-45", 1, 3, {0.1f, 16777216.0f, 1e-45f}},
        Handed{"rounding_to_three_places", "1 3 1.2345 2.0005 -0.0004", 1, 3, {1.2345f, 2.0005f, -0.0004f}},
        Handed{"ends_early", "2 2 1 2", 2, 2, {1, 2, 0, 0}},
        Handed{"text_stops_reading", "2 2 1 x 3 4", 2, 2, {1, 0, 0, 0}},
        Handed{"counts_only", "2 2", 2, 2, {0, 0, 0, 0}},
        Handed{"no_rows", "0 4 1 2", 0, 4, {}},
        Handed{"negative_rows", "-3 2 1 2", -3, 2, {}},
        Handed{"negative_columns", "2 -1 1 2", 2, -1, {}}),
    [](const testing::TestParamInfo<Handed>& info) { return std::string(info.param.name); });

TEST(MatrixFrame, PrintsFromSinglePrecision)
{
    // 2.0005 lies just below 2.0005 in single precision, so it prints 2.000.
    expect_answer(matrix_frame("writes_known", "2 3"), "1.235 2.000 -0.000 \n0.000 0.000 0.000 \n");
}

// Enough values to be read and formatted on several threads, in shapes
// that leave the last share of rows short: every value as printf prints it.
TEST(MatrixFrame, PrintsALargeMatrixAsPrintfDoes)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1e6f, 1e6f);
    for (auto [n, m] : {std::pair{700, 301}, {70001, 3}, {3, 30000}}) {
        std::string in2 = std::to_string(n) + " " + std::to_string(m) + "\n";
        std::vector<float> elements;
        char text[32];
        for (int k = 0; k < n * m; ++k) {
            std::snprintf(text, sizeof text, "%.7g ", static_cast<double>(value(random)));
            in2 += text;
            elements.push_back(std::strtof(text, nullptr));
        }
        expect_answer(matrix_frame("copies", in2), printed(n, m, elements));
    }
}

// A frame that leaves the processor rounding upward changes nothing that
// is printed: every value is rounded to the nearest as printf rounds it by
// default, value by value in a small matrix and by the threads' shares in
// a large one; halfway cases and values just beside them in each.
TEST(MatrixFrame, PrintsToTheNearestWhateverRoundingTheFrameLeaves)
{
    const float near[] = {0.0015f, 0.0025f, 1.0004f, -1.0004f, 0.0625f, 0.1875f, -0.3125f, 999.9995f, 2.0005f,
                          0.0005f, -0.0005f, 1234.5675f, 0.00049f, 7.0f, -0.0f, 1048576.2f, 3e6f, 1e-30f};
    for (auto [n, m] : {std::pair{1, 18}, {300, 301}}) {
        std::string in2 = std::to_string(n) + " " + std::to_string(m) + "\n";
        std::vector<float> elements;
        char text[32];
        for (int k = 0; k < n * m; ++k) {
            const float v = near[k % std::size(near)] * (k < 18 ? 1.0f : static_cast<float>(1 + k % 7));
            std::snprintf(text, sizeof text, "%.9g ", static_cast<double>(v));
            in2 += text;
            elements.push_back(std::strtof(text, nullptr));
        }
        expect_answer(matrix_frame("rounds_upward", in2), printed(n, m, elements));
    }
}

// A 2000 x 1000 matrix, read and printed by several threads where they can
// start and get memory: under a small stack, on one or two processors and
// with the address space bounded down to little more than the two
// matrices, every value as printf prints it, printed once, and nothing
// else.
TEST(MatrixFrame, PrintsALargeMatrixUnderAnyLimit)
{
    std::mt19937 random(18);
    std::uniform_int_distribution<int> value(-99999, 99999);
    const int n = 2000, m = 1000;
    std::string in2 = std::to_string(n) + " " + std::to_string(m) + "\n";
    std::vector<float> elements;
    char text[32];
    for (int k = 0; k < n * m; ++k) {
        std::snprintf(text, sizeof text, "%.2f", value(random) / 100.0);
        in2 += text;
        in2 += k % m == m - 1 ? '\n' : ' ';
        elements.push_back(std::strtof(text, nullptr));
    }
    TempDir dir;
    dir.write("in2", in2);
    const std::string expected = printed(n, m, elements);
    std::vector<std::string> limits = {"ulimit -s 32 &&", "exec taskset -c 0", "exec taskset -c 0,1"};
#ifndef SANITIZED
    for (const char* kb : {"21000", "25000", "30000", "45000", "100000"})
        limits.push_back(std::string("ulimit -v ") + kb + " &&");
#endif
    for (const std::string& limit : limits) {
        const std::string program = std::string(MATRIX_FRAME_WITH) + "copies";
        const Outcome r = run_program({"/bin/sh", "-c", limit + " \"$0\"", program}, "", dir.path());
        EXPECT_EQ(0, r.status) << limit;
        EXPECT_EQ("", r.err) << limit;
        EXPECT_TRUE(r.out == expected) << limit << ": " << r.out.size() << " bytes printed, " << expected.size()
                                       << " expected";
    }
}

TEST(MatrixFrame, ReadsIn2WhateverItsCommandLine)
{
    const std::string in2 = "1 2 5 6";
    Outcome r = matrix_frame("reports", &in2, {"other", "in3"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("5.000 6.000 \n", r.out);
}

struct Refusal {
    const char* name;
    const char* in2; // nullptr: there is no in2
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refuses : public testing::TestWithParam<Refusal> {};

TEST_P(Refuses, WithMessageAndStatus2)
{
    const Refusal& c = GetParam();
    const std::string in2 = c.in2 != nullptr ? c.in2 : "";
    // The program is the user's, and its messages carry its name.
    expect_refusal(matrix_frame("reports", c.in2 != nullptr ? &in2 : nullptr), 2,
                   std::string("matrix_frame_with_reports: ") + c.message);
}

// Refusals of its own; those it shares with min_angle are in
// drivers_alike_test.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Refuses,
    testing::Values(
        Refusal{"no_in2", nullptr, "cannot open in2: No such file or directory"},
        Refusal{"negative_counts_are_read", "-3 x", "expected the column count m at byte 3 of in2, found 'x'"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(MatrixFrame, RefusesAnIn2ThatIsADirectory)
{
    TempDir dir;
    ASSERT_EQ(0, mkdir((dir.path() + "/in2").c_str(), 0700));
    expect_refusal(run_program({std::string(MATRIX_FRAME_WITH) + "reports"}, "", dir.path()), 2,
                   "matrix_frame_with_reports: cannot read in2: Is a directory");
}

// in2 may be a FIFO: endless text after the counts is answered at once,
// and the answer does not wait for the writer to close it.
TEST(MatrixFrame, AnswersAnEndlessFifoAtOnce)
{
    TempDir dir;
    const std::string program = std::string(MATRIX_FRAME_WITH) + "copies";
    const char* script = "mkfifo in2 && { (printf '1 2 3 '; yes a | tr -d '\\n') > in2 2>/dev/null & } && "
                         MEMORY_LIMIT " exec timeout 20 \"$0\"";
    const Outcome r = run_program({"/bin/sh", "-c", script, program}, "", dir.path());
    expect_answer(r, "3.000 0.000 \n");
}

TEST(MatrixFrame, AnswersWithoutWaitingForTheEndOfAFifo)
{
    TempDir dir;
    const HeldOpen r =
        run_with_input_held_open({std::string(MATRIX_FRAME_WITH) + "copies"}, "2 1 1.5 -2x", dir.path(), "in2");
    EXPECT_TRUE(r.ended_while_open);
    expect_answer(r.outcome, "1.500 \n-2.000 \n");
}

} // namespace
