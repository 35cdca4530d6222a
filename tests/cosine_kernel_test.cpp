// Kosinus against exact sums, compared as bit patterns (three printed
// decimals would hide most faults), and against a plain scalar model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "sse_kernels.h"

namespace {

std::uint32_t bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float kosinus(int n, float x)
{
    float out = 12345.0f;
    Kosinus(n, &out, x);
    return out;
}

struct Sum {
    float x;
    int n;
    const char* expected; // the shortest text that reads back as the sum
};

void PrintTo(const Sum& s, std::ostream* os) { *os << "x=" << s.x << " n=" << s.n; }

class KosinusSums : public testing::TestWithParam<Sum> {};

TEST_P(KosinusSums, BitExact)
{
    const Sum& s = GetParam();
    const float expected = std::strtof(s.expected, nullptr);
    const float got = kosinus(s.n, s.x);
    EXPECT_EQ(bits(expected), bits(got)) << "expected " << s.expected << ", got " << got;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KosinusSums,
    testing::Values(
        Sum{5.0f, 0, "0"}, Sum{1e30f, 0, "0"}, Sum{INFINITY, 0, "0"},
        Sum{5.0f, 1, "1"}, Sum{INFINITY, 1, "1"}, Sum{NAN, 1, "1"},
        Sum{0.0f, 1, "1"}, Sum{0.0f, 7, "1"}, Sum{-0.0f, 4, "1"}, Sum{-0.0f, 9, "1"},
        Sum{1.0f, 2, "0.5"}, Sum{1.0f, 3, "0.5416667"}, Sum{1.0f, 4, "0.5402777"},
        Sum{1.0f, 5, "0.5403025"}, Sum{1.0f, 8, "0.5403022"},
        Sum{2.0f, 4, "-0.42222214"}, Sum{2.0f, 5, "-0.41587305"}, Sum{2.0f, 8, "-0.416147"},
        Sum{2.0f, 64, "-0.416147"},
        Sum{3.0f, 4, "-1.1374998"},
        Sum{3.14159f, 5, "-0.97602224"}, Sum{3.14159f, 10, "-1"},
        Sum{10.0f, 8, "-356.19434"}, Sum{10.0f, 16, "-0.83935547"}, Sum{10.0f, 20, "-0.8388672"},
        Sum{100000.0f, 4, "-1.388889e27"}, Sum{100000.0f, 5, "inf"}));

// The processor's default NaN, sign bit set, from 0 x inf in the sums.
TEST(Kosinus, OverflowedPowerTimesZeroCoefficientIsTheNegativeDefaultNaN)
{
    for (auto [x, n] : {std::pair{2.0f, 65}, {2.0f, 100}, {10.0f, 21}, {10.0f, 33}, {100000.0f, 6}})
        EXPECT_EQ(0xFFC00000u, bits(kosinus(n, x))) << "x=" << x << " n=" << n;
}

TEST(Kosinus, NegativeCountIsNoTerms)
{
    EXPECT_EQ(bits(0.0f), bits(kosinus(-1, 2.0f)));
    EXPECT_EQ(bits(0.0f), bits(kosinus(-2147483647 - 1, 2.0f)));
}

// The same sum written lane by lane: each of the four lanes with its own
// power, moved on by x^8 per block; the tail into lane 0 with alternating
// signs and its power moved on by x twice; then the fixed reduction.
float scalar_model(int n, float x)
{
    const float x2 = x * x, neg_x2 = 0.0f - x2, x4 = x2 * x2, neg_x6 = neg_x2 * x4, x8 = x4 * x4;
    float power[4] = {neg_x6, x4, neg_x2, 1.0f};
    float lane[4] = {0, 0, 0, 0};
    float c = 1.0f;
    long long d = 0;
    auto step = [&] {
        c = c / static_cast<float>(++d);
        c = c / static_cast<float>(++d);
    };
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        float coefficient[4];
        for (int i = 3; i >= 0; --i) {
            coefficient[i] = c;
            step();
        }
        for (int i = 0; i < 4; ++i) {
            const float term = coefficient[i] * power[i];
            lane[i] = lane[i] + term;
            power[i] = power[i] * x8;
        }
    }
    float tail_power = power[3];
    for (int j = 0; k < n; ++k, ++j) {
        const float term = c * tail_power;
        lane[0] = j % 2 == 0 ? lane[0] + term : lane[0] - term;
        step();
        tail_power = tail_power * x;
        tail_power = tail_power * x;
    }
    const float even = lane[0] + lane[2], odd = lane[1] + lane[3];
    return even + odd;
}

