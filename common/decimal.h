// How a plain decimal becomes a number: the values the C library's strtof
// and strtol give for the texts that the grammar calls plain, without a
// call into the C library on the common path.
//
// strtof rounds correctly, so any correctly rounded conversion gives its
// bits.  fast_float (Eisel and Lemire's method, with an exact big-number
// comparison where that cannot decide) is one; it is header-only and calls
// nothing at run time, so the drivers still link with the C library alone.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fast_float/fast_float.h>

namespace scan {

// Far beyond any float's digits; a longer number is left to strtof, which
// counts without limit.
inline constexpr std::size_t long_decimal = std::size_t(1) << 20;

// [first, last) is "[+-]digits[.digits][(e|E)[+-]digits]" with a digit in
// the mantissa; *last may be overwritten for a moment and is restored.
inline float decimal_to_float(char* first, char* last)
{
    const bool negative = *first == '-';
    char* digits = first + (*first == '-' || *first == '+');
    if (last - first < static_cast<std::ptrdiff_t>(long_decimal)) {
        float value = 0;
        fast_float::from_chars(digits, last, value);
        return negative ? -value : value;
    }
    const char saved = *last;
    *last = '\0';
    const float value = std::strtof(first, nullptr);
    *last = saved;
    return value;
}

// [first, last) is "[+-]digits": its value as strtol gives it, LONG_MAX or
// LONG_MIN beyond the range of long.
inline long decimal_to_long(const char* first, const char* last)
{
    const bool negative = *first == '-';
    const char* p = first + (*first == '-' || *first == '+');
    const std::uint64_t limit = negative ? std::uint64_t(LONG_MAX) + 1 : std::uint64_t(LONG_MAX);
    std::uint64_t magnitude = 0;
    for (; p < last; ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (magnitude > (limit - d) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + d;
    }
    return negative ? static_cast<long>(0 - magnitude) : static_cast<long>(magnitude);
}

} // namespace scan
