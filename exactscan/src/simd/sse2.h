// The baseline implementation: the masks of 16 bytes that SSE2 gives, on
// every amd64 processor, four to a block (bytes/white_space.h; their plain
// twins where the library is built for a processor without SSE2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/white_space.h"
#include "numbers/short_decimals.h"

namespace exactscan::simd::sse2 {

inline std::uint64_t white_space_64(const char* p)
{
    return bytes::white_space_64(p);
}

inline unsigned bits_set_64(std::uint64_t x)
{
    return bytes::bits_set_64(x);
}

// One token at a time: SSE2 has no shuffle by bytes to take the point out
// of several decimals at once.
constexpr int group = 1;

inline const char* convert_group(const char*, std::uint64_t, std::uint64_t, float*)
{
    return nullptr;
}

#include "simd/blocks.h"

} // namespace exactscan::simd::sse2
