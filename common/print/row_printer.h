// Rows of a matrix printed as the drivers print them, on several threads
// where there are many.
#pragma once

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "print/fixed3.h"
#include "print/implementations.h"
#include "print/printer.h"
#include "system/heap_object.h"
#include "system/limits.h"
#include "system/team.h"

namespace common::print {

// Rows of a matrix as the drivers print them, "%.3f " per value and "\n"
// after each row, formatted on several threads where there are many.  The
// rows are cut into shares of at most 16384 values, which the threads,
// this one among them, take in order: each formats its share into a
// buffer of its own, waits for the share before it to be written, writes
// its own and takes the next.  So the buffers stay within 16384 x 49 bytes
// each however long the values, the threads start once, and the writing
// of one share overlaps the formatting of the next.  A thread that gets no
// buffer prints its shares value by value when their turn comes, and
// those of a thread that cannot start are taken by the others: the output
// is the same either way.
class RowPrinter {
public:
    // At most one thread for each of `processors`.
    RowPrinter(std::FILE* out, float* const* rows, int n, int m, long processors)
        : out_(out), rows_(rows), n_(n), m_(m), processors_(processors)
    {
    }

    static constexpr long share_values = 16384;
    // What each thread beyond this one takes: its share's text and stack.
    static constexpr unsigned long long thread_bytes =
        share_values * (longest + 1) + share_values + system::thread_stack + system::stack_guard;

    // Returns 0, or why the first write that failed on another thread
    // failed (a failed write on this one leaves errno saying why, as the
    // C library's own do).
    int print()
    {
        const long threads = processors_ > long(system::most_threads) ? long(system::most_threads) : processors_;
        // Few values, or rows too long to share out, go value by value, as
        // does everything when there is no memory for the shares.
        Round* round = nullptr;
        if (threads >= 2 && m_ > 0 && m_ <= share_values && static_cast<long long>(n_) * m_ >= 4 * share_values)
            round = system::make_on_heap<Round>();
        if (round == nullptr) {
            print_rows(0, n_);
            return 0;
        }
        round->printer = this;
        round->rows_per_share = share_values / m_;
        round->shares = (n_ + round->rows_per_share - 1) / round->rows_per_share;
        round->team.start(static_cast<unsigned>(threads - 1), member, round);
        take_shares(*round);
        round->team.join_all();
        const int error = round->error;
        system::unmake(round);
        return error;
    }

private:
    // What the threads share: the shares, the next that none has taken,
    // and how many are written, with the lock that guards the count and a
    // signal for each of the shares that can be on their way at once (one a
    // thread), so that a share written wakes only the thread of the next;
    // off the stack, which may be small.
    struct Round {
        const RowPrinter* printer;
        long rows_per_share = 0, shares = 0, next = 0;
        long written = 0;
        int error = 0; // why the first write that failed failed
        pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
        pthread_cond_t turn[system::most_threads];
        system::Team team;

        Round()
        {
            for (pthread_cond_t& t : turn)
                pthread_cond_init(&t, nullptr);
        }
        ~Round()
        {
            for (pthread_cond_t& t : turn)
                pthread_cond_destroy(&t);
        }
    };

    // A count below zero prints no values, as it makes a loop run no times.
    std::size_t row_length() const { return m_ > 0 ? static_cast<std::size_t>(m_) : 0; }

    void print_rows(long first, long last) const
    {
        Printer out(out_);
        for (long i = first; i < last; ++i) {
            out.values(rows_[i], row_length());
            out.newline();
        }
    }

    // The text of rows [first, last) at q, and its end.
    char* format(char* q, long first, long last) const
    {
        const Implementation& with = chosen();
        for (long i = first; i < last; ++i) {
            q = with.values(q, rows_[i], row_length());
            *q++ = '\n';
        }
        return q;
    }

    // On every thread: shares in order until none is left, each written
    // once all before it are.
    static void take_shares(Round& round)
    {
        const RowPrinter& p = *round.printer;
        const long rows = round.rows_per_share;
        char* const text = static_cast<char*>(
            std::malloc(static_cast<std::size_t>(rows * p.m_) * (longest + 1) + static_cast<std::size_t>(rows) + 1));
        for (long k; (k = __atomic_fetch_add(&round.next, 1, __ATOMIC_RELAXED)) < round.shares;) {
            const long first = k * rows, last = first + rows < p.n_ ? first + rows : p.n_;
            const char* const end = text != nullptr ? p.format(text, first, last) : nullptr;
            pthread_mutex_lock(&round.lock);
            while (round.written != k)
                pthread_cond_wait(&round.turn[k % system::most_threads], &round.lock);
            pthread_mutex_unlock(&round.lock);
            if (text != nullptr)
                std::fwrite(text, 1, static_cast<std::size_t>(end - text), p.out_);
            else
                p.print_rows(first, last);
            // errno is each thread's own: the caller learns from the stream
            // that a write failed, and from what print returns why.
            if (std::ferror(p.out_) && round.error == 0)
                round.error = errno != 0 ? errno : EIO;
            pthread_mutex_lock(&round.lock);
            round.written = k + 1;
            pthread_cond_signal(&round.turn[(k + 1) % system::most_threads]);
            pthread_mutex_unlock(&round.lock);
        }
        std::free(text);
    }

    static void member(void* argument, unsigned) { take_shares(*static_cast<Round*>(argument)); }

    std::FILE* out_;
    float* const* rows_;
    int n_, m_;
    long processors_;
};

} // namespace common::print
