// The floor that the reader is measured against: the tokens of a text
// counted 64 bytes at a time with SSE2, a token start being a byte that is
// not white space after one that is.  The reader's baseline count, built
// here with the processor's POPCNT (-mpopcnt) for the bits, whichever
// implementation the reader itself would choose.
#pragma once

#include <cstddef>

#include "simd/sse2.h"

namespace floor_scan {

struct TokenCounter {
    std::size_t tokens = 0;
    unsigned before = 1; // the byte before the text counts as white space

    void add(const char* p, std::size_t n) { tokens += exactscan::simd::sse2::count_edges(p, n, &before, exactscan::bytes::Edge::Start); }
};

} // namespace floor_scan
