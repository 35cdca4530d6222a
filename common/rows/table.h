// What the matrix drivers share: building row tables whose unread elements
// hold 0.0, and refusing a matrix that this process cannot hold.  Only the
// C library is used, so the drivers link with a plain C toolchain.
#pragma once

#include <malloc.h>
#include <sys/mman.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/limits.h"
#include "run/refusal.h"

namespace rows {

// Sizes saturate rather than wrap, so that no declared matrix, however
// large, passes for a small one.
inline unsigned long long size_sum(unsigned long long a, unsigned long long b)
{
    unsigned long long sum;
    return __builtin_add_overflow(a, b, &sum) ? ~0ull : sum;
}

// What one row of m floats costs, the allocator's own header and minimum
// block included; a row of no elements still takes a block.
inline unsigned long long row_bytes(int m)
{
    return 32ull + 4ull * static_cast<unsigned long long>(m > 0 ? m : 0);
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

// A matrix larger than the memory this process may use would not fail to
// allocate (Linux overcommits) but get the process killed while it is
// filled in, so it is refused before anything is allocated.
inline Refusal beyond(const limits::Memory& memory, const char* what, unsigned long long bytes)
{
    if (memory.which == nullptr || bytes <= memory.left)
        return {};
    char need[32] = "more than 2^64", left[64] = ""; // what a saturated size stands for
    if (bytes != ~0ull)
        std::snprintf(need, sizeof need, "%llu", bytes);
    if (memory.left != memory.limit)
        std::snprintf(left, sizeof left, "%llu bytes left of the ", memory.left);
    return refusal("%s need %s bytes, more than the %s%llu bytes %s", what, need, left, memory.limit, memory.which);
}

// That `bytes` could not be had, in *why; returns nullptr.
inline void* not_allocated(unsigned long long bytes, Refusal* why)
{
    *why = refusal("cannot allocate %llu bytes: %s", bytes, std::strerror(ENOMEM));
    return nullptr;
}

// Rows from this size on come from calloc, whose large blocks are fresh
// pages that stay untouched, and cost no time and no memory, until
// something is stored in them; smaller rows, whose pages the allocator
// touches anyway, come uninitialized unless asked for zeros, so that they
// are first written where they are filled in, on the reader's threads.
constexpr std::size_t zeroed_from = std::size_t(128) << 10;

// Whether rows of m elements come zero-filled when not asked to.
inline bool comes_zeroed(int m)
{
    return m > 0 && static_cast<std::size_t>(m) * sizeof(float) >= zeroed_from;
}

// A row of `count` floats: zero-filled when `zeroed` or large, so that an
// element that nothing writes holds 0.0.  nullptr, and why in *why, when
// there is no memory for it.
inline float* floats(int count, bool zeroed, Refusal* why)
{
    const std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
    const std::size_t bytes = (length > 0 ? length : 1) * sizeof(float);
    void* block = zeroed || comes_zeroed(count) ? std::calloc(bytes, 1) : std::malloc(bytes);
    return static_cast<float*>(block != nullptr ? block : not_allocated(length * sizeof(float), why));
}

// A table of `count` row references, not yet filled in.
inline float** references(std::size_t count, Refusal* why)
{
    void* block = std::malloc((count > 0 ? count : 1) * sizeof(float*));
    return static_cast<float**>(block != nullptr ? block : not_allocated(count * sizeof(float*), why));
}

// Frees a table of n rows and its references.
inline void release(float** a, std::size_t n)
{
    for (std::size_t i = 0; a != nullptr && i < n; ++i)
        std::free(a[i]);
    std::free(a);
}

// The allocator's thresholds as glibc sets them by default: blocks from
// this size on are mapped on their own, and a heap's free top beyond it is
// given back to the system.
constexpr int default_threshold = 128 << 10;
constexpr std::size_t huge_page = std::size_t(2) << 20;

// Makes room in the heap for `bytes` of rows at once, in memory that the
// kernel may back with transparent huge pages: the rows' first touch (the
// allocator's headers between them, and their elements) then faults a page
// per 2 MiB instead of per 4 KiB, which the reader would otherwise wait for
// row by row.  The block is taken whole and handed back to the heap's top,
// from which the rows are then cut; where the kernel has no huge pages the
// advice does nothing.
inline void prepare_heap(unsigned long long bytes)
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
        std::free(block);
    }
    mallopt(M_MMAP_THRESHOLD, default_threshold);
    mallopt(M_TRIM_THRESHOLD, default_threshold);
}

// n separately allocated rows of m floats, as floats() makes them.
// nullptr, and why in *why, when memory runs out on the way; what was
// allocated by then is freed.
inline float** table(std::size_t n, int m, bool zeroed, Refusal* why)
{
    float** a = references(n, why);
    if (a != nullptr && row_bytes(m) < static_cast<unsigned long long>(default_threshold))
        prepare_heap(n * row_bytes(m));
    for (std::size_t i = 0; i < n && a != nullptr; ++i)
        if ((a[i] = floats(m, zeroed, why)) == nullptr) {
            release(a, i);
            return nullptr;
        }
    return a;
}

// As many rows as a count says: a count below zero counts as zero.
inline std::size_t count_of(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

} // namespace rows
