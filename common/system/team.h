// A team of threads for one piece of work: it starts as many as it can of
// those asked for, each with a small stack of its own and on a processor
// of its own, says how many started, so that the caller does the rest
// itself, and joins them.  Both the reader and the printer work through
// one.
#pragma once

#include <pthread.h>
#include <sched.h>

#include "system/limits.h"

namespace common::system {

constexpr unsigned most_threads = 64;

// The processor after `after` among those `allowed`, other than `here`
// (where there is no other, `here`): where the members of a team start,
// one after another.
inline int processor_after(const cpu_set_t& allowed, int after, int here)
{
    for (int step = 0; step < 2 * CPU_SETSIZE; ++step) {
        after = (after + 1) % CPU_SETSIZE;
        if (after >= 0 && CPU_ISSET(after, &allowed) && after != here)
            return after;
    }
    return here;
}

class Team {
public:
    // What a member runs: its part of the work, by its number from 0.
    using Work = void (*)(void* argument, unsigned member);

    Team() = default;
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;
    ~Team() { join_all(); }

    // Starts up to `wanted` members (no more than most_threads), each running
    // work(argument, its number); stops at the first that cannot start.
    // Returns how many started: the members from there on are the
    // caller's to do, or to do without.
    //
    // A new thread may start on its creator's processor and stay there for
    // many milliseconds, an idle processor beside it, taking turns with the
    // creator a time slice at a time (seen with two processors: most of
    // the reading on one of them).  So each member starts on the next of
    // the other processors this thread may use, in turn, and once running
    // may use all of them again, as it would have from the start.  Where a
    // member cannot start so, it starts as any thread does.
    unsigned start(unsigned wanted, Work work, void* argument)
    {
        join_all();
        work_ = work;
        argument_ = argument;
        const bool placed = sched_getaffinity(0, sizeof allowed_, &allowed_) == 0 && CPU_COUNT(&allowed_) > 1;
        const int here = sched_getcpu();
        int next = -1;
        for (started_ = 0; started_ < wanted && started_ < most_threads; ++started_) {
            Member& m = members_[started_];
            m = {this, started_, {}, false, placed};
            if (placed)
                next = processor_after(allowed_, next, here);
            if (!(placed && start_thread_on(&m.id, run, &m, next) == 0)) {
                m.placed = false;
                if (start_thread(&m.id, run, &m) != 0)
                    break;
            }
            m.running = true;
        }
        return started_;
    }

    // Waits until member k, if it started, is done.
    void join(unsigned k)
    {
        if (k < started_ && members_[k].running) {
            pthread_join(members_[k].id, nullptr);
            members_[k].running = false;
        }
    }

    void join_all()
    {
        for (unsigned k = 0; k < started_; ++k)
            join(k);
    }

private:
    struct Member {
        Team* team;
        unsigned number;
        pthread_t id;
        bool running;
        bool placed; // started on one processor, to be given all back
    };

    static void* run(void* argument)
    {
        const Member& m = *static_cast<Member*>(argument);
        if (m.placed)
            pthread_setaffinity_np(pthread_self(), sizeof m.team->allowed_, &m.team->allowed_);
        m.team->work_(m.team->argument_, m.number);
        return nullptr;
    }

    Work work_ = nullptr;
    void* argument_ = nullptr;
    cpu_set_t allowed_{}; // the processors the creator may use
    unsigned started_ = 0;
    Member members_[most_threads];
};

} // namespace common::system
