// How a hex float becomes a number: its value correctly rounded to float,
// by an exact rounding of its digits, without a call into the C library.
// That is the value strtof gives, except where the C library itself rounds
// wrongly: glibc's strtof and scanf round some hex floats below the normal
// range one step too low (0x1.000001p-150 to +0, where the nearest float
// is the least subnormal), and those are rounded correctly here.
#pragma once

#include <bit>
#include <cstdint>

#include "numbers/decimal.h"
#include "numbers/digits.h"
#include "numbers/specials.h"

namespace exactscan::numbers {

// The hex float [p, last), which begins [+-]0x, correctly rounded: its
// digits (with a point among them), then a binary exponent, where a "p"
// has digits.  Rounded to nearest, ties to even, below the least normal
// float and past the largest alike; digits past the sixteenth significant
// one count only as not all zero.
inline float hex_to_float(const char* p, const char* last)
{
    const std::uint32_t sign = std::uint32_t(*p == '-') << 31;
    p += sign_length(p) + 2;
    std::uint64_t m = 0;
    std::int64_t exponent = 0; // of m's last bit
    bool sticky = false, point = false;
    for (;; ++p) {
        if (p < last && *p == '.' && !point) {
            point = true;
            continue;
        }
        const int d = p < last ? hex_digit(*p) : -1;
        if (d < 0)
            break;
        if (m >> 60 == 0) {
            m = m * 16 + static_cast<unsigned>(d);
            exponent -= point ? 4 : 0;
        } else {
            sticky |= d != 0;
            exponent += point ? 0 : 4;
        }
    }
    if (p < last && (*p | 0x20) == 'p')
        exponent_after(p + 1, last, p, &exponent);
    if (m == 0)
        return std::bit_cast<float>(sign);
    // Keep 24 bits, or down to the least subnormal's, 2^-149.
    const int top = 63 - __builtin_clzll(m);
    std::int64_t shift = top - 23 > -149 - exponent ? top - 23 : -149 - exponent;
    std::uint64_t kept;
    if (shift <= 0) {
        kept = m << -shift;
    } else if (shift > 64) {
        return std::bit_cast<float>(sign); // below half the least subnormal
    } else {
        kept = shift == 64 ? 0 : m >> shift;
        const std::uint64_t rest = shift == 64 ? m : m & ((std::uint64_t(1) << shift) - 1);
        const std::uint64_t half = std::uint64_t(1) << (shift - 1);
        kept += rest > half || (rest == half && (sticky || (kept & 1)));
    }
    // kept × 2^(shift + exponent) as a float's bits: the exponent field
    // over kept's leading bit (2^23 and up: a normal number; 2^24 carries
    // into the exponent, as the bits lie), past which is infinity.
    const std::uint64_t bits = (static_cast<std::uint64_t>(shift + exponent + 149) << 23) + kept;
    return std::bit_cast<float>(sign | (bits >= infinity_bits ? infinity_bits : static_cast<std::uint32_t>(bits)));
}

} // namespace exactscan::numbers
