// The AVX2 implementation of the printer: the SSE2 implementation's steps
// (print/fixed3_sse2.h) eight values at a time, 32 side by side, compiled
// for AVX2 under names of their own, which only a processor that has it
// calls (print/implementations.h).
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "print/fixed3.h"
#include "print/fixed3_sse2.h"

#include "system/avx2_begin.h"

namespace common::print::avx2 {

inline __m256i digits_of_eight(__m256i g)
{
    const __m256i hundreds = _mm256_srli_epi16(_mm256_mulhi_epu16(g, _mm256_set1_epi32(5243)), 3);
    const __m256i pairs = _mm256_or_si256(
        hundreds, _mm256_slli_epi32(_mm256_sub_epi16(g, _mm256_mullo_epi16(hundreds, _mm256_set1_epi32(100))), 16));
    const __m256i tens = _mm256_srli_epi16(_mm256_mullo_epi16(pairs, _mm256_set1_epi16(103)), 10);
    const __m256i digits = _mm256_or_si256(
        tens, _mm256_slli_epi16(_mm256_sub_epi16(pairs, _mm256_mullo_epi16(tens, _mm256_set1_epi16(10))), 8));
    return _mm256_add_epi8(digits, _mm256_set1_epi8('0'));
}

inline __m256i quotients(__m256i x, std::uint32_t m, int s)
{
    const __m256i magic = _mm256_set1_epi32(static_cast<int>(m));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), 32 + s);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), 32 + s);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

// 1000 |v| rounded, ties to even, for the four values of a, exactly as
// sse2::thousandths has it.
inline __m128i thousandths(__m128 a)
{
    const __m256d scaled = _mm256_mul_pd(_mm256_cvtps_pd(a), _mm256_set1_pd(1000.0));
    const __m128i whole = _mm256_cvttpd_epi32(scaled);
    const __m256d rest = _mm256_sub_pd(scaled, _mm256_cvtepi32_pd(whole));
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256i above = _mm256_castpd_si256(_mm256_cmp_pd(rest, half, _CMP_GT_OQ));
    const __m256i tie = _mm256_castpd_si256(_mm256_cmp_pd(rest, half, _CMP_EQ_OQ));
    const __m256i odd = _mm256_cvtepi32_epi64(_mm_slli_epi32(whole, 31));
    const __m256i up = _mm256_or_si256(above, _mm256_and_si256(tie, odd));
    // The masks' low halves, in the lanes of whole.
    const __m128i narrow =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(up, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    return _mm_sub_epi32(whole, _mm_srai_epi32(narrow, 31));
}

// How many values go side by side: four groups of eight, step by step.
// Each group is one long chain of dependent steps, and the processor
// finds the work of the next only so far ahead: here one group took 3.0
// ns a value, two 2.9 and four 2.25 without the texts' stores, and 4.7,
// 3.9 with them.
constexpr int values_at_once = 32;

// The values_at_once values at v as "%.3f " prints them, at q; returns the
// end.
inline char* some(char* q, const float* v)
{
    constexpr int groups = values_at_once / 8;
    __m256i bits[groups], magnitude[groups];
    int fast = -1;
    for (int i = 0; i < groups; ++i) {
        bits[i] = _mm256_castps_si256(_mm256_loadu_ps(v + 8 * i));
        magnitude[i] = _mm256_and_si256(bits[i], _mm256_set1_epi32(0x7FFFFFFF));
        fast &= _mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_set1_epi32(sse2::below_2_21), magnitude[i]));
    }
    if (fast != -1)
        return sse2::values(q, v, values_at_once);
    __m256i rounded[groups], whole[groups], fraction[groups], high[groups], low[groups];
    for (int i = 0; i < groups; ++i) {
        const __m256 a = _mm256_castsi256_ps(magnitude[i]);
        rounded[i] = _mm256_set_m128i(thousandths(_mm256_extractf128_ps(a, 1)), thousandths(_mm256_castps256_ps128(a)));
    }
    for (int i = 0; i < groups; ++i) {
        whole[i] = quotients(rounded[i], 0x10624DD3, 6); // / 1000
        const __m256i thousand_times = _mm256_sub_epi32(
            _mm256_slli_epi32(whole[i], 10), _mm256_add_epi32(_mm256_slli_epi32(whole[i], 4), _mm256_slli_epi32(whole[i], 3)));
        fraction[i] = _mm256_sub_epi32(rounded[i], thousand_times);
    }
    for (int i = 0; i < groups; ++i) {
        high[i] = quotients(whole[i], 0xD1B71759, 13); // / 10000
        low[i] = _mm256_sub_epi32(whole[i], _mm256_madd_epi16(high[i], _mm256_set1_epi32(10000)));
    }
    // Values 0, 1, 4 and 5 of a group in first, 2, 3, 6 and 7 in second,
    // as the unpacking goes within each 128-bit half.
    __m256i first[groups], second[groups], decimals[groups];
    for (int i = 0; i < groups; ++i)
        first[i] = digits_of_eight(_mm256_unpacklo_epi32(high[i], low[i]));
    for (int i = 0; i < groups; ++i)
        second[i] = digits_of_eight(_mm256_unpackhi_epi32(high[i], low[i]));
    for (int i = 0; i < groups; ++i)
        decimals[i] = _mm256_or_si256(_mm256_and_si256(digits_of_eight(fraction[i]), _mm256_set1_epi32(~0xFF)),
                                      _mm256_set1_epi32('.'));
    for (int i = 0; i < groups; ++i) {
        const int signs = _mm256_movemask_ps(_mm256_castsi256_ps(bits[i]));
        q = sse2::lanes(q, signs & 15, _mm256_castsi256_si128(first[i]), _mm256_castsi256_si128(second[i]),
                        _mm256_castsi256_si128(decimals[i]));
        q = sse2::lanes(q, signs >> 4, _mm256_extracti128_si256(first[i], 1), _mm256_extracti128_si256(second[i], 1),
                        _mm256_extracti128_si256(decimals[i], 1));
    }
    return q;
}

// Writes each of v[0, count) as "%.3f " prints it at q, within
// count * (longest + 1) bytes, as print::values does; returns the end.
inline char* values(char* q, const float* v, std::size_t count)
{
    std::size_t k = 0;
    for (; k + values_at_once <= count; k += values_at_once)
        q = some(q, v + k);
    return sse2::values(q, v + k, count - k);
}

} // namespace common::print::avx2

#include "system/avx2_end.h"
#endif
