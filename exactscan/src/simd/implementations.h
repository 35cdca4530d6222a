// The implementations of what the reader does over bytes a block at a
// time, and the one it uses: the widest that this processor runs, chosen
// once, at the first conversion or count, by what the processor reports
// (system/processor.h), or the one EXACTSCAN_IMPLEMENTATION names.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "simd/avx2.h"
#include "simd/sse2.h"
#include "system/processor.h"

namespace exactscan::simd {

using common::system::Needs;
using common::system::processor_runs;

struct Implementation {
    const char* name;
    Needs needs;
    // Which of the 64 bytes at p are white space, a bit each.
    std::uint64_t (*white_space_64)(const char* p);
    // Converts the short decimals of the 64-byte blocks from p on, as
    // blocks.h's convert_blocks does.
    numbers::ConvertBlocks convert_blocks;
    // Counts the token edges of `kind` in p[0, n), as blocks.h's
    // count_edges does.
    bytes::CountEdges count_edges;
};

#if defined(__SSE2__)
inline constexpr Implementation baseline{"sse2", Needs::Baseline, sse2::white_space_64, sse2::convert_blocks, sse2::count_edges};
#else
inline constexpr Implementation baseline{"plain", Needs::Baseline, sse2::white_space_64, sse2::convert_blocks, sse2::count_edges};
#endif
#if defined(__x86_64__)
inline constexpr Implementation avx2_implementation{"avx2", Needs::Avx2, avx2::white_space_64, avx2::convert_blocks, avx2::count_edges};
// Every implementation the library has, from the baseline to the widest.
inline constexpr const Implementation* implementations[] = {&baseline, &avx2_implementation};
#else
inline constexpr const Implementation* implementations[] = {&baseline};
#endif

inline const Implementation& choose() { return common::system::widest_or_named(implementations); }

inline std::atomic<const Implementation*> chosen_implementation{nullptr};

inline const Implementation& chosen() { return common::system::chosen_once(chosen_implementation, implementations); }

// The token edges of `kind` in p[0, n) by the chosen implementation.
inline std::size_t count_edges(const char* p, std::size_t n, unsigned* before, bytes::Edge kind)
{
    return chosen().count_edges(p, n, before, kind);
}

} // namespace exactscan::simd
