// The floor that the reader is measured against: the tokens of a text
// counted 16 bytes at a time with SSE2, a token start being a byte that is
// not white space after one that is.
#pragma once

#include <emmintrin.h>

#include <cstddef>

#include "number_grammar.h"

namespace floor_scan {

struct TokenCounter {
    std::size_t tokens = 0;
    unsigned before = 1; // the byte before the text counts as white space

    void add(const char* p, std::size_t n)
    {
        std::size_t k = 0;
        for (; k + 16 <= n; k += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            // ' ', or '\t' to '\r': below five from '\t', compared signed
            // after a shift by 128.
            const __m128i space =
                _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')),
                             _mm_cmplt_epi8(_mm_sub_epi8(b, _mm_set1_epi8(9 - 128)), _mm_set1_epi8(5 - 128)));
            const unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(space));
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
