// The thread team: where its members start, and that each then may use
// every processor its creator may, as it would have from the start.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <vector>

#include "system/team.h"

using namespace common;

namespace {

cpu_set_t set_of(std::initializer_list<int> processors)
{
    cpu_set_t s;
    CPU_ZERO(&s);
    for (int p : processors)
        CPU_SET(p, &s);
    return s;
}

// Members start on the creator's other processors in turn, and on its own
// only where it has no other.
TEST(Team, MembersStartOnTheOtherProcessorsInTurn)
{
    struct Case {
        std::initializer_list<int> allowed;
        int here;
        std::vector<int> starts;
    };
    for (const Case& c : {Case{{2, 5, 7}, 5, {2, 7, 2, 7}}, Case{{2, 5, 7}, -1, {2, 5, 7, 2}},
                          Case{{0, 1}, 0, {1, 1, 1}}, Case{{3}, 3, {3, 3}}, Case{{0, 1023}, 1023, {0, 0}},
                          Case{{0, 1023}, 0, {1023, 1023}}}) {
        const cpu_set_t allowed = set_of(c.allowed);
        int after = -1;
        for (std::size_t k = 0; k < c.starts.size(); ++k) {
            after = system::processor_after(allowed, after, c.here);
            EXPECT_EQ(c.starts[k], after) << "member " << k << ", the creator on " << c.here;
        }
    }
}

struct Seen {
    cpu_set_t mask[8];
    bool ran[8] = {};
};

void look(void* argument, unsigned member)
{
    Seen& seen = *static_cast<Seen*>(argument);
    pthread_getaffinity_np(pthread_self(), sizeof seen.mask[member], &seen.mask[member]);
    seen.ran[member] = true;
}

// Every member runs, and does its work with its creator's whole mask, on
// as many processors as the machine lets this test use.
TEST(Team, EveryMemberWorksWithItsCreatorsMask)
{
    cpu_set_t mine;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof mine, &mine));
    Seen seen;
    system::Team team;
    const unsigned started = team.start(8, look, &seen);
    team.join_all();
    ASSERT_EQ(8u, started);
    for (unsigned k = 0; k < started; ++k) {
        EXPECT_TRUE(seen.ran[k]) << "member " << k;
        EXPECT_TRUE(CPU_EQUAL(&mine, &seen.mask[k])) << "member " << k << " may use " << CPU_COUNT(&seen.mask[k])
                                                     << " processors of " << CPU_COUNT(&mine);
    }
}

} // namespace
