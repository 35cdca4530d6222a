// What a matrix driver's row table costs, counted as the allocator counts
// it; sizes saturate rather than wrap.
#pragma once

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

} // namespace common::rows
