// The programs' runs called as functions, with memory streams and the
// limits a test picks: what the process's own limits cannot show without
// changing the process (a small machine, few or many processors), the same
// answers and refusals as the programs give.  matrix_frame's run is linked
// with the copying frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "run/drivers.h"
#include "run_driver.h"

namespace {

using drive::machine;

// Runs `driver` on `input`, a file when `as_file` (so that threads may read
// it), else a memory stream.
template <typename Driver>
drive::Run run(Driver driver, const std::string& input, bool as_file)
{
    std::FILE* in = as_file ? std::tmpfile() : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (as_file) {
        std::fwrite(input.data(), 1, input.size(), in);
        std::rewind(in);
    }
    return drive::run(driver, "run", in);
}

// A matrix of 1200 rows in more than 4 MiB of text, which threads read
// when they may: row i points along column i, x along column 700.
std::string large_min_angle_input()
{
    const int n = 1200;
    std::string text = std::to_string(n) + " " + std::to_string(n) + "\n";
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j)
            text += (i < n ? i == j : j == 700) ? "1.0000000000 " : "0.0000000000 ";
    return text;
}

TEST(Drivers, MinAngleGivesOneAnswerOnAnyNumberOfProcessors)
{
    const std::string input = large_min_angle_input();
    for (long processors : {1L, 2L, 7L, 64L})
        for (bool as_file : {false, true}) {
            const drive::Run r = run(
                [&](std::FILE* in, std::FILE* out, std::FILE* err) {
                    return min_angle(in, out, err, machine(~0ull, processors));
                },
                input, as_file);
            EXPECT_EQ(0, r.status);
            EXPECT_EQ("499\n", r.out) << processors << " processors";
            EXPECT_EQ("", r.err);
        }
}

// The memory a run is given decides what it refuses, and the refusal names
// it; one byte more and the same matrix is read.
TEST(Drivers, RefuseAMatrixBeyondTheMemoryTheyAreGiven)
{
    // The need that a refusal names is what the run takes: given that
    // much it answers, given a byte less it refuses, naming the limit.
    const std::string input = "2 3 1 0 0 0 1 0 1 0 0";
    auto with = [&](unsigned long long memory) {
        return run([&](std::FILE* in, std::FILE* out, std::FILE* err) {
            return min_angle(in, out, err, machine(memory, 1));
        }, input, false);
    };
    unsigned long long need = 0;
    ASSERT_EQ(1, std::sscanf(with(1000).err.c_str(), "run: the matrix and the vector need %llu bytes", &need));
    EXPECT_GE(need, 2 * 3 * sizeof(float) + 3 * sizeof(float)) << "less than the elements themselves";
    const drive::Run refused = with(need - 1);
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ("", refused.out);
    // Each count exact, then both as a person reads them.
    char need_size[16] = "", need_unit[4] = "", limit_size[16] = "", limit_unit[4] = "";
    const std::string exact = "run: the matrix and the vector need " + std::to_string(need) + " bytes, more than the " +
                              std::to_string(need - 1) + " bytes of this machine's memory (";
    ASSERT_EQ(0u, refused.err.find(exact)) << refused.err;
    ASSERT_EQ(4, std::sscanf(refused.err.c_str() + exact.size(), "%15[^ ] %3[KMGiB] against %15[^ ] %3[KMGiB])",
                             need_size, need_unit, limit_size, limit_unit))
        << refused.err;
    EXPECT_EQ(exact + need_size + " " + need_unit + " against " + limit_size + " " + limit_unit + ")\n",
              refused.err);
    const drive::Run answered = with(need);
    EXPECT_EQ(0, answered.status);
    EXPECT_EQ("1\n", answered.out);
}

TEST(Drivers, CosineSeriesAnswersAndRefusesThroughItsStreams)
{
    auto cosine = [](const std::string& input) {
        return run([](std::FILE* in, std::FILE* out, std::FILE* err) {
            return cosine_series(in, out, err, machine(1 << 20, 1));
        }, input, false);
    };
    const drive::Run answered = cosine("2 8");
    EXPECT_EQ(0, answered.status);
    EXPECT_EQ("-0.416\n", answered.out);
    const drive::Run refused = cosine("2 x");
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ("run: expected the term count n at byte 2 of standard input, found 'x'\n", refused.err);
}

// in2 as the run opens it: here a memory stream, and then none at all.
const std::string* in2_text;

std::FILE* open_in2(const char* name)
{
    if (std::strcmp(name, "in2") != 0 || in2_text == nullptr)
        return errno = ENOENT, nullptr;
    return fmemopen(const_cast<char*>(in2_text->data()), in2_text->size(), "r");
}

TEST(Drivers, MatrixFrameOpensIn2AsItIsTold)
{
    for (long processors : {1L, 15L}) {
        std::string in2 = "300 220\n";
        std::string expected;
        for (int k = 0; k < 300 * 220; ++k) {
            const int whole = k % 997 - 498;
            in2 += std::to_string(whole) + ".5 ";
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.3f ", whole < 0 ? whole - 0.5 : whole + 0.5);
            expected += cell;
            if (k % 220 == 219)
                expected += '\n';
        }
        in2_text = &in2;
        const drive::Run r = run([&](std::FILE*, std::FILE* out, std::FILE* err) {
            return matrix_frame(open_in2, out, err, machine(~0ull, processors));
        }, "", false);
        EXPECT_EQ(0, r.status);
        EXPECT_TRUE(r.out == expected) << processors << " processors";
        EXPECT_EQ("", r.err);
    }
    in2_text = nullptr;
    const drive::Run r = run([&](std::FILE*, std::FILE* out, std::FILE* err) {
        return matrix_frame(open_in2, out, err, machine(~0ull, 1));
    }, "", false);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("run: cannot open in2: No such file or directory\n", r.err);
}

} // namespace
