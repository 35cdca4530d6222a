// A team of threads for one piece of work: it starts as many as it can of
// those asked for, each with a small stack of its own, says how many
// started, so that the caller does the rest itself, and joins them.  Both
// the reader and the printer work through one.
#pragma once

#include <pthread.h>

#include "system/limits.h"

namespace common::system {

constexpr unsigned most_threads = 64;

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
    unsigned start(unsigned wanted, Work work, void* argument)
    {
        join_all();
        work_ = work;
        argument_ = argument;
        for (started_ = 0; started_ < wanted && started_ < most_threads; ++started_) {
            Member& m = members_[started_];
            m = {this, started_, {}, false};
            if (start_thread(&m.id, run, &m) != 0)
                break;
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
    };

    static void* run(void* argument)
    {
        const Member& m = *static_cast<Member*>(argument);
        m.team->work_(m.team->argument_, m.number);
        return nullptr;
    }

    Work work_ = nullptr;
    void* argument_ = nullptr;
    unsigned started_ = 0;
    Member members_[most_threads];
};

} // namespace common::system
