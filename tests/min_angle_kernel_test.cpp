// MinUgao against the cases that pin down its lanes, its rounding and its
// special values, and against a plain scalar model on random matrices.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cmath>
#include <random>
#include <vector>

#include "sse_kernels.h"

namespace {

using Matrix = std::vector<std::vector<float>>;

int min_ugao(const Matrix& rows, const std::vector<float>& x)
{
    std::vector<const float*> table;
    for (const auto& row : rows)
        table.push_back(row.data());
    return MinUgao(static_cast<int>(rows.size()), static_cast<int>(x.size()), table.data(), x.data());
}

struct Case {
    const char* name;
    Matrix rows;
    std::vector<float> x;
    int expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MinUgaoCases : public testing::TestWithParam<Case> {};

TEST_P(MinUgaoCases, Result)
{
    const Case& c = GetParam();
    EXPECT_EQ(c.expected, min_ugao(c.rows, c.x));
}

const float kBig = 1e8f;

INSTANTIATE_TEST_SUITE_P(
    Table, MinUgaoCases,
    testing::Values(
        Case{"first_of_two_wins", {{1, 0}, {0, 1}}, {1, 0}, 1},
        Case{"last_row_wins", {{1, 0}, {0, 1}}, {0, 1}, 0},
        Case{"first_of_three_counts_n_minus_1", {{1, 0}, {0, 1}, {0, 1}}, {1, 0}, 2},
        Case{"obtuse_rows_never_win", {{-1, 0}, {0, -1}}, {1, 1}, 0},
        Case{"right_angle_never_wins", {{0, 1}, {0, 2}}, {1, 0}, 0},
        Case{"no_rows", {}, {5, 7}, 0},
        Case{"no_columns", {{}, {}, {}}, {}, 0},
        Case{"zero_row_first", {{0, 0}, {1, 0}}, {1, 0}, 0},
        Case{"zero_row_last", {{1, 0}, {0, 0}}, {1, 0}, 1},
        Case{"zero_vector", {{1, 0}, {0, 1}}, {0, 0}, 0},
        Case{"equal_rows_keep_the_upper", {{0, 1}, {1, 1}, {1, 1}}, {1, 1}, 1},
        // Element 5 goes to lane 0 behind the 1e8 of element 0 and is lost.
        Case{"remainder_goes_to_lane_0",
             {{kBig, 1, -kBig, 0, 0, 1}, {kBig, 0.5f, -kBig, 1, 0, 0}},
             {1, 1, 1, 1, 1, 1},
             0},
        // Lanes are reduced as (0 + 2) + (1 + 3): 1e8 and -1e8 meet first.
        Case{"reduction_pairs_lanes_0_2_and_1_3",
             {{kBig, 1, -kBig, 1}, {kBig, 1, 1, -kBig}},
             {1, 1, 1, 1},
             1},
        Case{"product_overflow_gives_q_zero", {{1, 1}, {1e10f, 0}}, {1e10f, 0}, 1},
        Case{"product_underflow_gives_q_infinite", {{1e-12f, 1e-12f}, {1e-12f, 0}}, {1e-11f, 0}, 1},
        Case{"nan_element_never_wins", {{NAN, 1}, {1, 1}}, {1, 1}, 0},
        Case{"infinite_row_never_wins", {{INFINITY, 0}, {1, 1}}, {1, 0}, 0},
        Case{"five_columns", {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 6}}, {1, 2, 3, 4, 6}, 0},
        Case{"nine_columns_upper_wins", {{1, 1, 1, 1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
             {1, 1, 1, 1, 1, 1, 1, 1, 2}, 1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The same row value, written lane by lane in plain scalar code: lane j mod 4
// for the full groups of four, lane 0 for the rest, then the fixed
// reduction, one RSQRTSS of the product, and the strict ordered comparison.
int scalar_model(const Matrix& rows, const std::vector<float>& x)
{
    const int m = static_cast<int>(x.size());
    const int grouped = m / 4 * 4;
    float best = 0.0f;
    int result = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        float dot[4] = {}, rr[4] = {}, vv[4] = {};
        for (int j = 0; j < m; ++j) {
            const int lane = j < grouped ? j % 4 : 0;
            const float r = rows[i][j], v = x[j];
            const float rv = r * v, r2 = r * r, v2 = v * v;
            dot[lane] = dot[lane] + rv;
            rr[lane] = rr[lane] + r2;
            vv[lane] = vv[lane] + v2;
        }
        auto sum = [](const float* l) {
            const float even = l[0] + l[2], odd = l[1] + l[3];
            return even + odd;
        };
        const float p = sum(rr) * sum(vv);
        const float q = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(p)));
        const float value = sum(dot) * q;
        if (best < value) {
            best = value;
            result = static_cast<int>(rows.size() - 1 - i);
        }
    }
    return result;
}

TEST(MinUgao, AgreesWithScalarModelOnRandomMatrices)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> element(-4.0f, 4.0f);
    std::uniform_int_distribution<int> coarse(-3, 3);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 1 + trial % 9, m = trial % 23;
        // Small integers make ties and exact zeros common, reals make rounding matter.
        const bool integers = trial % 3 == 0;
        Matrix rows(n, std::vector<float>(m));
        std::vector<float> x(m);
        for (auto& row : rows)
            for (float& e : row)
                e = integers ? static_cast<float>(coarse(random)) : element(random);
        for (float& e : x)
            e = integers ? static_cast<float>(coarse(random)) : element(random);
        ASSERT_EQ(scalar_model(rows, x), min_ugao(rows, x)) << "trial " << trial << " n=" << n << " m=" << m;
    }
}

// Rows and vector placed so that their last element is the last float
// before an inaccessible page, each at a different misalignment: a load
// past the end or an aligned load faults.
class PageEnd {
public:
    explicit PageEnd(int count)
    {
        page_ = sysconf(_SC_PAGE_SIZE);
        base_ = static_cast<char*>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, page_, PROT_NONE);
        data_ = reinterpret_cast<float*>(base_ + page_) - count;
    }
    ~PageEnd() { munmap(base_, 2 * page_); }
    float* data() const { return data_; }

private:
    long page_;
    char* base_;
    float* data_;
};

TEST(MinUgao, ReadsExactlyMElementsWithoutAlignment)
{
    for (int m : {1, 3, 4, 5, 6, 7, 9}) {
        PageEnd first(m), second(m), x(m);
        for (int j = 0; j < m; ++j) {
            first.data()[j] = m == 1 ? -1.0f : 1.0f;
            second.data()[j] = j == m - 1 ? 2.0f : 1.0f;
            x.data()[j] = j == m - 1 ? 2.0f : 1.0f;
        }
        const float* table[2] = {first.data(), second.data()};
        EXPECT_EQ(0, MinUgao(2, m, table, x.data())) << "m=" << m;
    }
}

TEST(MinUgao, LeavesItsInputsAlone)
{
    Matrix rows = {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}};
    std::vector<float> x = {1, 1, 1, 1, 1};
    const Matrix rows_before = rows;
    const std::vector<float> x_before = x;
    min_ugao(rows, x);
    EXPECT_EQ(rows_before, rows);
    EXPECT_EQ(x_before, x);
}

} // namespace
