// Refusing a matrix that this process cannot hold, before anything is
// allocated, and saying so when an allocation fails after all.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exactscan.h"
#include "print/size.h"
#include "rows/table.h"
#include "run/refusal.h"
#include "system/limits.h"

namespace common::run {

// "25270333440 bytes (24 GiB)": the exact count, which tests and scripts
// read, and beside it the count as a person reads it.
struct Counted {
    char text[48];
};

inline Counted counted(unsigned long long bytes)
{
    Counted counted{};
    const print::Size size = print::readable(bytes);
    if (size.text[0] == '\0')
        std::snprintf(counted.text, sizeof counted.text, "%llu bytes", bytes);
    else
        std::snprintf(counted.text, sizeof counted.text, "%llu bytes (%s)", bytes, size.text);
    return counted;
}

// All that a matrix run must have, given the bytes of its row tables: them,
// the reader's buffer and what the allocator keeps for itself.  Threads
// take only what is left (system::threads_within).
inline unsigned long long run_bytes(unsigned long long tables)
{
    return rows::size_sum(tables, exactscan_reader_bytes() + rows::allocator_slack);
}

// A matrix larger than the memory this process may use would not fail to
// allocate (Linux overcommits) but get the process killed while it is
// filled in, so it is refused before anything is allocated.  `bytes` is
// all the run must have (rows::size_sum saturates it).
inline Refusal beyond(const system::Memory& memory, const char* what, unsigned long long bytes)
{
    if (memory.which == nullptr || bytes <= memory.left)
        return {};
    char need[64] = "more than 2^64 bytes", left[64] = ""; // what a saturated size stands for
    if (bytes != ~0ull)
        std::snprintf(need, sizeof need, "%s", counted(bytes).text);
    if (memory.left != memory.limit)
        std::snprintf(left, sizeof left, "%s left of the ", counted(memory.left).text);
    return refusal("%s need %s, more than the %s%s %s", what, need, left, counted(memory.limit).text, memory.which);
}

// That an allocation of `bytes` failed.
inline Refusal not_allocated(unsigned long long bytes)
{
    return refusal("cannot allocate %s: %s", counted(bytes).text, std::strerror(ENOMEM));
}

} // namespace common::run
