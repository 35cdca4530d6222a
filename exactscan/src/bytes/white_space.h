// White space as a conversion skips it, and the token bounds it gives:
// each 16 bytes at a time with SSE2, beside a plain twin that takes a byte
// at a time and that the tests hold equal to it.  A token is a run of
// bytes that are not white space.  Where the processor the library is
// built for has no SSE2 (32-bit ARM, say), the plain twin is what it runs.
// The implementations (simd/) count and convert 64 bytes at a time over
// these masks or wider ones of their own.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>

namespace exactscan::bytes {

// isspace in the C locale, which the programs never leave: ' ', or '\t'
// to '\r'.
inline bool is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline unsigned white_space_scalar(const char* p)
{
    unsigned mask = 0;
    for (int k = 0; k < 16; ++k)
        mask |= unsigned(is_space(static_cast<unsigned char>(p[k]))) << k;
    return mask;
}

// Which of the 16 bytes at p are white space, a bit each, the first byte
// in the lowest bit: '\t' to '\r' are those below five from '\t',
// compared signed after a shift by 128.
inline unsigned white_space(const char* p)
{
#if defined(__SSE2__)
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')),
                                       _mm_cmplt_epi8(_mm_sub_epi8(b, _mm_set1_epi8(9 - 128)), _mm_set1_epi8(5 - 128)));
    return static_cast<unsigned>(_mm_movemask_epi8(space));
#else
    return white_space_scalar(p);
#endif
}

// Which of the 64 bytes at p are white space, as white_space gives them.
inline std::uint64_t white_space_64(const char* p)
{
    return std::uint64_t(white_space(p)) | std::uint64_t(white_space(p + 16)) << 16 |
           std::uint64_t(white_space(p + 32)) << 32 | std::uint64_t(white_space(p + 48)) << 48;
}

// The bits set in a 16-bit mask: the processor's POPCNT where the build
// may use it (the benchmarks' floor), else by halves, without a call into
// the compiler's runtime, as POPCNT is not on every x86-64.
inline unsigned bits_set(unsigned x)
{
#ifdef __POPCNT__
    return static_cast<unsigned>(__builtin_popcount(x & 0xFFFF));
#else
    x = x - ((x >> 1) & 0x5555);
    x = (x & 0x3333) + ((x >> 2) & 0x3333);
    x = (x + (x >> 4)) & 0x0F0F;
    return (x + (x >> 8)) & 0x1F;
#endif
}

// The bits set in a 64-bit mask, as bits_set counts them.
inline unsigned bits_set_64(std::uint64_t x)
{
#ifdef __POPCNT__
    return static_cast<unsigned>(__builtin_popcountll(x));
#else
    x = x - ((x >> 1) & 0x5555555555555555);
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
#endif
}

// Where tokens begin or end: token starts, bytes that are not white space
// after one that is; or token ends, white space after a byte that is not.
enum class Edge { Start, End };

// The edges of `kind` in p[0, n); *before says whether the byte before p
// is white space, and is left saying it of p's last byte.
inline std::size_t count_edges_scalar(const char* p, std::size_t n, unsigned* before, Edge kind)
{
    std::size_t edges = 0;
    const unsigned wanted = kind == Edge::End;
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned blank = is_space(static_cast<unsigned char>(p[k]));
        edges += blank != *before && blank == wanted;
        *before = blank;
    }
    return edges;
}

// An implementation's count of the edges of a kind (simd/blocks.h's
// count_edges).
using CountEdges = std::size_t (*)(const char* p, std::size_t n, unsigned* before, Edge kind);

// The edges of `kind` in p[0, n), as count_edges_scalar counts them, 16
// bytes at a time and then a byte: what is left of a stretch after the
// 64-byte steps of an implementation's count (simd/blocks.h).
inline std::size_t count_edges_16(const char* p, std::size_t n, unsigned* before, Edge kind)
{
    std::size_t edges = 0, k = 0;
    const unsigned flip = kind == Edge::End ? 0xFFFF : 0;
    for (; k + 16 <= n; k += 16) {
        const unsigned blank = white_space(p + k);
        edges += bits_set((blank ^ (blank << 1 | *before)) & ~(blank ^ flip) & 0xFFFF);
        *before = blank >> 15;
    }
    return edges + count_edges_scalar(p + k, n - k, before, kind);
}

} // namespace exactscan::bytes
