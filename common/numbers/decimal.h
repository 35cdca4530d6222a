// How a plain decimal becomes a number: the values the C library's strtof
// and strtol give for the texts that the grammar calls plain, without a
// call into the C library on the common path.
//
// strtof rounds correctly, so any correctly rounded conversion gives its
// bits.  Up to 2^24 as the digits' value and a scale within ten, that is
// one single-precision operation on exact operands (Clinger's fast path);
// beyond it, Eisel and Lemire's method from fast_float, with fast_float's
// exact big-number comparison where that method cannot decide.  fast_float
// is header-only and calls nothing at run time, so the drivers still link
// with the C library alone.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>
#include <fast_float/fast_float.h>

#include "numbers/grammar.h"

namespace scan {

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

// Appends the run of digits at p, up to eight of them, to *w and returns
// how many there were; the eight bytes at p must be readable.  The first
// byte that is not a digit is found with one subtraction over all eight
// (no borrow or carry reaches it from the digits before it), and the
// digits before it become one number in three multiplications.
inline int eight_digits(const char* p, std::uint64_t* w)
{
    static constexpr std::uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const std::uint64_t t = bytes - 0x3030303030303030;
    const std::uint64_t stop = (t | (t + 0x7676767676767676)) & 0x8080808080808080;
    const int n = stop != 0 ? __builtin_ctzll(stop) >> 3 : 8;
    if (n == 0)
        return 0;
    // The n digits, the first in the lowest byte, moved up past n - 8
    // leading zeros.
    std::uint64_t d = t << (64 - 8 * n);
    d = d * 10 + (d >> 8);
    d = ((d & 0x000000FF000000FF) * 0x000F424000000064 + ((d >> 16) & 0x000000FF000000FF) * 0x0000271000000001) >> 32;
    *w = *w * scale[n] + d;
    return n;
}

// Appends the digits at p to *w and returns the first byte after them,
// looking no further than `limit`.
inline const char* digits(const char* p, const char* limit, std::uint64_t* w)
{
    while (limit - p >= 8) {
        const int n = eight_digits(p, w);
        p += n;
        if (n < 8)
            return p;
    }
    for (; p < limit && static_cast<unsigned char>(*p - '0') < 10; ++p)
        *w = *w * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

// Which of the 16 bytes at p are white space, a bit each: ' ', or '\t' to
// '\r', that is below five from '\t', compared signed after a shift by 128.
inline unsigned white_space(const char* p)
{
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')),
                                       _mm_cmplt_epi8(_mm_sub_epi8(b, _mm_set1_epi8(9 - 128)), _mm_set1_epi8(5 - 128)));
    return static_cast<unsigned>(_mm_movemask_epi8(space));
}

// The exponent after an exponent mark, from q on, looking no further than
// `limit`: "[+-]digits", added to *exponent, and the end of its digits; or,
// without digits, nothing added and `none`.
inline const char* exponent_after(const char* q, const char* limit, const char* none, std::int64_t* exponent)
{
    const bool down = q < limit && *q == '-';
    q += q < limit && (*q == '-' || *q == '+');
    if (!(q < limit && static_cast<unsigned char>(*q - '0') < 10))
        return none;
    std::int64_t e = 0;
    for (; q < limit && static_cast<unsigned char>(*q - '0') < 10; ++q)
        if (e < 1000000000) // far past any float: the value is 0 or infinite by then
            e = e * 10 + (*q - '0');
    *exponent += down ? -e : e;
    return q;
}

// Reads the longest plain decimal at p, which is before `limit`, looking no
// further than `limit`; false when there is none.  It takes an exponent only with its digits,
// and says nothing of the byte that follows.
inline bool parse_plain(const char* p, const char* limit, PlainDecimal* out)
{
    PlainDecimal d;
    d.begin = p;
    // Without a branch: a sign is as likely as not in data.
    const char sign = *p;
    d.negative = sign == '-';
    p += (sign == '-') | (sign == '+');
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

// Beyond this length a number is left to strtof, which counts without
// limit; far beyond any float's digits.
inline constexpr std::ptrdiff_t long_decimal = std::ptrdiff_t(1) << 20;

// A plain decimal at p that white space follows before `end`: all that
// "%f" takes there, so that it can be converted where it stands.
inline bool plain_token(const char* p, const char* end, PlainDecimal* out)
{
    return p < end && parse_plain(p, end, out) && out->end < end && is_space(static_cast<unsigned char>(*out->end)) &&
           out->end - p < long_decimal;
}

// The float nearest to d, as strtof gives it.
inline float to_float(const PlainDecimal& d)
{
    using format = fast_float::binary_format<float>;
    if (!d.many && d.digits <= format::max_mantissa_fast_path() && d.exponent >= -10 && d.exponent <= 10) {
        float value = static_cast<float>(d.digits);
        value = d.exponent < 0 ? value / format::exact_power_of_ten(-d.exponent)
                               : value * format::exact_power_of_ten(d.exponent);
        // The sign is the last bit to set, without a branch.
        return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) | std::uint32_t(d.negative) << 31);
    }
    float value = 0;
    if (!d.many) {
        const fast_float::adjusted_mantissa am = fast_float::compute_float<format>(d.exponent, d.digits);
        if (am.power2 >= 0) { // otherwise too close to a halfway point for this method alone
            fast_float::to_float(d.negative, am, value);
            return value;
        }
    }
    fast_float::from_chars(d.begin + (*d.begin == '-' || *d.begin == '+'), d.end, value);
    return d.negative ? -value : value;
}

