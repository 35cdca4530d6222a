// Runs a driver inside a fuzzer, many times in one process: its input from
// the fuzzer's bytes, its output and its messages into memory, under the
// name it runs by, and within what a small machine allows: 4 MiB of
// memory, so that a large declared matrix is refused rather than filled,
// one processor, and a run that frees what it allocated.  The drivers are
// linked, not included; nothing of the C library is renamed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_driver.h"

namespace hooks {

inline constexpr unsigned long long memory = 4ull << 20; // the machine's, as the driver sees it

inline common::system::Allowance allowance() { return drive::machine(memory, 1); }

// A stream over bytes; one of no bytes reads as the empty file.
inline std::FILE* open_bytes(const std::uint8_t* data, std::size_t size)
{
    return size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
}

using Run = drive::Run;

// Runs driver(in, out, err) with `data` as its input.
template <typename Driver>
Run run(Driver driver, const char* name, const std::uint8_t* data, std::size_t size)
{
    return drive::run(driver, name, open_bytes(data, size));
}

// A failed property: the fuzzer keeps the input that broke it.
inline void check(bool property, const char* what, const Run& r)
{
    if (!property) {
        std::fprintf(stderr, "property failed: %s\nstatus %d\nstdout: %s\nstderr: %s\n", what, r.status,
                     r.out.c_str(), r.err.c_str());
        std::abort();
    }
}

} // namespace hooks
