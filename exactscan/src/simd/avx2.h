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

// Two words of the text, at a and at b, as one register's two lanes.
inline __m128i two_words(const char* a, const char* b)
{
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                                         reinterpret_cast<const double*>(b)));
}

// The power of ten that a lane's digits are divided by, by how many of its
// bytes lie at and below its point, of eight (none where it has none):
// the lanes' counts index it as they stand, as only their three lowest
// bits choose an element.
alignas(32) inline constexpr float divisors_by_bytes_at_and_below[8] = {1e0f, 1e7f, 1e6f, 1e5f, 1e4f, 1e3f, 1e2f, 1e1f};

// The first four tokens of the block at p, whose starts and ends are the
// lowest bits of the masks, as word_decimal converts each: after a sign,
// one to eight bytes of digits with at most one point among them (not
// alone), whose digits make at most exact_digits; the end of the fourth,
// with the four values at out.  Anything else: nullptr, and nothing
// stored.  The nine bytes from each token's start must be readable.
//
// Only the tokens' places and lengths are found one at a time, from the
// masks; every other step takes the four at once, as their per-token
// steps had been most of the time (%.6g 25 % faster without them).  Each
// lane holds the word at its token's start and the word after, the second
// kept where the first byte is a sign, less '0' each and moved up so that
// the last byte is the lane's top one.  The point is found as a word's
// lowest bits: the bytes at and below it take the byte below them, by one
// blend, and their count chooses the power of ten.  The digits become the
// value in three multiplications by pairs, and the four values floats,
// divided by their powers at once (where any has a point), each rounded
// as on its own.  Whatever a lane breaks is gathered into one mask and
// tested once.
inline const char* convert_group(const char* p, std::uint64_t starts, std::uint64_t ends, float* out)
{
    const char* t[4];
    long long length[4];
    const char* after = p;
    for (int k = 0; k < 4; ++k, starts &= starts - 1, ends &= ends - 1) {
        const long long first = __builtin_ctzll(starts), last = __builtin_ctzll(ends);
        t[k] = p + first;
        length[k] = last - first;
        after = p + last;
    }
    const __m256i at = _mm256_set_m128i(two_words(t[2], t[3]), two_words(t[0], t[1]));
    const __m256i past = _mm256_set_m128i(two_words(t[2] + 1, t[3] + 1), two_words(t[0] + 1, t[1] + 1));
    const __m256i first = _mm256_and_si256(at, _mm256_set1_epi64x(0xFF));
    const __m256i minus = _mm256_cmpeq_epi64(first, _mm256_set1_epi64x('-'));
    const __m256i sign = _mm256_or_si256(minus, _mm256_cmpeq_epi64(first, _mm256_set1_epi64x('+')));
    // n, the bytes after the sign: 1 to 8, or the lane is broken.
    const __m256i n = _mm256_add_epi64(_mm256_setr_epi64x(length[0], length[1], length[2], length[3]), sign);
    __m256i broken = _mm256_andnot_si256(_mm256_set1_epi64x(7), _mm256_sub_epi64(n, _mm256_set1_epi64x(1)));
    const __m256i d = _mm256_sllv_epi64(_mm256_sub_epi8(_mm256_blendv_epi8(at, past, sign), _mm256_set1_epi8('0')),
                                        _mm256_slli_epi64(_mm256_sub_epi64(_mm256_set1_epi64x(8), n), 3));
    // Every byte a digit (the zeros moved in are) or a point ('.' less '0'
    // is 0xFE).
    const __m256i point = _mm256_cmpeq_epi8(d, _mm256_set1_epi8(-2));
    const __m256i fine = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d), point);
    // The bytes at and below the lowest point, none without one; a point
    // above them is a second one, and a point that is all of a token is
    // no number.
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi64x(1);
    const __m256i no_point = _mm256_cmpeq_epi64(point, zero);
    const __m256i lowest = _mm256_andnot_si256(_mm256_sub_epi64(point, one), point);
    const __m256i below = _mm256_andnot_si256(no_point, _mm256_sub_epi64(_mm256_slli_epi64(lowest, 8), one));
    broken = _mm256_or_si256(broken, _mm256_andnot_si256(below, point));
    broken = _mm256_or_si256(broken, _mm256_andnot_si256(no_point, _mm256_cmpeq_epi64(n, one)));
    const __m256i digits = _mm256_blendv_epi8(d, _mm256_slli_epi64(d, 8), below);
    // Pairs of digits, then of pairs, then the two halves of a lane: the
    // first digit is the lowest byte, and the most significant.
    const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A));
    const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
    const __m256i values =
        _mm256_add_epi64(_mm256_mul_epu32(fours, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(fours, 32));
    broken = _mm256_or_si256(broken, _mm256_cmpgt_epi64(values, _mm256_set1_epi64x(numbers::exact_digits)));
    if (!_mm256_testc_si256(_mm256_andnot_si256(broken, fine), _mm256_set1_epi8(-1)))
        return nullptr;
    // The low half of each lane, in order, as floats: exact below 2^24;
    // each divided by its power of ten from one register, unless no token
    // of the group has a point (integers, mostly), where each value is its
    // quotient; then the signs.
    const __m256i in_order = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    __m128 quotients = _mm_cvtepi32_ps(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(values, in_order)));
    if (!_mm256_testz_si256(point, point)) {
        const __m256i at_and_below = _mm256_sad_epu8(_mm256_and_si256(below, _mm256_set1_epi8(1)), zero);
        const __m256 divisors = _mm256_permutevar8x32_ps(_mm256_load_ps(divisors_by_bytes_at_and_below), at_and_below);
        quotients = _mm_div_ps(quotients, _mm256_castps256_ps128(_mm256_permutevar8x32_ps(divisors, in_order)));
    }
    const __m128i signs = _mm_and_si128(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(minus, in_order)),
                                        _mm_set1_epi32(INT32_MIN));
    _mm_storeu_ps(out, _mm_castsi128_ps(_mm_or_si128(_mm_castps_si128(quotients), signs)));
    return after;
}

#include "simd/blocks.h"

} // namespace exactscan::simd::avx2

#include "system/avx2_end.h"

#endif
