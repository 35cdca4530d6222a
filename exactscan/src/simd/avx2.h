// The AVX2 implementation: white space found 32 bytes at a time by one
// table lookup and one comparison, and its bits counted by POPCNT, with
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

#include "simd/blocks.h"

} // namespace exactscan::simd::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