// The bits of "inf" and "nan" (strtof's: the quiet NaN of no payload),
// before a sign.
constexpr std::uint32_t infinity_bits = 0x7f800000u, nan_bits = 0x7fc00000u;

// What a conversion stores: Value, in *out; Nothing, when it fails;
// TooLong, for a decimal longer than long_decimal, which strtof reads in
// place.
enum class Stored { Value, Nothing, TooLong };

// The value strtof gives the hex float [p, last), which begins [+-]0x:
// its digits (with a point among them), then a binary exponent, where a
// "p" has digits.  Rounded to nearest, ties to even, below the least
// normal float and past the largest as strtof rounds; digits past the
// sixteenth significant one count only as not all zero.
inline float hex_to_float(const char* p, const char* last)
{
    const std::uint32_t sign = std::uint32_t(*p == '-') << 31;
    p += (*p == '-' || *p == '+') + 2;
    auto digit = [last](const char* at) -> int {
        if (at >= last)
            return -1;
        const unsigned d = static_cast<unsigned char>(*at - '0'), x = static_cast<unsigned char>((*at | 0x20) - 'a');
        return d < 10 ? static_cast<int>(d) : x < 6 ? static_cast<int>(x) + 10 : -1;
    };
    std::uint64_t m = 0;
    std::int64_t exponent = 0; // of m's last bit
    bool sticky = false, point = false;
    for (;; ++p) {
        if (p < last && *p == '.' && !point) {
            point = true;
            continue;
        }
        const int d = digit(p);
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

// What "%f" stores for the bytes [first, first + g.taken()) of a
// conversion whose grammar g is done.
inline Stored float_of(const NumberGrammar& g, const char* first, float* out)
{
    switch (g.outcome()) {
    case Outcome::Infinity:
    case Outcome::NotANumber:
        *out = std::bit_cast<float>((g.outcome() == Outcome::NotANumber ? nan_bits : infinity_bits) |
                                    std::uint32_t(*first == '-') << 31);
        return Stored::Value;
    case Outcome::Fails:
        return Stored::Nothing;
    case Outcome::Plain:
    case Outcome::ByStrtof:
        break;
    }
    const char* const last = first + g.taken();
    if (!g.hex()) {
        // A decimal: strtof reads the longest plain decimal that begins it.
        PlainDecimal d;
        if (last - first >= long_decimal)
            return Stored::TooLong;
        if (!parse_plain(first, last, &d))
            return Stored::Nothing;
        *out = to_float(d);
        return Stored::Value;
    }
    *out = hex_to_float(first, last);
    return Stored::Value;
}

// A token at p, before `end`, that is not a plain decimal: when "%f"
// takes it whole (white space follows what it consumes, before `end`),
// its end, and what it stores in *out (+0.0 when it stores nothing, if
// `zero_unstored`, or else nothing); otherwise nullptr.  By the grammar.
[[gnu::noinline]] inline const char* convert_by_grammar(const char* p, const char* end, float* out,
                                                        bool zero_unstored)
{
    NumberGrammar g(Conversion::Float);
    g.feed(p, end);
    const char* const last = p + g.taken();
    if (!g.done() || last == p || last >= end || !is_space(static_cast<unsigned char>(*last)))
        return nullptr;
    float value = 0.0f;
    switch (float_of(g, p, &value)) {
    case Stored::Value:
        *out = value;
        break;
    case Stored::Nothing:
        if (zero_unstored)
            *out = 0.0f;
        break;
    case Stored::TooLong:
        return nullptr;
    }
    return last;
}

// As convert_by_grammar; the spellings of missing and unbounded values in
// data, and a sign alone, come to what the grammar makes of them, without
// it.
inline const char* convert_other(const char* p, const char* end, float* out, bool zero_unstored)
{
    const std::uint32_t negative = *p == '-';
    const char* const q = p + (negative | (*p == '+'));
    if (end - q > 3 && is_space(static_cast<unsigned char>(q[3]))) {
        std::uint32_t letters;
        std::memcpy(&letters, q, sizeof letters);
        letters = (letters | 0x202020) & 0xFFFFFF; // 'N' | 0x20 is 'n', and only 'N' and 'n' are
        const bool nan = letters == ('n' | 'a' << 8 | 'n' << 16);
        if (nan || letters == ('i' | 'n' << 8 | 'f' << 16)) {
            *out = std::bit_cast<float>((nan ? nan_bits : infinity_bits) | negative << 31);
            return q + 3;
        }
    }
    if (q != p && q < end && is_space(static_cast<unsigned char>(*q))) {
        if (zero_unstored)
            *out = 0.0f;
        return q;
    }
    return convert_by_grammar(p, end, out, zero_unstored);
}

// Where a run of conversions by convert_tokens ended: how many it made,
// the end of the last one, and, when it made fewer than asked, where the
// token not taken begins (at least starts_before when none begins before
// it).
struct Converted {
    std::size_t count;
    const char* end;
    const char* next;
};

// The plain decimal [p, p + length), when it has at most seven digits
// before a point and at most seven after it, into *out; false for any
// other token.  The 18 bytes from p must be readable.  Its digits are taken
// as parse_plain takes them, eight bytes at a time, and without a look at
// the byte after them, whose place is known.
inline bool short_decimal(const char* p, std::size_t length, float* out)
{
    static constexpr std::uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const char* q = p + ((*p == '-') | (*p == '+'));
    std::uint64_t w = 0;
    const int whole = eight_digits(q, &w);
    q += whole;
    int fraction = 0;
    if (*q == '.') {
        std::uint64_t f = 0;
        fraction = eight_digits(q + 1, &f);
        w = w * scale[fraction] + f;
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

// Converts, where they stand, the numbers from p on into out[0], out[1],
// ... up to `count`, as long as each begins before `starts_before` and
// white space follows it before `end`: what "%f" takes whole.  An element
// whose conversion stores nothing is left as it is, or set to +0.0 when
// `zero_unstored`.  The one reader and its threads both convert by it.
//
// Where 64 bytes and more lie ahead, their token bounds are found first,
// 16 bytes at a time, so that the short decimals among them are converted
// one beside the other rather than each after finding where the last one
// ended; anything else, one token at a time.  p stands at a token's first
// byte or after white space or a token, all along.  Not inlined: called
// once a row, its loop is compiled on its own, as fast as where it was
// written out.
[[gnu::noinline]] inline Converted convert_tokens(const char* p, const char* starts_before, const char* end,
                                                  float* out, std::size_t count, bool zero_unstored = false)
{
    constexpr std::ptrdiff_t block = 64, readable = block + 24;
    std::size_t k = 0;
    const char* last = p;  // the end of the last number converted
    const char* first = p; // where the next one begins
    while (k < count) {
        if (starts_before - p >= block && end - p >= readable) {
            const std::uint64_t blank = std::uint64_t(white_space(p)) | std::uint64_t(white_space(p + 16)) << 16 |
                                        std::uint64_t(white_space(p + 32)) << 32 |
                                        std::uint64_t(white_space(p + 48)) << 48;
            std::uint64_t starts = ~blank & ~(~blank << 1), ends = blank & (~blank << 1);
            bool taken = true;
            for (; starts != 0 && ends != 0 && k < count; starts &= starts - 1, ends &= ends - 1) {
                const int s = __builtin_ctzll(starts), e = __builtin_ctzll(ends);
                if (!short_decimal(p + s, static_cast<std::size_t>(e - s), out + k)) {
                    taken = false;
                    break;
                }
                last = p + e;
                ++k;
            }
            // The rest of the block from its next token on, or all of it
            // when white space ends it; a token longer than the block, one
            // at a time.
            const char* const from = p;
            p = starts != 0 ? p + __builtin_ctzll(starts) : p + block;
            first = p;
            if ((taken && p != from) || k == count)
                continue;
        }
        first = p;
        while (first < starts_before && is_space(static_cast<unsigned char>(*first)))
            ++first;
        if (first >= starts_before)
            break;
        PlainDecimal d;
        if (plain_token(first, end, &d)) {
            out[k] = to_float(d);
            p = last = d.end;
        } else if (const char* after = convert_other(first, end, out + k, zero_unstored)) {
            p = last = after;
        } else {
            break;
        }
        ++k;
    }
    return {k, last, first};
}

// [first, last) is a plain decimal; *last may be overwritten for a moment
// and is restored.
// strtof over [first, last), whose byte at `last` is overwritten for a
// moment and restored; true, with the value in *out, when it read any of it.
inline bool strtof_in_place(char* first, char* last, float* out)
{
    const char saved = *last;
    *last = '\0';
    char* stop;
    const float value = std::strtof(first, &stop);
    *last = saved;
    if (stop == first)
        return false;
    *out = value;
    return true;
}

inline float decimal_to_float(char* first, char* last)
{
    PlainDecimal d;
    if (last - first < long_decimal && parse_plain(first, last, &d) && d.end == last)
        return to_float(d);
    float value = 0;
    strtof_in_place(first, last, &value);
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
