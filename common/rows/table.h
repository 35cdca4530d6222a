// The matrix drivers' row tables: separately allocated rows, whose
// elements that nothing writes hold 0.0, and what such a table costs.
// Only the C library is used, so the drivers link with a plain C toolchain.
#pragma once

#include <malloc.h>
#include <sys/mman.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "system/team.h"

namespace common::rows {

// Sizes saturate rather than wrap, so that no declared matrix, however
// large, passes for a small one.
inline unsigned long long size_sum(unsigned long long a, unsigned long long b)
{
    unsigned long long sum;
    return __builtin_add_overflow(a, b, &sum) ? ~0ull : sum;
}

// The allocator's thresholds as glibc sets them by default: blocks from
// this size on are mapped on their own, and a heap's free top beyond it is
// given back to the system.
constexpr int default_threshold = 128 << 10;
constexpr unsigned long long page_bytes = 4096;

// What one row of m floats costs, the allocator's own header and minimum
// block included; a row of no elements still takes a block.  A row that
// the allocator maps on its own (its block with the header reaches the
// threshold) takes whole pages.
inline unsigned long long row_bytes(int m)
{
    const unsigned long long bytes = 32ull + 4ull * static_cast<unsigned long long>(m > 0 ? m : 0);
    if (bytes < static_cast<unsigned long long>(default_threshold))
        return bytes;
    return (bytes + page_bytes - 1) / page_bytes * page_bytes;
}

// Memory for an n x m row table, its references included.
inline unsigned long long table_bytes(int n, int m)
{
    unsigned long long bytes;
    return __builtin_mul_overflow(static_cast<unsigned long long>(n > 0 ? n : 0),
                                  sizeof(float*) + row_bytes(m), &bytes)
               ? ~0ull
               : bytes;
}

// What the allocator takes besides the blocks asked of it, for a run's
// tables: the heap grows by 128 KiB more than it is asked each time, and a
// block mapped on its own is rounded up to pages.
constexpr unsigned long long allocator_slack = 256ull << 10;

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

constexpr std::size_t huge_page = std::size_t(2) << 20;

namespace detail {

// A block [begin, end) whose pages the members of a team touch first, and
// the next of its pieces that none has taken: the huge pages it lies on,
// from the one at `base` on.
struct Touch {
    std::uintptr_t base, begin, end;
    std::size_t next;
};

// Touches a page of every piece of the block that is left, a huge page at
// a time, taken in turn: how long a page takes the kernel varies from page
// to page, and a fixed part each would leave the quicker threads waiting
// for the slowest; and no two threads fault on one huge page.
inline void touch_pieces(Touch* t)
{
    for (;;) {
        const std::uintptr_t piece = t->base + __atomic_fetch_add(&t->next, huge_page, __ATOMIC_RELAXED);
        if (piece >= t->end)
            return;
        const std::uintptr_t from = piece > t->begin ? piece : t->begin;
        const std::uintptr_t to = piece + huge_page < t->end ? piece + huge_page : t->end;
        for (std::uintptr_t at = from; at < to; at += 4096)
            *reinterpret_cast<volatile char*>(at) = 0;
    }
}

inline void touch_member(void* argument, unsigned) { touch_pieces(static_cast<Touch*>(argument)); }

} // namespace detail

// Makes room in the heap for `bytes` of rows at once, in memory that the
// kernel may back with transparent huge pages, and has `fillers` threads
// touch it first, side by side, a huge page at a time: the kernel clears each page
// on the thread that touches it first, and a page per 2 MiB instead of per
// 4 KiB.  Otherwise the allocator's headers between the rows, written on
// this one thread, would touch and clear every page before the reader's
// threads start.  The block is taken whole and handed back to the heap's
// top, from which the rows are then cut, their pages in place; where the
// kernel has no huge pages the advice does nothing, and the threads that
// start take what those that could not would have touched.
inline void prepare_heap(unsigned long long bytes, long fillers)
{
    if (bytes < 2 * huge_page || bytes > (1ull << 40))
        return;
    mallopt(M_MMAP_THRESHOLD, INT_MAX); // from the heap, however large
    mallopt(M_TRIM_THRESHOLD, INT_MAX); // and kept there once freed
    if (void* block = std::malloc(static_cast<std::size_t>(bytes))) {
        const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(block) + huge_page - 1) & ~(huge_page - 1);
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(huge_page - 1);
        if (begin < end)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        const unsigned helpers =
            fillers <= 1 ? 0u : fillers > long(system::most_threads) ? system::most_threads - 1 : static_cast<unsigned>(fillers - 1);
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block);
        detail::Touch touch{first & ~(huge_page - 1), first, first + static_cast<std::size_t>(bytes), 0};
        system::Team team;
        team.start(helpers, detail::touch_member, &touch);
        detail::touch_pieces(&touch);
        team.join_all();
        std::free(block);
    }
    mallopt(M_MMAP_THRESHOLD, default_threshold);
    mallopt(M_TRIM_THRESHOLD, default_threshold);
}

// n separately allocated rows of m floats, as floats() makes them, all
// zero-filled when `zero_filled`, for `fillers` threads to fill.  When
// memory runs out on the way, what was allocated by then is freed, and the
// table has no rows and *missing says how many bytes the allocation that
// failed asked for.
inline Table table(std::size_t n, std::size_t m, bool zero_filled, long fillers, unsigned long long* missing)
{
    Table t{static_cast<float**>(std::malloc((n > 0 ? n : 1) * sizeof(float*))), 0, m, zero_filled || comes_zeroed(m)};
    if (t.rows == nullptr) {
        *missing = n * sizeof(float*);
        return {};
    }
    const int length = m < INT_MAX ? static_cast<int>(m) : INT_MAX;
    if (row_bytes(length) < static_cast<unsigned long long>(default_threshold))
        prepare_heap(n * row_bytes(length), fillers);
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
