// What the matrix drivers share: building row tables whose unread elements
// hold 0.0, and refusing a matrix that this machine cannot hold.  Only the C
// library is used, so the drivers link with a plain C toolchain.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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

// A matrix larger than physical memory would not fail to allocate (Linux
// overcommits) but get the process killed while it is filled in, so it is
// refused before anything is allocated.
inline void require_memory(const char* program, const char* what, unsigned long long bytes)
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0)
        return;
    unsigned long long physical = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page);
    if (bytes > physical) {
        char need[32] = "more than 2^64"; // what a saturated size stands for
        if (bytes != ~0ull)
            std::snprintf(need, sizeof need, "%llu", bytes);
        std::fprintf(stderr, "%s: %s need %s bytes, more than the %llu bytes of this machine's memory\n", program,
                     what, need, physical);
        std::exit(2);
    }
}

// Zero-filled, so that an element that nothing else writes holds 0.0; or,
// for rows that the reader fills in whole (read_rows stores +0.0 where no
// conversion stores), left as they come, so that their pages are first
// touched where they are filled in, on the reader's threads.
inline float* floats(const char* program, int count, bool zeroed = true)
{
    size_t length = count > 0 ? static_cast<size_t>(count) : 0;
    void* block = zeroed ? std::calloc(length > 0 ? length : 1, sizeof(float))
                         : std::malloc((length > 0 ? length : 1) * sizeof(float));
    if (block == nullptr) {
        std::fprintf(stderr, "%s: cannot allocate %zu bytes\n", program, length * sizeof(float));
        std::exit(2);
    }
    return static_cast<float*>(block);
}

// A table of `count` row references, not yet filled in.
inline float** references(const char* program, long count)
{
    size_t length = count > 0 ? static_cast<size_t>(count) : 0;
    void* block = std::malloc((length > 0 ? length : 1) * sizeof(float*));
    if (block == nullptr) {
        std::fprintf(stderr, "%s: cannot allocate %zu bytes\n", program, length * sizeof(float*));
        std::exit(2);
    }
    return static_cast<float**>(block);
}

// n separately allocated rows of m floats; a count below zero counts as zero.
inline float** table(const char* program, int n, int m, bool zeroed = true)
{
    float** a = references(program, n);
    for (int i = 0; i < n; ++i)
        a[i] = floats(program, m, zeroed);
    return a;
}

} // namespace rows
