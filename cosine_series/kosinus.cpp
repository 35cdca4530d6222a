// The cosine-series kernel.  Terms go four at a time through the lanes of
// one vector (lane i holds term k + 3 - i of the block starting at term k),
// the last n mod 4 one at a time into lane 0.  Every coefficient is made by
// two rounded divisions from the previous one (until it is +0, which they no
// longer change) and every term is summed (once a block of +0 terms leaves
// the sum and the powers as they were, the blocks after it would too, and
// are not repeated): the order of the operations below decides the last
// bits of the sum, and at times its third decimal, so it is written out
// exactly and the file is compiled without contraction.
#include "sse_kernels.h"

#include <emmintrin.h>

#include <cstdint>

#include "creep.h"
#include "kernel/guard.h"
#include "kernel/lanes.h"

using namespace common;

namespace {

// c(k + 1) = (c(k) / (2k + 1)) / (2k + 2).  The counter is 64 bits wide
// because it reaches 2n, past the 32-bit range for the largest counts.
inline void next_coefficient(float& coefficient, long long& divisor)
{
    coefficient = coefficient / static_cast<float>(++divisor);
    coefficient = coefficient / static_cast<float>(++divisor);
}

// Whether a and b hold the same bits in every lane (NaNs and signed zeros
// included, which a floating-point comparison would not tell apart).
inline bool same_bits(__m128 a, __m128 b)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))) == 0xFFFF;
}

inline float lane3(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
}

// Moves the four powers on by as many blocks as all of them creep exactly,
// up to `most`, when that is at least `least`; returns how many (0: none).
inline std::uint64_t creep_lanes(__m128& power, float step, std::uint64_t most, std::uint64_t least)
{
    const std::uint32_t step_bits = std::bit_cast<std::uint32_t>(step);
    const bool up = (step_bits >> 23) == 127;
    if (!up && (step_bits >> 23) != 126)
        return 0;
    alignas(16) float lane[4];
    _mm_store_ps(lane, power);
    creep::Run c[4];
    std::uint64_t blocks = most;
    for (int i = 0; i < 4; ++i) {
        c[i] = creep::run_of(lane[i], step_bits);
        if (c[i].blocks < blocks)
            blocks = c[i].blocks;
    }
    if (blocks < least)
        return 0;
    for (int i = 0; i < 4; ++i)
        lane[i] = creep::after(c[i], blocks, up);
    power = _mm_load_ps(lane);
    return blocks;
}

} // namespace

extern "C" void Kosinus(int n, float* out, float x)
{
    kernel::require_sse();
    kernel::SaveArea area;
    kernel::save(area);
    kernel::after_save(x);

    __m128 sum = _mm_setzero_ps();
    const float x2 = x * x;
    const float neg_x2 = 0.0f - x2;
    const float x4 = x2 * x2;
    const float neg_x6 = neg_x2 * x4;
    const float x8 = x4 * x4;
    __m128 power = _mm_setr_ps(neg_x6, x4, neg_x2, 1.0f); // lanes 0 .. 3
    const __m128 step = _mm_set1_ps(x8);

    float coefficient = 1.0f;
    long long divisor = 0;
    bool add = true;
    unsigned remaining = n > 0 ? static_cast<unsigned>(n) : 0;

    // loop: one block of four terms.
    for (; remaining >= 4 && coefficient != 0.0f; remaining -= 4) {
        const float c3 = coefficient;
        next_coefficient(coefficient, divisor);
        const float c2 = coefficient;
        next_coefficient(coefficient, divisor);
        const float c1 = coefficient;
        next_coefficient(coefficient, divisor);
        const float c0 = coefficient;
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_setr_ps(c0, c1, c2, c3), power));
        next_coefficient(coefficient, divisor);
        power = _mm_mul_ps(power, step);
    }

    // The coefficient has underflowed to +0, and +0 divided by a positive
    // counter stays +0: the divisions would change no bit, so they are left
    // out.  The terms are still formed and summed, because 0 x inf is NaN and
    // 0 x a negative power is -0, either of which the sum must see.  Each
    // block now makes its sum and power lanes from the last ones by the same
    // rule, so once a block leaves all eight lanes as they were, bit for
    // bit, every later block would too: those blocks are done at once.
    //
    // After one such block the sum no longer changes while the powers stay
    // finite (a zero term leaves every sum but a zero as it is, and a zero
    // as the block left it), so the blocks in which all four powers creep
    // (creep.h) are done at once, and only the blocks between, where a
    // power changes binade, meets a tie or overflows, are done one by one.
    // The counting assumes rounding to nearest without flushing subnormals
    // to zero, as the process starts; under any other mode every block is
    // done.  A try costs about as much as 30 blocks, so where creeping
    // blocks are fewer, tries wait longer and longer.
    const __m128 zero = _mm_setzero_ps();
    const bool may_creep = (_mm_getcsr() & 0xE040) == 0; // rounding control, flush to zero, denormals are zero
    constexpr std::uint64_t least = 32, longest_wait = 4096;
    std::uint64_t wait = 2, backoff = least; // the first block settles the sum
    for (; remaining >= 4; remaining -= 4) {
        if (may_creep && --wait == 0) {
            const std::uint64_t blocks = creep_lanes(power, x8, remaining / 4, least);
            wait = blocks > 0 ? 1 : backoff;
            backoff = blocks > 0 ? least : backoff < longest_wait ? 2 * backoff : backoff;
            remaining -= static_cast<unsigned>(4 * blocks);
            if (remaining < 4)
                break;
        }
        const __m128 next_sum = _mm_add_ps(sum, _mm_mul_ps(zero, power));
        const __m128 next_power = _mm_mul_ps(power, step);
        const bool unchanged = same_bits(next_sum, sum) && same_bits(next_power, power);
        sum = next_sum;
        power = next_power;
        if (unchanged) {
            remaining %= 4;
            break;
        }
    }
    float tail_power = lane3(power);

    // jos_par: the rest, into lane 0, signs alternating from +.
    for (; remaining != 0; --remaining) {
        const __m128 term = _mm_set_ss(coefficient * tail_power);
        sum = add ? _mm_add_ss(sum, term) : _mm_sub_ss(sum, term); // negativan
        add = !add;
        // dalje: x twice, not x^2 once.
        next_coefficient(coefficient, divisor);
        tail_power = (tail_power * x) * x;
    }

    // kraj: the store comes before the restore, which overwrites every
    // vector register.
    *out = _mm_cvtss_f32(kernel::sum_lanes(sum));
    kernel::restore(area);
}
