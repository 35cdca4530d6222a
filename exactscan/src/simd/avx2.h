// The AVX2 implementation: white space found 32 bytes at a time by one
// table lookup and one comparison, and its bits counted by POPCNT; the
// short decimals converted four at a time, a token to each 64-bit lane;
// the loops of simd/blocks.h compiled for AVX2 and its bit instructions.
// Only these functions are compiled so, under names of their own, and
// only a processor that has them calls them (simd/implementations.h).
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "bytes/white_space.h"
#include "numbers/short_decimals.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt,lzcnt")
#endif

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

// For each place 0 to 7 of a point in a lane, and 8 for none: the bytes of
// the lane with the point taken out, those before it moved up by one and
// a zero digit below them, as pshufb takes the bytes of a 128-bit half.
struct PointShuffles {
    std::uint64_t of[9];
    constexpr PointShuffles() : of()
    {
        for (int q = 0; q <= 8; ++q) {
            std::uint64_t bytes = 0;
            for (int j = 0; j < 8; ++j) {
                const int from = q == 8 || j > q ? j : j - 1; // j == 0 below a point: -1, a zero
                bytes |= std::uint64_t(from < 0 ? 0x80 : from) << 8 * j;
            }
            of[q] = bytes;
        }
    }
};
inline constexpr PointShuffles point_shuffles;

constexpr int group = 4;

// The first four tokens of the block at p, whose starts and ends are the
// lowest bits of the masks, as word_decimal converts each: after a sign,
// one to eight bytes of digits with at most one point among them (not
// alone), whose digits make at most exact_digits; the end of the fourth,
// with the four values at out.  Anything else: nullptr, and nothing
// stored, as soon as a token is too long.  The eight bytes after each
// sign must be readable.  Each token's bytes are taken as its lane's word,
// moved up so that the last is the lane's top byte, less '0' each; the
// point is taken out by one shuffle; the digits become the value in three
// multiplications by pairs, and the four values floats, divided by their
// powers of ten at once, each rounded as on its own.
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
    const __m256i d =
        _mm256_sllv_epi64(_mm256_sub_epi8(_mm256_setr_epi64x(words[0], words[1], words[2], words[3]), _mm256_set1_epi8('0')),
                          _mm256_setr_epi64x(shifts[0], shifts[1], shifts[2], shifts[3]));
    // Bytes that are not digits, and points ('.' less '0' is 0xFE): all
    // that are not digits must be points, at most one to a lane.
    const unsigned other = ~static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d)));
    const unsigned points = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(d, _mm256_set1_epi8(-2))));
    if (other != points)
        return nullptr;
    long long shuffles[4];
    int fractions[4];
    for (int k = 0; k < 4; ++k) {
        const unsigned lane = (points >> 8 * k) & 0xFF;
        if ((lane & (lane - 1)) != 0 || (lane != 0 && n[k] == 1))
            return nullptr;
        const int q = lane != 0 ? __builtin_ctz(lane) : 8;
        // pshufb takes bytes within a 128-bit half: lanes 1 and 3 are its
        // upper eight.
        shuffles[k] = static_cast<long long>(point_shuffles.of[q] | (k % 2 != 0 ? 0x0808080808080808 : 0));
        fractions[k] = lane != 0 ? 7 - q : 0;
    }
    const __m256i digits =
        _mm256_shuffle_epi8(d, _mm256_setr_epi64x(shuffles[0], shuffles[1], shuffles[2], shuffles[3]));
    // Pairs of digits, then of pairs, then the two halves of a lane: the
    // first digit is the lowest byte, and the most significant.
    const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A));
    const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
    const __m256i values =
        _mm256_add_epi64(_mm256_mul_epu32(fours, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(fours, 32));
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi64(values, _mm256_set1_epi64x(numbers::exact_digits))) != 0)
        return nullptr;
    // The low half of each lane, in order, as floats: exact below 2^24;
    // each divided by its power of ten, 10^0 to 10^7, from one register.
    const __m128i low = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(values, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    const __m128 powers = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(
        _mm256_loadu_ps(numbers::exact_powers_of_ten),
        _mm256_castsi128_si256(_mm_setr_epi32(fractions[0], fractions[1], fractions[2], fractions[3]))));
    const __m128 quotients = _mm_div_ps(_mm_cvtepi32_ps(low), powers);
    const __m128i signs = _mm_setr_epi32(negative[0], negative[1], negative[2], negative[3]);
    _mm_storeu_ps(out, _mm_castsi128_ps(_mm_or_si128(_mm_castps_si128(quotients), signs)));
    return after;
}

#include "simd/blocks.h"

} // namespace exactscan::simd::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
