// What this process may use, against what the system says of it: the
// processors of an affinity mask, as nproc counts them, and the tightest of
// the memory limits, named.  Each case runs in a child whose limits it
// sets.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "system/limits.h"

using namespace common;

namespace {

TEST(ProcessLimitsDeathTest, ThreadsFollowTheAffinityMask)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    for (long allowed = 1; allowed <= 3 && allowed <= online; ++allowed)
        EXPECT_EXIT(
            {
                cpu_set_t mask;
                CPU_ZERO(&mask);
                for (long k = 0; k < allowed; ++k)
                    CPU_SET(k, &mask);
                if (sched_setaffinity(0, sizeof mask, &mask) != 0)
                    std::exit(3);
                std::exit(system::usable_processors() == allowed ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << allowed << " processors allowed";
}

#ifndef SANITIZED
TEST(ProcessLimitsDeathTest, MemoryNamesTheTightestLimit)
{
    for (int resource : {RLIMIT_AS, RLIMIT_DATA})
        EXPECT_EXIT(
            {
                rlimit limit;
                limit.rlim_cur = limit.rlim_max = rlim_t(1) << 30;
                if (setrlimit(resource, &limit) != 0)
                    std::exit(3);
                const system::Memory memory = system::usable_memory();
                const char* name = resource == RLIMIT_AS ? "that ulimit -v allows" : "that ulimit -d allows";
                std::exit(memory.limit == limit.rlim_cur && memory.left < memory.limit && memory.left > 0 &&
                                  std::strcmp(memory.which, name) == 0
                              ? 0
                              : 1);
            },
            testing::ExitedWithCode(0), "")
            << (resource == RLIMIT_AS ? "ulimit -v" : "ulimit -d");
}
#endif

} // namespace
