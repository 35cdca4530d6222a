// The SSE2 implementation of the printer: four values at a time, their
// thousandths rounded and their digits made side by side, where all four
// are below 2^21 in magnitude, as nearly every value in a matrix is; the
// plain printer (print/fixed3.h) for the others, and for the last few.
// SSE2 is on every amd64 processor, the baseline the printer assumes there.
#pragma once

#if defined(__x86_64__)
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "print/fixed3.h"

namespace common::print::sse2 {

// The bits of 2^21: below it, 1000 |v| is below 2^31, the range of the
// conversions between doubles and 32-bit integers.
constexpr int below_2_21 = 0x4A000000;

// The digits of the four groups below 10000 in the 32-bit lanes of g, four
// bytes each in the order they are printed, leading zeros and all ("0042"):
// each group split into two of 100 in its 16-bit halves, and each of those
// into two digits in its bytes, by products that are exact quotients in
// these ranges (x * 5243 >> 19 is x / 100 below 43699, y * 103 >> 10 is
// y / 10 below 179).
inline __m128i digits_of_four(__m128i g)
{
    const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(g, _mm_set1_epi32(5243)), 3);
    const __m128i pairs =
        _mm_or_si128(hundreds, _mm_slli_epi32(_mm_sub_epi16(g, _mm_mullo_epi16(hundreds, _mm_set1_epi32(100))), 16));
    const __m128i tens = _mm_srli_epi16(_mm_mullo_epi16(pairs, _mm_set1_epi16(103)), 10);
    const __m128i digits =
        _mm_or_si128(tens, _mm_slli_epi16(_mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10))), 8));
    return _mm_add_epi8(digits, _mm_set1_epi8('0'));
}

// x / d for the 32-bit lanes of x, as the high half of x * m shifted right
// by s: exact for every x below 2^32 where m * d - 2^(32 + s) is below
// 2^s (the magic numbers of 1000 and 10000 below are).
inline __m128i quotients(__m128i x, std::uint32_t m, int s)
{
    const __m128i magic = _mm_set1_epi32(static_cast<int>(m));
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(x, magic), 32 + s);
    const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(x, 32), magic), 32 + s);
    return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// 1000 |v| rounded to the nearest integer, ties to even, for each half of
// a: the product is exact in a double (31 significant bits at most), and
// so are its truncation and what truncation leaves, whatever rounding the
// caller set.  Two rounded values, in the 32-bit lanes 0 and 1.
inline __m128i thousandths(__m128 a)
{
    const __m128d scaled = _mm_mul_pd(_mm_cvtps_pd(a), _mm_set1_pd(1000.0));
    const __m128i whole = _mm_cvttpd_epi32(scaled);
    const __m128d rest = _mm_sub_pd(scaled, _mm_cvtepi32_pd(whole));
    const __m128d half = _mm_set1_pd(0.5);
    const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(rest, half));
    const __m128i tie = _mm_castpd_si128(_mm_cmpeq_pd(rest, half));
    // Whether whole is odd, in the top bit of each half's lanes; then the
    // masks' low halves, in lanes 0 and 1 as whole's are.
    const __m128i odd = _mm_shuffle_epi32(_mm_slli_epi32(whole, 31), 0x50);
    const __m128i up = _mm_shuffle_epi32(_mm_or_si128(above, _mm_and_si128(tie, odd)), 0x08);
    return _mm_sub_epi32(whole, _mm_srai_epi32(up, 31));
}

// One value's text at q from its parts: the sign, eight digits of its
// integer part, leading zeros and all, and the point, its three decimals
// and the blank; returns the end.  Writes up to 17 bytes.
// Inlined into the wider implementations too, and compiled as they are.
__attribute__((always_inline)) inline char* lane(char* q, int negative, long long integer, long long tail)
{
    // The integer part without its leading zeros but for the last: "0.",
    // never ".".
    std::uint64_t digits = static_cast<std::uint64_t>(integer);
    const int zeros = __builtin_ctzll((digits ^ 0x3030303030303030u) | std::uint64_t(1) << 56) / 8;
    digits >>= 8 * zeros;
    *q = '-';
    q += negative;
    std::memcpy(q, &digits, 8);
    q += 8 - zeros;
    std::memcpy(q, &tail, 8);
    return q + 5;
}

