// How a plain decimal becomes a number: the values the C library's strtof
// and strtol give for the texts that the grammar calls plain, without a
// call into the C library on the common path.
//
// strtof rounds correctly, so any correctly rounded conversion gives its
// bits.  Up to 2^24 as the digits' value and a scale within ten, that is
// one single-precision operation on exact operands (Clinger's fast path);
// up to 2^53 and a scale within 22, one double operation on exact operands
// rounded to float, wherever that double is not halfway between two
// floats; beyond, Eisel and Lemire's method from fast_float, with fast_float's
// documented from_chars, and its exact big-number comparison, where that
// method cannot decide.  fast_float is header-only and calls nothing at
// run time, so the drivers still link with the C library alone.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fast_float/fast_float.h>

#include "bytes/white_space.h"
#include "numbers/digits.h"
#include "numbers/fast_float_internals.h"
#include "numbers/status.h"

namespace exactscan::numbers {

// A plain decimal, "[+-]digits[.digits][(e|E)[+-]digits]" with a digit
// before or after the point: digits × 10^exponent.  `many`: more than 19
// digits, which `digits` cannot hold.
struct PlainDecimal {
    std::uint64_t digits = 0;
    std::int64_t exponent = 0;
    bool negative = false, many = false;
    const char* begin = nullptr; // the number, sign included
    const char* end = nullptr;   // the first byte after it
};

// How many bytes a sign at p takes: 1 for '+' or '-', else 0.  Without a
// branch: a sign is as likely as not in data.
inline int sign_length(const char* p) { return (*p == '-') | (*p == '+'); }

// The exponent after an exponent mark, from q on, looking no further than
// `limit`: "[+-]digits", added to *exponent, and the end of its digits; or,
// without digits, nothing added and `none`.
inline const char* exponent_after(const char* q, const char* limit, const char* none, std::int64_t* exponent)
{
    const bool down = q < limit && *q == '-';
    q += q < limit && sign_length(q);
    if (!(q < limit && is_digit(*q)))
        return none;
    std::int64_t e = 0;
    for (; q < limit && is_digit(*q); ++q)
        if (e < 1000000000) // far past any float: the value is 0 or infinite by then
            e = e * 10 + (*q - '0');
    *exponent += down ? -e : e;
    return q;
}

// Reads the longest plain decimal at p, which is before `limit`, looking
// no further than `limit`, into *out; false when there is none.  It takes
// an exponent only with its digits, and says nothing of the byte that
// follows.  A parse, not a conversion: it stores no value.
inline bool parse_plain(const char* p, const char* limit, PlainDecimal* out)
{
    PlainDecimal d;
    d.begin = p;
    d.negative = *p == '-';
    p += sign_length(p);
    std::uint64_t w = 0;
    const char* first = p;
    p = digits(p, limit, &w);
    std::int64_t count = p - first, scale = 0;
    if (p < limit && *p == '.') {
        const char* fraction = ++p;
        p = digits(p, limit, &w);
        scale = fraction - p;
        count += p - fraction;
    }
    if (count == 0)
        return false;
    if (p < limit && (*p | 0x20) == 'e')
        p = exponent_after(p + 1, limit, p, &scale);
    // Leading zeros carry no digit; past 19 others, w has wrapped.
    if (count > 19) {
        for (const char* z = first; z < p && (*z == '0' || *z == '.'); ++z)
            count -= *z == '0';
        d.many = count > 19;
    }
    d.digits = w;
    d.exponent = scale;
    d.end = p;
    *out = d;
    return true;
}

// A plain decimal at p that white space follows before `end`: all that
// "%f" takes there, so that it can be converted where it stands.
inline bool plain_token(const char* p, const char* end, PlainDecimal* out)
{
    return p < end && parse_plain(p, end, out) && out->end < end &&
           bytes::is_space(static_cast<unsigned char>(*out->end));
}

// Clinger's fast path: digits up to 2^24 and a scale within ten are exact
// floats, and so is their product or quotient before its one rounding.
inline constexpr std::uint64_t exact_digits = std::uint64_t(1) << 24;
inline constexpr float exact_powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

inline constexpr std::uint64_t exact_double_digits = std::uint64_t(1) << 53;
// The 29 bits of a double below a float's, and what they hold where the
// double lies on a midpoint between two floats: the first set, no other.
inline constexpr std::uint64_t bits_below_float = 0x1FFFFFFF, midpoint_below_float = 0x10000000;
inline constexpr double exact_double_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A magnitude with its sign, the last bit to set, without a branch.
inline float with_sign(float magnitude, bool negative)
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) | std::uint32_t(negative) << 31);
}

// The float nearest to d, as strtof gives it.
inline float to_float(const PlainDecimal& d)
{
    if (!d.many && d.digits <= exact_digits && d.exponent >= -10 && d.exponent <= 10) {
        float value = static_cast<float>(d.digits);
        value = d.exponent < 0 ? value / exact_powers_of_ten[-d.exponent] : value * exact_powers_of_ten[d.exponent];
        return with_sign(value, d.negative);
    }
    // Beyond, up to 2^53 and a scale within 22: the one double operation on
    // exact operands is rounded once, to the double nearest the decimal,
    // and rounding that to float gives the float nearest the decimal
    // unless it lies on a midpoint between two floats, where the decimal
    // may lie to either side of it (the 29 bits below a float's all
    // zero but the first); those are left to the exact method.  The
    // values lie far from float's subnormals and its overflow.
    if (!d.many && d.digits < exact_double_digits && d.exponent >= -22 && d.exponent <= 22) {
        const double wide = static_cast<double>(d.digits);
        const double near = d.exponent < 0 ? wide / exact_double_powers_of_ten[-d.exponent]
                                           : wide * exact_double_powers_of_ten[d.exponent];
        if ((std::bit_cast<std::uint64_t>(near) & bits_below_float) != midpoint_below_float)
            return with_sign(static_cast<float>(near), d.negative);
    }
    float value = 0;
    if (!d.many && detail::eisel_lemire(d.exponent, d.digits, d.negative, &value))
        return value;
    fast_float::from_chars(d.begin + sign_length(d.begin), d.end, value);
    return d.negative ? -value : value;
}

// [first, last) is "[+-]digits": its value as strtol gives it, LONG_MAX or
// LONG_MIN beyond the range of long.
inline long decimal_to_long(const char* first, const char* last)
{
    const bool negative = *first == '-';
    const char* p = first + sign_length(first);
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

} // namespace exactscan::numbers
