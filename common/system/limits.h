// What this process may use, as opposed to what the machine has: the
// processors its affinity mask and its control group's CPU quota allow, and
// the memory that physical memory, ulimit -v, ulimit -d and the control
// group's memory limit allow.  Threads are started, and matrices refused,
// by these.  Only the C library is used.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace common::system {

// The control group files that name a limit: for cgroup v2 (`v2_file` in
// the unified hierarchy) and for v1 (`v1_file` in the hierarchy of
// `controller`).  A group's limit binds every group below it, so each file
// from this process's group up to the root is read and `combine` keeps the
// tighter; a container sees its own group as the root, so each path is
// tried both as it stands and from the mount point alone.  `read` turns a
// file's text into a value and says whether it names a limit at all.
template <typename Read, typename Combine>
void each_cgroup_limit(const char* controller, const char* v1_file, const char* v2_file, Read read, Combine combine)
{
    std::FILE* groups = std::fopen("/proc/self/cgroup", "r");
    if (groups == nullptr)
        return;
    char line[512];
    while (std::fgets(line, sizeof line, groups) != nullptr) {
        char* controllers = std::strchr(line, ':');
        char* path = controllers != nullptr ? std::strchr(controllers + 1, ':') : nullptr;
        if (path == nullptr)
            continue;
        *path++ = '\0';
        ++controllers;
        path[std::strcspn(path, "\n")] = '\0';
        const bool unified = *controllers == '\0';
        // strtok_r, as two readers on two threads may look up their limits
        // at once.
        bool named = false;
        char* rest = nullptr;
        for (char* c = strtok_r(controllers, ",", &rest); c != nullptr; c = strtok_r(nullptr, ",", &rest))
            named = named || std::strcmp(c, controller) == 0;
        if (!unified && !named)
            continue;
        // cgroup v1 mounts the cpu controller with cpuacct on some systems.
        const char* const v2_mounts[] = {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"};
        char v1_mounts[2][64] = {"", ""};
        std::snprintf(v1_mounts[0], sizeof v1_mounts[0], "/sys/fs/cgroup/%s", controller);
        if (std::strcmp(controller, "cpu") == 0)
            std::snprintf(v1_mounts[1], sizeof v1_mounts[1], "/sys/fs/cgroup/cpu,cpuacct");
        for (int k = 0; k < 2; ++k) {
            const char* mount = unified ? v2_mounts[k] : v1_mounts[k];
            if (*mount == '\0')
                continue;
            for (std::size_t length = std::strlen(path);; --length) {
                if (length == 0 || path[length] == '/' || path[length] == '\0') {
                    char name[sizeof line + 96];
                    std::snprintf(name, sizeof name, "%s%.*s/%s", mount, static_cast<int>(length), path,
                                  unified ? v2_file : v1_file);
                    if (std::FILE* f = std::fopen(name, "r")) {
                        char text[128] = "";
                        const bool got = std::fgets(text, sizeof text, f) != nullptr;
                        std::fclose(f);
                        unsigned long long value;
                        if (got && read(text, &value))
                            combine(value);
                    }
                }
                if (length == 0)
                    break;
            }
        }
    }
    std::fclose(groups);
}

// How many threads are worth starting: the processors in this process's
// affinity mask, as nproc counts them, and no more than a control group's
// CPU quota lets run at once (rounded up).
inline long usable_processors()
{
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t mask;
    if (::sched_getaffinity(0, sizeof mask, &mask) == 0)
        count = CPU_COUNT(&mask);
    unsigned long long period_v1 = 0;
    each_cgroup_limit(
        "cpu", "cpu.cfs_period_us", "cpu.max",
        [](const char* text, unsigned long long* period) { return std::sscanf(text, "%llu", period) == 1; },
        [&](unsigned long long period) { period_v1 = period; });
    each_cgroup_limit(
        "cpu", "cpu.cfs_quota_us", "cpu.max",
        [&](const char* text, unsigned long long* processors) {
            // v2: "QUOTA PERIOD" or "max PERIOD"; v1: the quota alone, -1
            // for none, over the period read above.
            long long quota;
            unsigned long long period = period_v1;
            const int got = std::sscanf(text, "%lld %llu", &quota, &period);
            if (got < 1 || quota <= 0 || period == 0)
                return false;
            *processors = (static_cast<unsigned long long>(quota) + period - 1) / period;
            return true;
        },
        [&](unsigned long long processors) {
            if (processors < static_cast<unsigned long long>(count))
                count = static_cast<long>(processors);
        });
    return count > 0 ? count : 1;
}

// The tightest limit on the memory this process may still take: what is
// left of it, the limit itself, and which it is, as a message names it
// ("that ulimit -v allows").
struct Memory {
    unsigned long long left = ~0ull, limit = ~0ull;
    const char* which = nullptr;

    void bound(unsigned long long limit_bytes, unsigned long long used, const char* name)
    {
        const unsigned long long rest = limit_bytes > used ? limit_bytes - used : 0;
        if (rest < left) {
            left = rest;
            limit = limit_bytes;
            which = name;
        }
    }
};

inline Memory usable_memory()
{
    Memory memory;
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0)
        return memory;
    memory.bound(static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page), 0,
                 "of this machine's memory");
    // What the process has mapped already, and of that its data, counts
    // against ulimit -v and ulimit -d.
    unsigned long long mapped = 0, data = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long size, resident, shared, text, library, data_pages;
        if (std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &library,
                        &data_pages) == 6) {
            mapped = size * static_cast<unsigned long long>(page);
            data = data_pages * static_cast<unsigned long long>(page);
        }
        std::fclose(statm);
    }
    rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        memory.bound(limit.rlim_cur, mapped, "that ulimit -v allows");
    if (::getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        memory.bound(limit.rlim_cur, data, "that ulimit -d allows");
    each_cgroup_limit(
        "memory", "memory.limit_in_bytes", "memory.max",
        [](const char* text, unsigned long long* bytes) { return std::sscanf(text, "%llu", bytes) == 1; },
        [&](unsigned long long bytes) { memory.bound(bytes, 0, "that the control group's memory limit allows"); });
    return memory;
}

