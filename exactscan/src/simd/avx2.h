// The AVX2 implementation: white space found 32 bytes at a time by one
// table lookup and one comparison, and its bits counted by POPCNT; the
// short decimals converted four at a time, a token to each 64-bit lane,
// their points found and taken out in the lanes; the loops of
// simd/blocks.h compiled for AVX2 and its bit instructions.
// Only these functions are compiled so, under names of their own, and
// only a processor that has them calls them (simd/implementations.h).
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "bytes/white_space.h"
#include "numbers/short_decimals.h"

#include "system/avx2_begin.h"

namespace exactscan::simd::avx2 {

// Which of the 32 bytes at p are white space: a byte is when the entry of
// the table at its low four bits is the byte itself.  ' ' is entry 0, '\t'
// to '\r' entries 9 to 13, and every other entry 0, which no byte of that
// low half is but 0 itself at entry 0, where ' ' stands; a byte of 128 or
// more looks up 0, which it is not.
inline unsigned white_space_32(const char* p)
{
    const __m256i table = _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0, //
                                           ' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, b), b)));
}

inline std::uint64_t white_space_64(const char* p)
{
    return std::uint64_t(white_space_32(p)) | std::uint64_t(white_space_32(p + 32)) << 32;
}

inline unsigned bits_set_64(std::uint64_t x)
{
    return static_cast<unsigned>(_mm_popcnt_u64(x));
}

constexpr int group = 4;

// The first four tokens of the block at p, whose starts and ends are the
// lowest bits of the masks, as word_decimal converts each: after a sign,
// one to eight bytes of digits with at most one point among them (not
// alone), whose digits make at most exact_digits; the end of the fourth,
// with the four values at out.  Anything else: nullptr, and nothing
// stored, as soon as a token is too long.  The eight bytes after each
// sign must be readable.  Each token's bytes are taken as its lane's word,
// moved up so that the last is the lane's top byte, less '0' each; the
// point is taken out by one shuffle, made in the lanes themselves from
// where their points are, as are the counts of the digits after them (a
// loop over the lanes and a table had cost %.6g 28 %); the digits become
// the value in three multiplications by pairs, and the four values
// floats, divided by their powers of ten at once (where any has a point),
// each rounded as on its own.
inline const char* convert_group(const char* p, std::uint64_t starts, std::uint64_t ends, float* out)
{
    // Each lane's word and shift, and its sign, in registers: stored to
    // memory and loaded as a vector, they would wait for the stores.
    long long words[4], shifts[4];
    int negative[4];
    std::size_t n[4];
    const char* after = p;
    for (int k = 0; k < 4; ++k, starts &= starts - 1, ends &= ends - 1) {
        const char* const t = p + __builtin_ctzll(starts);
        after = p + __builtin_ctzll(ends);
        const int sign = numbers::sign_length(t);
        n[k] = static_cast<std::size_t>(after - t - sign);
        if (n[k] - 1 >= 8) // none, or more than a word
            return nullptr;
        std::memcpy(&words[k], t + sign, sizeof words[k]);
        shifts[k] = static_cast<long long>(64 - 8 * n[k]);
        negative[k] = static_cast<int>(std::uint32_t(*t == '-') << 31);
    }
    const __m256i shift = _mm256_setr_epi64x(shifts[0], shifts[1], shifts[2], shifts[3]);
    const __m256i d =
        _mm256_sllv_epi64(_mm256_sub_epi8(_mm256_setr_epi64x(words[0], words[1], words[2], words[3]), _mm256_set1_epi8('0')),
                          shift);
    // Bytes that are not digits, and points ('.' less '0' is 0xFE): all
    // that are not digits must be points, at most one to a lane, and not
    // a token of its own.
    const __m256i point = _mm256_cmpeq_epi8(d, _mm256_set1_epi8(-2));
    const unsigned other = ~static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d)));
    if (other != static_cast<unsigned>(_mm256_movemask_epi8(point)))
        return nullptr;
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi8(1);
    const __m256i points = _mm256_sad_epu8(_mm256_and_si256(point, one), zero); // in each lane
    const __m256i lone =
        _mm256_and_si256(_mm256_cmpeq_epi64(shift, _mm256_set1_epi64x(56)), _mm256_cmpgt_epi64(points, zero));
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpgt_epi64(points, _mm256_set1_epi64x(1)), lone)) != 0)
        return nullptr;
    // The bytes at and below a lane's point (all of them, a byte each, by
    // or-ing the point down), which take the byte below them: the point
    // taken out, the digits before it moved up by one, and a zero digit at
    // the bottom (a shuffle index with its top bit set).
    const __m256i s1 = _mm256_or_si256(point, _mm256_srli_epi64(point, 8));
    const __m256i s2 = _mm256_or_si256(s1, _mm256_srli_epi64(s1, 16));
    const __m256i below = _mm256_or_si256(s2, _mm256_srli_epi64(s2, 32));
    const __m256i in_half = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, //
                                             0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i shuffle = _mm256_or_si256(_mm256_add_epi8(in_half, below),
                                            _mm256_and_si256(below, _mm256_set1_epi64x(0x80)));
    const __m256i digits = _mm256_shuffle_epi8(d, shuffle);
    // The digits after the point: the bytes above it, 8 less those at and
    // below it where there is one.
    const __m256i at_and_below = _mm256_sad_epu8(_mm256_and_si256(below, one), zero);
    const __m256i fractions = _mm256_andnot_si256(_mm256_cmpeq_epi64(at_and_below, zero),
                                                  _mm256_sub_epi64(_mm256_set1_epi64x(8), at_and_below));
    // Pairs of digits, then of pairs, then the two halves of a lane: the
    // first digit is the lowest byte, and the most significant.
    const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A));
    const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
    const __m256i values =
        _mm256_add_epi64(_mm256_mul_epu32(fours, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(fours, 32));
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi64(values, _mm256_set1_epi64x(numbers::exact_digits))) != 0)
        return nullptr;
    // The low half of each lane, in order, as floats: exact below 2^24;
    // each divided by its power of ten, 10^0 to 10^7, from one register,
    // unless no token of the group has a point (integers, mostly), where
    // every power is 1 and each value is its quotient.
    const __m128i low = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(values, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    const __m128 powers = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(
        _mm256_permutevar8x32_ps(_mm256_loadu_ps(numbers::exact_powers_of_ten), fractions),
        _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    __m128 quotients = _mm_cvtepi32_ps(low);
    if (other != 0)
        quotients = _mm_div_ps(quotients, powers);
    const __m128i signs = _mm_setr_epi32(negative[0], negative[1], negative[2], negative[3]);
    _mm_storeu_ps(out, _mm_castsi128_ps(_mm_or_si128(_mm_castps_si128(quotients), signs)));
    return after;
}

#include "simd/blocks.h"

} // namespace exactscan::simd::avx2

#include "system/avx2_end.h"

#endif
