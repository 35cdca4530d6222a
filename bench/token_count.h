// The floor that the reader is measured against: the tokens of a text
// counted 16 bytes at a time with SSE2, a token start being a byte that is
// not white space after one that is.  The same count as the first pass of
// the reader's threads, with the processor's POPCNT (-mpopcnt) for the bits.
#pragma once

#include <cstddef>

#include "numbers/grammar.h"
#include "rows/parallel.h"

namespace floor_scan {

struct TokenCounter {
    std::size_t tokens = 0;
    unsigned before = 1; // the byte before the text counts as white space

    void add(const char* p, std::size_t n)
    {
        std::size_t k = 0;
        for (; k + 16 <= n; k += 16) {
            const unsigned blank = scan::white_space(p + k);
            tokens += static_cast<std::size_t>(__builtin_popcount(~blank & (blank << 1 | before) & 0xFFFF));
            before = blank >> 15;
        }
        for (; k < n; ++k) {
            const unsigned blank = scan::is_space(static_cast<unsigned char>(p[k]));
            tokens += !blank && before;
            before = blank;
        }
    }
};

} // namespace floor_scan
