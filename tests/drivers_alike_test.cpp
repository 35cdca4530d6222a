// What the two matrix drivers share, held by one table of conditions for
// both: min_angle reads standard input, matrix_frame reads the file in2,
// and both read their counts, refuse what they cannot hold and stay within
// any limit on their address space alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

struct Program {
    const char* name;
    const char* source; // where its messages say it read
    const char* what;   // what its memory refusal says it needs room for
};

const Program min_angle{"min_angle", "standard input", "the matrix and the vector"};
const Program matrix_frame{"matrix_frame_with_copies", "in2", "the two matrices"};

// The program run on `input`, under a shell prefix (such as a ulimit): on
// its standard input from a file, or from a pipe, or as in2.
enum class Way { File, Pipe };

Outcome run(const Program& p, const std::string& input, const std::string& prefix = "", Way way = Way::File)
{
    TempDir dir;
    dir.write("input", input);
    if (&p == &min_angle)
        return run_program({"/bin/sh", "-c",
                            prefix + (way == Way::File ? "exec \"$0\" < input" : "cat input | \"$0\""), MIN_ANGLE},
                           "", dir.path());
    dir.write("in2", input);
    return run_program({"/bin/sh", "-c", prefix + "exec \"$0\"", std::string(MATRIX_FRAME_WITH) + "copies"}, "",
                       dir.path());
}

// `message` with $SOURCE and $WHAT as the program names them.
std::string said(const Program& p, std::string message)
{
    for (auto [word, by] : {std::pair{"$SOURCE", p.source}, {"$WHAT", p.what}})
        for (std::size_t at; (at = message.find(word)) != std::string::npos;)
            message.replace(at, std::string(word).size(), by);
    return std::string(p.name) + ": " + message;
}

struct Refusal {
    const char* name;
    std::string input;
    std::string message; // the line, or its beginning
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class BothRefuse : public testing::TestWithParam<Refusal> {};

TEST_P(BothRefuse, WithMessageAndStatus2)
{
    for (const Program* p : {&min_angle, &matrix_frame})
        expect_refusal(run(*p, GetParam().input), 2, said(*p, GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BothRefuse,
    testing::Values(
        Refusal{"empty", "", "expected the row count n at byte 0 of $SOURCE, found the end of the input"},
        Refusal{"one_count", "3", "expected the column count m at byte 1 of $SOURCE, found the end of the input"},
        Refusal{"not_a_number", "two 2 1 0", "expected the row count n at byte 0 of $SOURCE, found 'two'"},
        Refusal{"real_count", "2.5 2", "expected the column count m at byte 1 of $SOURCE, found '.5'"},
        Refusal{"long_text_cut", "1 " + std::string(40, 'z'),
                "expected the column count m at byte 2 of $SOURCE, found 'zzzzzzzzzzzzzzzzzzzzzzzz'..."},
        Refusal{"larger_than_memory", "2000000000 2000000000", "$WHAT need "},
        // Its size in bytes passes 2^64 by only 2^33 - 8.
        Refusal{"size_beyond_64_bits", "2147483647 2147483640", "$WHAT need more than 2^64 bytes"},
        // "%d" would narrow these to 3, 0 and -2147483648 without a word.
        Refusal{"rows_past_int", "4294967299 2",
                "the row count n is out of range, found '4294967299' at byte 0 of $SOURCE: more than 2147483647"},
        Refusal{"rows_past_long", "-99999999999999999999 1",
                "the row count n is out of range, found '-99999999999999999999' at byte 0 of $SOURCE: less "
                "than -2147483648"},
        Refusal{"columns_past_int", "1 2147483648 1",
                "the column count m is out of range, found '2147483648' at byte 2 of $SOURCE: more than 2147483647"},
        Refusal{"zero_bytes", std::string("\0\0\0", 3),
                "expected the row count n at byte 0 of $SOURCE, found '\\0\\0\\0'"},
        Refusal{"bytes_shown_escaped", "5 \x80\\\x7f",
                "expected the column count m at byte 2 of $SOURCE, found '\\x80\\x5c\\x7f'"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

#ifndef SANITIZED
// Every limit on the address space gives the answer or a refusal that
// names the limit, from a file and (for min_angle) from a pipe: the
// estimate covers all that the run must have, and threads take only what
// is left of it.  Rows of 128 KiB and more are mapped each on its own, in
// whole pages, which the estimate counts too.
struct Shape {
    int n, m;
    bool full;            // every element given, else three
    int from_kb, to_kb, step_kb;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.n << " x " << s.m; }

class BothDriversShape : public testing::TestWithParam<Shape> {};

TEST_P(BothDriversShape, AnswerOrNameTheLimitUnderEveryAddressSpaceLimit)
{
    const Shape shape = GetParam();
    std::string input = std::to_string(shape.n) + " " + std::to_string(shape.m) + "\n";
    if (shape.full)
        for (int k = 0; k < (shape.n + 1) * shape.m; ++k)
            input += std::to_string(static_cast<long>(k) * 7919 % 1999 - 999) + (k % shape.m == shape.m - 1 ? "\n" : " ");
    else
        input += "1 2 3\n";
    for (const Program* p : {&min_angle, &matrix_frame})
        for (Way way : {Way::File, Way::Pipe}) {
            if (way == Way::Pipe && p == &matrix_frame)
                continue; // in2 is a file by its name
            const Outcome unlimited = run(*p, input);
            ASSERT_EQ(0, unlimited.status) << unlimited.err;
            int answered = 0, refused = 0;
            // matrix_frame holds two matrices.
            const int scale = p == &matrix_frame && !shape.full ? 2 : 1;
            for (int kb = shape.from_kb * scale; kb <= shape.to_kb * scale; kb += shape.step_kb) {
                const std::string limit = "ulimit -v " + std::to_string(kb) + " && ";
                const Outcome r = run(*p, input, limit, way);
                if (r.status == 0) {
                    EXPECT_TRUE(unlimited.out == r.out) << p->name << ", " << limit;
                    ++answered;
                } else {
                    expect_refusal(r, 2, said(*p, "$WHAT need "));
                    EXPECT_NE(std::string::npos, r.err.find(" bytes that ulimit -v allows (")) << limit << r.err;
                    ++refused;
                }
            }
            EXPECT_GT(answered, 0) << p->name;
            EXPECT_GT(refused, 0) << p->name;
        }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BothDriversShape,
                         testing::Values(Shape{1000, 1000, true, 4000, 18000, 131},
                                         Shape{300, 32768, false, 36000, 46000, 97}),
                         [](const testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.n) + "_by_" + std::to_string(info.param.m);
                         });
#endif

} // namespace
