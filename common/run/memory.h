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
    // Each count exact, as tests and scripts read them, and at the end of
    // the line as a person reads them.
    char need[32] = "more than 2^64", left[64] = "", sizes[128]; // what a saturated size stands for
    if (bytes != ~0ull)
        std::snprintf(need, sizeof need, "%llu", bytes);
    if (memory.left != memory.limit)
        std::snprintf(left, sizeof left, "%llu bytes left of the ", memory.left);
    std::snprintf(sizes, sizeof sizes, "%s%s against %s%s%s", bytes != ~0ull ? "" : "more than ",
                  print::readable(bytes).text, print::readable(memory.left).text,
                  memory.left != memory.limit ? " left of " : "",
                  memory.left != memory.limit ? print::readable(memory.limit).text : "");
    return refusal("%s need %s bytes, more than the %s%llu bytes %s (%s)", what, need, left, memory.limit, memory.which,
                   sizes);
}

// That an allocation of `bytes` failed.
inline Refusal not_allocated(unsigned long long bytes)
{
    return refusal("cannot allocate %llu bytes: %s (%s)", bytes, std::strerror(ENOMEM), print::readable(bytes).text);
}

} // namespace common::run
