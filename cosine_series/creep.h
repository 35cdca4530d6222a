// How a power that a step near 1 multiplies block after block creeps
// through its binade, for the cosine-series kernel: counted, so that those
// blocks need not be run.
#pragma once

#include <bit>
#include <cstdint>

namespace creep {

// A power multiplied again and again by a step near 1 (1/2 < s < 2) creeps
// through its binade by a fixed increment of its significand for many
// blocks on end, whatever its exponent: with the significand P counted in
// units of its last place and s = 1 + k/2^23 (or 1 - k/2^24 below 1),
// each product, rounded to nearest, is P + d (or P - d) for d the nearest
// integer to P k / 2^23 (/ 2^24), for as long as that nearest integer
// stays d (short of a tie) and the product stays in the same units.  How
// many blocks that is can be counted, so they are done at once: run_of
// counts them, after() gives the power they leave.
struct Run {
    std::uint64_t P;     // the significand, in units of the last place
    std::uint32_t field; // the exponent field, with the sign
    std::uint64_t d;     // the increment, 0 for a power that no longer changes
    std::uint64_t blocks; // how many products add (or take) d exactly
};

constexpr std::uint64_t never = ~std::uint64_t(0);

inline Run run_of(float power, std::uint32_t step_bits)
{
    const std::uint32_t b = std::bit_cast<std::uint32_t>(power);
    const std::uint32_t exponent = (b >> 23) & 0xFF, mantissa = b & 0x7FFFFF;
    Run c{exponent == 0 ? mantissa : (mantissa | 0x800000u), b & 0xFF800000u, 0, 0};
    if (exponent == 0xFF) // the sum has yet to take its 0 x infinity (or NaN)
        return c;
    if (c.P == 0) // zero stays what it is
        return {c.P, c.field, 0, never};
    const bool up = (step_bits >> 23) == 127;
    // Units of 2^-23 of the step above 1, of 2^-24 below it.
    const std::uint64_t k = up ? step_bits & 0x7FFFFF : 0x800000u - (step_bits & 0x7FFFFF);
    const unsigned shift = up ? 23 : 24;
    const std::uint64_t product = c.P * k, half = std::uint64_t(1) << (shift - 1);
    const std::uint64_t rest = product & ((std::uint64_t(1) << shift) - 1);
    if (rest == half) // a tie: a block of its own
        return c;
    c.d = (product >> shift) + (rest > half);
    if (c.d == 0)
        return {c.P, c.field, 0, never};
    // Steps whose P k stays on the same side of the next halfway point.
    c.blocks = up ? ((2 * c.d + 1) * half - product + c.d * k - 1) / (c.d * k)
                  : (product - (2 * c.d - 1) * half + c.d * k - 1) / (c.d * k);
    // Products that stay in the same units: below 2^24 going up; going
    // down, above 2^23 in every binade but the two lowest, whose units are
    // the same.
    const std::uint64_t room = up ? (0xFFFFFFu - c.P) / c.d
                               : exponent < 2 ? never
                               : c.P > 0x800000u ? (c.P - 0x800001u) / c.d
                                                 : 0;
    if (room < c.blocks)
        c.blocks = room;
    return c;
}

// The power after `blocks` products, as run_of found it.
inline float after(const Run& c, std::uint64_t blocks, bool up)
{
    if (c.d == 0)
        return std::bit_cast<float>(c.field | static_cast<std::uint32_t>(c.P & 0x7FFFFF));
    const std::uint64_t P = up ? c.P + c.d * blocks : c.P - c.d * blocks;
    const std::uint32_t exponent = (c.field >> 23) & 0xFF;
    const std::uint32_t sign = c.field & 0x80000000u;
    // In the two lowest binades the bits are P itself; above, the exponent
    // field over P's 23 lower bits.
    const std::uint32_t magnitude = exponent <= 1 ? static_cast<std::uint32_t>(P)
                                                  : (exponent << 23) + static_cast<std::uint32_t>(P - 0x800000u);
    return std::bit_cast<float>(sign | magnitude);
}

} // namespace creep
