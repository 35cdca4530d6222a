// Runs a program's run as a function in this process, as the fuzzers and
// the driver tests do: its input from a stream of the caller's, its output
// and its messages into memory, under the name it runs by, within what a
// small machine allows.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "system/limits.h"

namespace drive {

// What one run did.
struct Run {
    int status;
    std::string out, err;
};

// A machine of `memory` bytes and `processors` processors, whose runs free
// what they allocate, as many runs in one process must.
inline common::system::Allowance machine(unsigned long long memory, long processors)
{
    common::system::Memory physical;
    physical.bound(memory, 0, "of this machine's memory");
    return {physical, processors, true};
}

// Runs driver(in, out, err), collecting what it writes, and closes `in`;
// `name` is the name it runs under, which its messages carry.
template <typename Driver>
Run run(Driver driver, const char* name, std::FILE* in)
{
    char* const saved_name = program_invocation_short_name;
    program_invocation_short_name = const_cast<char*>(name);
    char *out = nullptr, *err = nullptr;
    std::size_t out_size = 0, err_size = 0;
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

} // namespace drive
