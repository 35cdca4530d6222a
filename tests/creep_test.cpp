// The counted runs of a power that a step near 1 multiplies again and
// again, against the products themselves, one rounded multiplication at a
// time: every run that run_of counts must leave, after any number of its
// blocks, the bits that as many products leave.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "creep.h"

namespace {

struct Near {
    std::uint32_t step; // the bits of a step just above or below 1
    bool long_runs;     // whether most of its runs are longer than a block
};

class Runs : public testing::TestWithParam<Near> {};

TEST_P(Runs, LeaveWhatTheProductsLeave)
{
    std::mt19937 random(GetParam().step);
    const std::uint32_t step_bits = GetParam().step;
    const float step = std::bit_cast<float>(step_bits);
    const bool up = step_bits >> 23 == 127;
    int counted = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        // Powers of every binade, subnormals and the two lowest binades
        // (whose units are the same) among them, either sign.
        std::uint32_t b = static_cast<std::uint32_t>(random());
        if (trial % 4 == 0)
            b &= 0x80FFFFFFu;
        if ((b >> 23 & 0xFF) == 0xFF)
            continue;
        const float power = std::bit_cast<float>(b);
        const creep::Run run = creep::run_of(power, step_bits);
        if (run.blocks == creep::never) {
            // No product changes it.
            ASSERT_EQ(b, std::bit_cast<std::uint32_t>(power * step)) << std::hexfloat << power;
            continue;
        }
        const std::uint64_t most = run.blocks < 100000 ? run.blocks : 100000;
        float p = power;
        for (std::uint64_t k = 1; k <= most; ++k) {
            p = p * step;
            if (k == 1 || k == most || k % 997 == 0) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(p), std::bit_cast<std::uint32_t>(creep::after(run, k, up)))
                    << std::hexfloat << power << " after " << k << " of " << run.blocks << " blocks";
            }
        }
        counted += run.blocks > 1;
    }
    if (GetParam().long_runs) {
        EXPECT_GT(counted, 100) << "too few runs of more than one block";
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, Runs,
                         // One ulp from 1; x^8 for x one ulp from 1; 432 ulps; far; the ends.
                         testing::Values(Near{0x3F800001u, true}, Near{0x3F800008u, true}, Near{0x3F8001B0u, true},
                                         Near{0x3F812345u, false}, Near{0x3F7FFFFFu, true}, Near{0x3F7FFFF8u, true},
                                         Near{0x3F7FFE50u, true}, Near{0x3F400000u, false}, Near{0x3F000001u, false},
                                         Near{0x3FFFFFFFu, false}));

} // namespace
