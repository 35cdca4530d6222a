// The kernel guard as a caller sees it: whatever the kernel computes, the
// caller's vector registers, MXCSR and x87 control word come back unchanged,
// and the exception flags of the kernel's own arithmetic are gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "sse_kernels.h"
#include "guard_probe.h"

namespace {

constexpr std::uint32_t kMxcsrWithInexact = 0x1F80 | 0x20; // defaults, PE already set
constexpr std::uint16_t kFcwDoublePrecision = 0x027F;      // not the default 0x037F

Probe prepared(const void* kernel)
{
    Probe probe{};
    probe.kernel = kernel;
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 16; ++b)
            probe.xmm_in[r][b] = static_cast<std::uint8_t>(0x11 * r + 7 * b + 1);
    probe.mxcsr_in = kMxcsrWithInexact;
    probe.fcw_in = kFcwDoublePrecision;
    return probe;
}

void expect_state_kept(const Probe& probe)
{
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(0, std::memcmp(probe.xmm_in[r], probe.xmm_out[r], 16)) << "xmm" << r;
    EXPECT_EQ(probe.mxcsr_in, probe.mxcsr_out) << std::hex << "MXCSR";
    EXPECT_EQ(probe.fcw_in, probe.fcw_out) << std::hex << "x87 control word";
}

int probed_min_ugao(int n, int m, const float* const* a, const float* x)
{
    Probe probe = prepared(reinterpret_cast<const void*>(&MinUgao));
    probe.rdi = static_cast<std::uint64_t>(n);
    probe.rsi = static_cast<std::uint64_t>(m);
    probe.rdx = reinterpret_cast<std::uint64_t>(a);
    probe.rcx = reinterpret_cast<std::uint64_t>(x);
    probe_call(&probe);
    expect_state_kept(probe);
    return static_cast<int>(probe.rax_out);
}

float probed_kosinus(int n, float x)
{
    float out = 0.0f;
    Probe probe = prepared(reinterpret_cast<const void*>(&Kosinus));
    probe.rdi = static_cast<std::uint64_t>(n);
    probe.rsi = reinterpret_cast<std::uint64_t>(&out);
    std::memcpy(probe.xmm_in[0], &x, sizeof x); // the argument x; lanes 1 to 3 keep their pattern
    probe_call(&probe);
    expect_state_kept(probe);
    return out;
}

} // namespace

TEST(KernelGuard, MinUgaoKeepsCallerStateAndDropsItsOwnFlags)
{
    // m = 0: every row value is 0 x inf, which raises the invalid flag.
    float row[1] = {0.0f};
    const float* table[2] = {row, row};
    float x[1] = {0.0f};
    EXPECT_EQ(0, probed_min_ugao(2, 0, table, x));
}

TEST(KernelGuard, MinUgaoResultSurvivesTheRestore)
{
    float first[2] = {1.0f, 0.0f}, second[2] = {0.0f, 1.0f};
    const float* table[2] = {first, second};
    float x[2] = {1.0f, 0.0f};
    EXPECT_EQ(1, probed_min_ugao(2, 2, table, x));
}

TEST(KernelGuard, KosinusKeepsCallerStateAndDropsItsOwnFlags)
{
    // x = 10, n = 21: x^40 overflows and meets a zero coefficient, raising
    // the overflow and invalid flags on the way.
    EXPECT_TRUE(std::isnan(probed_kosinus(21, 10.0f)));
}

TEST(KernelGuard, KosinusStoresItsSumBeforeTheRestore)
{
    EXPECT_EQ(-0.41587305f, probed_kosinus(5, 2.0f));
}
