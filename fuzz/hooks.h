// Runs a driver inside a fuzzer, many times in one process: its input from
// the fuzzer's bytes, its output and its messages into memory, under the
// name it runs by, and within what a small machine allows: 1 MiB of
// memory, so that a large declared matrix is refused rather than filled,
// one processor, and a run that frees what it allocated.  The drivers are
// linked, not included; nothing of the C library is renamed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "process_limits.h"

namespace hooks {

inline constexpr unsigned long long memory = 1ull << 20; // the machine's, as the driver sees it

inline limits::Allowance allowance()
{
    limits::Memory machine;
    machine.bound(memory, 0, "of this machine's memory");
    return {machine, 1, true};
}

// A stream over bytes; one of no bytes reads as the empty file.
inline std::FILE* open_bytes(const std::uint8_t* data, std::size_t size)
{
    return size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
}

// What one run of a driver did.
struct Run {
    int status;
    std::string out, err;
};

// Runs driver(in, out, err) with `data` as its input, collecting what it
// writes; `name` is the name it runs under, which its messages carry.
template <typename Driver>
Run run(Driver driver, const char* name, const std::uint8_t* data, std::size_t size)
{
    char* const saved_name = program_invocation_short_name;
    program_invocation_short_name = const_cast<char*>(name);
    char *out = nullptr, *err = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE* in = open_bytes(data, size);
    std::FILE* out_stream = open_memstream(&out, &out_size);
    std::FILE* err_stream = open_memstream(&err, &err_size);
    const int status = driver(in, out_stream, err_stream);
    std::fclose(in);
    std::fclose(out_stream);
    std::fclose(err_stream);
    program_invocation_short_name = saved_name;
    Run r{status, std::string(out, out_size), std::string(err, err_size)};
    std::free(out);
    std::free(err);
    return r;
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
