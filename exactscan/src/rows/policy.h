// When the reader's threads read, and how many: one rule for a file and a
// pipe.  A regular file is read by threads once 4 MiB or more of it are
// left, a thread for each MiB; a pipe, whose length is not known, once
// the elements wanted take as much memory as a file would need to have
// left (2^20 of them), a thread for each 128 Ki elements, and no more than
// pipe_most: the writer sets the pace, which a few threads keep up with,
// and more only take processors from the writer and make the windows it
// must fill larger (40 MB of "%.6g" from cat on this 15-processor machine:
// 33 ms on four processors, 53 ms on all); either way no more than the
// processors the run may use.  A file's slices are the smaller the more
// threads read it (file_slice).  A pipe's are 32 KiB, a quarter of a
// file's on two threads, so that the windows the writer fills are 256 KiB
// on four threads where they were 1 MiB (37 MB of "%.6g" from cat: 11 to
// 17 % less time on all processors, 5 to 7 % on two; slices of 16 or 64
// KiB gained less, and the writer's pieces asked for in 64 to 256 KiB
// reads, not at all).
// The tests force threads on small inputs, and slices of a few bytes, with
// a policy of their own.
#pragma once

#include <cstddef>

#include "rows/parallel.h"

namespace exactscan::rows {

struct Policy {
    // The processors the run may use; or, where `processors_of` is given,
    // what it says when asked, which is only once threads would pay (the
    // library's look-up of its process's limits reads files of /proc).
    long processors = 1;
    long (*processors_of)(const void* context) = nullptr;
    const void* context = nullptr;
    unsigned long long file_from = 4ull << 20;
    std::size_t pipe_from = std::size_t(1) << 20;
    long pipe_most = 4;
    unsigned threads = 0; // 0: as the input is worth; else this many, whatever it is
    // A file's slices (0: as file_slice chooses) and a pipe's.
    std::size_t slice = 0, pipe_slice = default_slice / 4;

    // Threads on any input, `threads` of them, reading slices of `slice`.
    static Policy forced(unsigned threads, std::size_t slice = default_slice)
    {
        Policy p;
        p.file_from = 0;
        p.pipe_from = 0;
        p.threads = threads;
        p.slice = p.pipe_slice = slice;
        return p;
    }

    // A file's slices for `threads` threads, where no size is set: the more
    // threads, the smaller, 128 KiB for two, 64 KiB for up to four, 32 KiB
    // for more.  Each thread's two windows are four slices, so that on 15
    // threads slices of 128 KiB made 7.5 MiB of fresh window memory, whose
    // pages the threads fault in at once, the likely cost.  37 MB of
    // "%.6g" (medians of three to five rounds, 128, 64 and 32 KiB): on 15
    // processors 11.5, 9.6 and 9.3 ms; on 8, 11.3, 10.0 and 9.7; on 4,
    // 13.2, 12.6 and 12.6; on two, 18.3, 18.2 and 18.9.
    std::size_t file_slice(unsigned threads) const
    {
        if (slice != 0)
            return slice;
        return threads <= 2 ? default_slice : threads <= 4 ? default_slice / 2 : default_slice / 4;
    }

    // The threads, this one among them, for a file of `left` bytes left.
    long for_file(unsigned long long left) const
    {
        return left == 0 || left < file_from ? 1 : within(static_cast<long>(left >> 20) + 1);
    }

    // The threads for a pipe when `count` elements are wanted.
    long for_pipe(std::size_t count) const
    {
        const long worth = static_cast<long>(count >> 17) + 1;
        return count < pipe_from ? 1 : within(worth < pipe_most ? worth : pipe_most);
    }

private:
    long within(long worth) const
    {
        if (threads > 0)
            return threads;
        const long most = processors_of != nullptr ? processors_of(context) : processors;
        return most < worth ? most : worth;
    }
};

} // namespace exactscan::rows
