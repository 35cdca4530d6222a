// The short decimals that make up most data, converted without the
// grammar: a plain decimal of a word or less (the short integers and the
// "%.6g" of data) and one of up to seven digits either side of a point.
// Each implementation's block converter calls them token by token
// (simd/blocks.h), and the one reader's path does through it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numbers/decimal.h"

namespace exactscan::numbers {

// Where a run of conversions ended: how many it made, and of those how
// many stored nothing (a lone sign, say); the end of the last one (or
// where the run began, when it made none); and where it stopped, when it
// made fewer than asked: the first byte of the token it left, or white
// space (at least starts_before when no token begins before it).
struct Run {
    std::size_t count;
    const char* end;
    const char* next;
    std::size_t unstored = 0;
};

// An implementation's converter of the short decimals of 64-byte blocks
// (simd/blocks.h's convert_blocks).
using ConvertBlocks = Run (*)(const char* p, const char* starts_before, const char* end, float* out,
                              std::size_t count);

// The plain decimal [p, p + length), when it has at most seven digits
// before a point and at most seven after it: true, with its value in *out;
// false for any other token, which the grammar decides.  The 18 bytes
// from p must be readable.  Its digits are taken as parse_plain takes
// them, eight bytes at a time, and without a look at the byte after them,
// whose place is known.
[[gnu::noinline]] inline bool short_decimal(const char* p, std::size_t length, float* out)
{
    const char* q = p + sign_length(p);
    std::uint64_t w = 0;
    const int whole = eight_digits(q, &w);
    q += whole;
    int fraction = 0;
    if (*q == '.') {
        std::uint64_t f = 0;
        fraction = eight_digits(q + 1, &f);
        w = w * powers_of_ten[fraction] + f;
        q += 1 + fraction;
    }
    if (whole == 8 || fraction == 8 || whole + fraction == 0 || q != p + length)
        return false;
    PlainDecimal d;
    d.digits = w;
    d.exponent = -fraction;
    d.negative = *p == '-';
    d.begin = p;
    d.end = q;
    *out = to_float(d);
    return true;
}

// The plain decimal [p, p + length) when, after its sign, it is at most
// eight bytes of digits with at most one point among them, and its digits
// make at most exact_digits: true, with its value in *out (Clinger's fast
// path, as to_float takes it); false for any other token, which
// short_decimal or the grammar decides.  The eight bytes after the sign
// must be readable.  They are taken as one word, with no branch on how
// many digits there are; a point is closed up by two shifts first: the
// short integers and the "%.6g" of data.
inline bool word_decimal(const char* p, std::size_t length, float* out)
{
    // The sign bit as a word of its own from the start: kept as a flag, it
    // is spilled as a byte and reloaded as a word, which the processor
    // cannot forward from its store.
    const std::uint32_t negative = std::uint32_t(*p == '-') << 31;
    const int sign = sign_length(p);
    const std::size_t n = length - static_cast<std::size_t>(sign);
    if (n - 1 >= 8) // none, or more than a word
        return false;
    std::uint64_t word;
    std::memcpy(&word, p + sign, sizeof word);
    std::uint64_t d = moved_up(word, n);
    std::size_t fraction = 0;
    if (const std::uint64_t other = not_digits(d); other != 0) {
        // The first byte that is not a digit must be the one point.
        const std::size_t point = (static_cast<std::size_t>(__builtin_ctzll(other)) >> 3) - (8 - n);
        if (p[sign + static_cast<std::ptrdiff_t>(point)] != '.' || n == 1)
            return false;
        const std::uint64_t before = (std::uint64_t(1) << 8 * point) - 1;
        d = moved_up((word & before) | (word >> 8 * point >> 8 << 8 * point), n - 1);
        if (not_digits(d) != 0)
            return false;
        fraction = n - 1 - point;
    }
    d = word_value(d);
    if (d > exact_digits)
        return false;
    float value = static_cast<float>(d);
    if (fraction != 0)
        value /= exact_powers_of_ten[fraction];
    *out = std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) | negative);
    return true;
}

} // namespace exactscan::numbers