// Four values' texts at q from their signs (bits 0 to 3), the digits of
// their integer parts (values 0 and 1 in `first`, 2 and 3 in `second`) and
// their decimals with the point (a 32-bit lane each); returns the end.
__attribute__((always_inline)) inline char* lanes(char* q, int signs, __m128i first, __m128i second, __m128i decimals)
{
    const __m128i blanks = _mm_set1_epi32(' ');
    const __m128i tails01 = _mm_unpacklo_epi32(decimals, blanks), tails23 = _mm_unpackhi_epi32(decimals, blanks);
    q = lane(q, signs & 1, _mm_cvtsi128_si64(first), _mm_cvtsi128_si64(tails01));
    q = lane(q, signs >> 1 & 1, _mm_cvtsi128_si64(_mm_unpackhi_epi64(first, first)),
             _mm_cvtsi128_si64(_mm_unpackhi_epi64(tails01, tails01)));
    q = lane(q, signs >> 2 & 1, _mm_cvtsi128_si64(second), _mm_cvtsi128_si64(tails23));
    return lane(q, signs >> 3 & 1, _mm_cvtsi128_si64(_mm_unpackhi_epi64(second, second)),
                _mm_cvtsi128_si64(_mm_unpackhi_epi64(tails23, tails23)));
}

// The 4 x `groups` values at v as "%.3f " prints them, at q; returns the
// end.  The groups go side by side, step by step: each is one long chain
// of dependent steps, and several keep a processor busy where one would
// leave it waiting, as long as their registers last (with SSE2's sixteen,
// one group is fastest; print/fixed3_avx2.h takes two of eight).
template <int groups>
inline char* some(char* q, const float* v)
{
    __m128i bits[groups], magnitude[groups];
    int fast = 0xFFFF;
    for (int i = 0; i < groups; ++i) {
        bits[i] = _mm_castps_si128(_mm_loadu_ps(v + 4 * i));
        magnitude[i] = _mm_and_si128(bits[i], _mm_set1_epi32(0x7FFFFFFF));
        fast &= _mm_movemask_epi8(_mm_cmplt_epi32(magnitude[i], _mm_set1_epi32(below_2_21)));
    }
    if (fast != 0xFFFF)
        return print::values(q, v, 4 * groups);
    __m128i rounded[groups], whole[groups], fraction[groups], high[groups], low[groups];
    for (int i = 0; i < groups; ++i) {
        const __m128 a = _mm_castsi128_ps(magnitude[i]);
        rounded[i] = _mm_unpacklo_epi64(thousandths(a), thousandths(_mm_movehl_ps(a, a)));
    }
    // The integer part, below 2^21, as two groups of four digits, and the
    // thousandths as one.
    for (int i = 0; i < groups; ++i) {
        whole[i] = quotients(rounded[i], 0x10624DD3, 6); // / 1000
        const __m128i thousand_times = _mm_sub_epi32(_mm_slli_epi32(whole[i], 10),
                                                     _mm_add_epi32(_mm_slli_epi32(whole[i], 4), _mm_slli_epi32(whole[i], 3)));
        fraction[i] = _mm_sub_epi32(rounded[i], thousand_times);
    }
    for (int i = 0; i < groups; ++i) {
        high[i] = quotients(whole[i], 0xD1B71759, 13); // / 10000
        // high is below 2^15: one 16-bit product for each lane.
        low[i] = _mm_sub_epi32(whole[i], _mm_madd_epi16(high[i], _mm_set1_epi32(10000)));
    }
    // Each value's eight digits, a 64-bit lane each; its thousandths with
    // the point in place of their leading 0.
    __m128i first[groups], second[groups], decimals[groups];
    for (int i = 0; i < groups; ++i)
        first[i] = digits_of_four(_mm_unpacklo_epi32(high[i], low[i]));
    for (int i = 0; i < groups; ++i)
        second[i] = digits_of_four(_mm_unpackhi_epi32(high[i], low[i]));
    for (int i = 0; i < groups; ++i)
        decimals[i] =
            _mm_or_si128(_mm_and_si128(digits_of_four(fraction[i]), _mm_set1_epi32(~0xFF)), _mm_set1_epi32('.'));
    for (int i = 0; i < groups; ++i)
        q = lanes(q, _mm_movemask_ps(_mm_castsi128_ps(bits[i])), first[i], second[i], decimals[i]);
    return q;
}

// Writes each of v[0, count) as "%.3f " prints it at q, within
// count * (longest + 1) bytes, as print::values does; returns the end.
inline char* values(char* q, const float* v, std::size_t count)
{
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4)
        q = some<1>(q, v + k);
    return print::values(q, v + k, count - k);
}

} // namespace common::print::sse2
#endif