// What one run may use: the memory left to it and the processors its
// threads may take.  A program's run takes its process's own, and leaves
// what it allocated to the process's exit; a harness that runs many in one
// process gives smaller limits and asks each run to free its memory.
struct Allowance {
    Memory memory;
    long processors;
    bool free_memory = false;
};

inline Allowance this_process() { return {usable_memory(), usable_processors()}; }

// Threads that work on a part of the input or output need little stack of
// their own; a fixed size keeps them from taking the default of 8 MiB of
// address space each, or ulimit -s's size, however small it is.  Each
// stack has a guard page below it.
constexpr std::size_t thread_stack = std::size_t(256) << 10, stack_guard = std::size_t(4) << 10;

// How many threads, this one among them, to start when the run has taken
// `needed` bytes of what `memory` leaves it and each thread beyond this one
// takes `each` more: one for each of `processors`, as far as the memory
// lasts.  A run then never fails for lack of memory that it could have
// done without by starting fewer threads.
inline long threads_within(const Memory& memory, unsigned long long needed, unsigned long long each, long processors)
{
    const unsigned long long spare = memory.left > needed ? memory.left - needed : 0;
    const unsigned long long more = spare / (each > 0 ? each : 1);
    return more < static_cast<unsigned long long>(processors) ? static_cast<long>(more) + 1 : processors;
}

inline int start_thread(pthread_t* id, void* (*work)(void*), void* argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return -1;
    pthread_attr_setstacksize(&attributes, thread_stack);
    const int started = pthread_create(id, &attributes, work, argument);
    pthread_attr_destroy(&attributes);
    return started;
}

// The same, on `processor` alone until the thread itself says otherwise;
// fails where that processor may not be used.
inline int start_thread_on(pthread_t* id, void* (*work)(void*), void* argument, int processor)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return -1;
    pthread_attr_setstacksize(&attributes, thread_stack);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    int started = pthread_attr_setaffinity_np(&attributes, sizeof one, &one);
    if (started == 0)
        started = pthread_create(id, &attributes, work, argument);
    pthread_attr_destroy(&attributes);
    return started;
}

} // namespace common::system