TEST(Kosinus, AgreesWithScalarModel)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> small(-7.0f, 7.0f);
    std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
    for (int trial = 0; trial < 4000; ++trial) {
        const int n = trial % 70;
        const float x = trial % 4 == 3 ? std::copysign(std::exp2(exponent(random)), small(random)) : small(random);
        const float model = scalar_model(n, x), got = kosinus(n, x);
        if (std::isnan(model))
            EXPECT_TRUE(std::isnan(got)) << "x=" << x << " n=" << n;
        else
            ASSERT_EQ(bits(model), bits(got)) << "x=" << x << " n=" << n;
    }
}

void expect_model(int n, float x)
{
    const float model = scalar_model(n, x), got = kosinus(n, x);
    if (std::isnan(model))
        EXPECT_TRUE(std::isnan(got)) << "x=" << x << " n=" << n;
    else
        EXPECT_EQ(bits(model), bits(got)) << "x=" << x << " n=" << n;
}

// Past some twenty terms the coefficient is +0 and the kernel stops dividing;
// the model divides on, so the sweep shows that leaving those divisions out
// changes no bit, for the x that overflow the power (0 x inf), flip the sign
// of the zero terms, or are special.
// Also the x whose blocks stop changing the state, sooner or later: just
// above and below 1 the powers creep towards infinity or zero.
const float sweep_x[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1.5f, -1.5f, 2.0f, -3.0f, 10.0f, 13.7f, 30.0f, 100.0f, 1e5f,
                         1e-20f, 1e-40f, -1e-45f, 1e20f, -3.4e38f, NAN, -NAN, INFINITY, -INFINITY,
                         std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f), std::nextafter(-1.0f, -2.0f),
                         1.0001f, 0.9999f};

TEST(Kosinus, AgreesWithScalarModelOverSweepOfCounts)
{
    for (const float x : sweep_x)
        for (int n = 0; n <= 2000; ++n)
            expect_model(n, x);
}

TEST(Kosinus, AgreesWithScalarModelAtLargeCounts)
{
    for (const float x : sweep_x)
        for (const int n : {65536, 1000001, 3000003})
            expect_model(n, x);
}

// Just above and below ±1 the powers creep through their binades for many
// blocks, which the kernel counts rather than runs: the counting must leave
// every bit as running them does, through ties, binade changes, overflow to
// infinity (and the NaN that the sum then takes) and the slide into
// subnormals, for the steps nearest 1 and those thousands of ulps away.
TEST(Kosinus, AgreesWithScalarModelJustAroundOne)
{
    std::vector<int> offsets;
    for (int k = 1; k <= 64; ++k)
        offsets.push_back(k);
    for (int k = 64; k <= 4000; k += 37)
        offsets.push_back(k);
    for (const int k : offsets)
        for (const float one : {1.0f, -1.0f})
            for (const int sign : {1, -1}) {
                const std::uint32_t b = bits(one) + static_cast<std::uint32_t>(sign * k);
                float x;
                std::memcpy(&x, &b, sizeof x);
                expect_model(4 * 150001 + k % 4, x);
                if (HasFailure())
                    return;
            }
}

TEST(Kosinus, EvenInX)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(-12.0f, 12.0f);
    for (int trial = 0; trial < 1000; ++trial) {
        const int n = trial % 40;
        const float x = any(random);
        ASSERT_EQ(bits(kosinus(n, x)), bits(kosinus(n, -x))) << "x=" << x << " n=" << n;
    }
}

} // namespace
