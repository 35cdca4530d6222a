// Runs a driver's main inside a fuzzer, many times in one process: what
// would end the process (exit) returns to the harness instead, what the
// driver allocates and does not free is freed after each run, and the machine
// has 1 MiB of memory, so that a large declared matrix is refused rather
// than filled.  The macros rename the calls in the driver's source, which
// the fuzz target includes after this header; every header the drivers use
// is included first, so that the C library's own declarations stay as they
// are.
#pragma once

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace hooks {

inline std::jmp_buf exited;
inline int exit_status = 0;
inline constexpr long memory = 1l << 20; // the machine's, as the driver sees it
inline void* blocks[1 << 20];
inline std::size_t block_count = 0;
inline const std::uint8_t* in2_data = nullptr;
inline std::size_t in2_size = 0;
inline std::FILE* in2 = nullptr; // the driver leaves it open; the harness closes it

inline void* keep(void* p)
{
    if (p != nullptr) {
        if (block_count == sizeof blocks / sizeof *blocks)
            std::abort();
        blocks[block_count++] = p;
    }
    return p;
}

// Frees what the last run allocated.
inline void release()
{
    while (block_count > 0)
        std::free(blocks[--block_count]);
}

// A stream over bytes; one of no bytes reads as the empty file.
inline std::FILE* open_bytes(const std::uint8_t* data, std::size_t size)
{
    return size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
}

} // namespace hooks

[[noreturn]] inline void fuzz_exit(int status)
{
    hooks::exit_status = status;
    std::longjmp(hooks::exited, 1);
}
inline void* fuzz_malloc(std::size_t n) { return hooks::keep(std::malloc(n)); }
inline void* fuzz_calloc(std::size_t n, std::size_t size) { return hooks::keep(std::calloc(n, size)); }
inline void* fuzz_realloc(void* p, std::size_t n)
{
    void* q = std::realloc(p, n);
    if (q != nullptr)
        for (std::size_t k = 0; k < hooks::block_count; ++k)
            if (hooks::blocks[k] == p)
                return hooks::blocks[k] = q;
    return hooks::keep(q);
}
inline void fuzz_free(void* p)
{
    for (std::size_t k = 0; k < hooks::block_count; ++k)
        if (hooks::blocks[k] == p) {
            hooks::blocks[k] = hooks::blocks[--hooks::block_count];
            break;
        }
    std::free(p);
}
inline long fuzz_sysconf(int name)
{
    return name == _SC_PHYS_PAGES ? hooks::memory / sysconf(_SC_PAGE_SIZE) : sysconf(name);
}
inline std::FILE* fuzz_fopen(const char* name, const char* mode)
{
    if (std::strcmp(name, "in2") != 0)
        return std::fopen(name, mode);
    return hooks::in2 = hooks::open_bytes(hooks::in2_data, hooks::in2_size);
}

namespace hooks {

// What one run of a driver did.
struct Run {
    int status;
    std::string out, err;
};

// Runs driver_main with `data` as standard input (and as in2), collecting
// its standard output and standard error; `name` is the name it runs under,
// which its messages carry.
template <typename Main>
Run run(Main driver_main, const char* name, const std::uint8_t* data, std::size_t size)
{
    char* const saved_name = program_invocation_short_name;
    program_invocation_short_name = const_cast<char*>(name);
    std::FILE *saved_in = stdin, *saved_out = stdout, *saved_err = stderr;
    char *out = nullptr, *err = nullptr;
    std::size_t out_size = 0, err_size = 0;
    in2_data = data;
    in2_size = size;
    stdin = open_bytes(data, size);
    stdout = open_memstream(&out, &out_size);
    stderr = open_memstream(&err, &err_size);
    int status;
    if (setjmp(exited) == 0)
        status = driver_main();
    else
        status = exit_status;
    std::fclose(stdin);
    if (in2 != nullptr)
        std::fclose(in2);
    in2 = nullptr;
    std::fclose(stdout);
    std::fclose(stderr);
    stdin = saved_in;
    stdout = saved_out;
    stderr = saved_err;
    program_invocation_short_name = saved_name;
    Run r{status, std::string(out, out_size), std::string(err, err_size)};
    std::free(out);
    std::free(err);
    release();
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

namespace std {
using ::fuzz_calloc;
using ::fuzz_exit;
using ::fuzz_fopen;
using ::fuzz_free;
using ::fuzz_malloc;
using ::fuzz_realloc;
} // namespace std

#define exit fuzz_exit
#define malloc fuzz_malloc
#define calloc fuzz_calloc
#define realloc fuzz_realloc
#define free fuzz_free
#define sysconf fuzz_sysconf
#define fopen fuzz_fopen
