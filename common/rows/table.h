// The matrix drivers' row tables: separately allocated rows, whose
// elements that nothing writes hold 0.0.  Only the C library is used, so
// the drivers link with a plain C toolchain.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdlib>

#include "rows/heap.h"
#include "rows/sizes.h"

namespace common::rows {

// Rows from this size on come from calloc, whose large blocks are fresh
// pages that stay untouched, and cost no time and no memory, until
// something is stored in them; smaller rows, whose pages the allocator
// touches anyway, come uninitialized unless asked for zeros, so that they
// are first written where they are filled in, on the reader's threads.
constexpr std::size_t zeroed_from = std::size_t(128) << 10;

// Whether rows of m elements come zero-filled when not asked to.
inline bool comes_zeroed(std::size_t m) { return m * sizeof(float) >= zeroed_from; }

// A row table as one value: its rows, how many and how long, and whether
// every element comes holding 0.0 before anything is written.
struct Table {
    float** rows = nullptr;
    std::size_t n = 0, m = 0;
    bool zeroed = false;
};

// A row of `count` floats: zero-filled when `zeroed` or large, so that an
// element that nothing writes holds 0.0; nullptr when there is no memory.
inline float* floats(std::size_t count, bool zeroed)
{
    const std::size_t bytes = (count > 0 ? count : 1) * sizeof(float);
    return static_cast<float*>(zeroed || comes_zeroed(count) ? std::calloc(bytes, 1) : std::malloc(bytes));
}

// Frees a table's rows and its references.
inline void release(const Table& t)
{
    for (std::size_t i = 0; t.rows != nullptr && i < t.n; ++i)
        std::free(t.rows[i]);
    std::free(t.rows);
}

// The room in the heap that n rows of m floats are cut from, made ready
// for them (rows/heap.h): all of it, where the allocator's headers lie
// between the rows; none, where each row is a block of its own.
inline unsigned long long heap_room(std::size_t n, std::size_t m)
{
    const int length = m < INT_MAX ? static_cast<int>(m) : INT_MAX;
    return row_bytes(length) < static_cast<unsigned long long>(default_threshold) ? n * row_bytes(length) : 0;
}

// n separately allocated rows of m floats, as floats() makes them, all
// zero-filled when `zero_filled`, for `fillers` threads to fill; with
// `fillers` 0, the heap's room for them is made ready already (a HeapRoom
// of heap_room(n, m) bytes, finished).  When memory runs out on the way,
// what was allocated by then is freed, and the table has no rows and
// *missing says how many bytes the allocation that failed asked for.
inline Table table(std::size_t n, std::size_t m, bool zero_filled, long fillers, unsigned long long* missing)
{
    Table t{static_cast<float**>(std::malloc((n > 0 ? n : 1) * sizeof(float*))), 0, m, zero_filled || comes_zeroed(m)};
    if (t.rows == nullptr) {
        *missing = n * sizeof(float*);
        return {};
    }
    if (fillers > 0)
        prepare_heap(heap_room(n, m), fillers);
    for (; t.n < n; ++t.n)
        if ((t.rows[t.n] = floats(m, t.zeroed)) == nullptr) {
            release(t);
            *missing = m * sizeof(float);
            return {};
        }
    return t;
}

// As many rows as a count says: a count below zero counts as zero.
inline std::size_t count_of(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

} // namespace common::rows
