// Where the reader's threads take their bytes from: a window of the input
// at a time, cut into slices that the threads take in turn.  A regular
// file and a pipe are two sources of windows, each kept in two buffers.
//
// A file's windows stand still: every thread reads the slices it takes
// with pread, into the buffer of the window's turn (0 or 1); while the
// threads convert one window, they read the next into the other buffer,
// so that its copying shares the memory's time with the conversion
// instead of all threads copying at once, and the threads meet once a
// window instead of twice.
//
//   slice(i, begin, turn)  slice i of the window at `begin`, read into
//                          bytes(turn) + i * slice size;
//   goes_on(begin, data)   whether the file goes on after the window's
//                          `data` bytes;
//   hand_back(at)          nothing: the one reader reads the file again.
//
// A pipe's windows move: one thread reads the pipe in order, and the
// others wait for it.
//
//   open(begin, wanted)   one thread, before the slices: the window that
//                         begins at `begin`, where `wanted` more elements
//                         are wanted;
//   slice(i, begin)       every thread, for each slice it takes: the
//                         slice's bytes, in bytes() + i * slice size;
//   goes_on(begin, data)  whether input follows the window's `data` bytes;
//   ahead(usable, wanted) one thread, once the window is planned and a
//                         next one follows from `usable`: a head start on
//                         it while the others convert;
//   turn()                one thread, between two windows, while the
//                         others wait;
//   hand_back(at)         once the threads are done and the one reader
//                         goes on from `at`: the bytes read past it.
//
// A file's slices are each read with pread by the thread that takes them,
// so that an error of the file is an error and not a signal; its next
// window reads again the bytes after the last white space of this one.  A
// pipe is read in order by one thread into two buffers in turn: while the
// others convert one window, it reads the next after the bytes that this
// one left over; the bytes it read past the one reader's place are handed
// back to it.  Only the C library is used.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bytes/input.h"
#include "bytes/white_space.h"

namespace exactscan::bytes {

// How the windows read: a file with pread, [at, at + n) into buffer, fewer
// bytes at the file's end, -1 on an error; a pipe with read, what it holds
// up to n bytes, 0 at its end.  The tests read through reads of their own
// that change a file between two readings, or end a pipe early.
struct SystemReads {
    static ssize_t read_at(int fd, char* buffer, std::size_t n, off_t at)
    {
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, buffer + got, n - got, at + static_cast<off_t>(got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return -1;
            if (r == 0)
                break;
            got += static_cast<std::size_t>(r);
        }
        return static_cast<ssize_t>(got);
    }

    static ssize_t read(int fd, char* buffer, std::size_t n) { return ::read(fd, buffer, n); }
};

// One slice's bytes: how many (0 past the input's end), and an error: an
// errno value, or `shrunk` where a file gave fewer bytes than it held,
// which ends the window there.
struct SliceBytes {
    std::size_t got;
    int error;
};
constexpr int shrunk = -1;

template <typename Reads = SystemReads>
class FileWindows {
public:
    // Two slices a thread in each of the two windows: the memory that one
    // window of four slices had.  Windows of four slices each, twice the
    // memory, cost more in its fresh pages than they gained (37 MB of
    // "%.6g": 7 % more time on all processors, 4 % on two); four slices of
    // 64 KiB did no better than two of 128, and one of 256 KiB was slower
    // on all processors.
    static constexpr unsigned slices_per_thread = 2;

    // `memory` holds two windows of `half` bytes each: slices_per_thread
    // slices of `slice` bytes for each thread that may start.
    FileWindows(int fd, off_t file_end, std::size_t slice, char* memory, std::size_t half)
        : fd_(fd), file_end_(file_end), slice_(slice), buffer_(memory), half_(half)
    {
    }

    void set_slices(unsigned slices) { slices_ = slices; }
    char* bytes(unsigned turn) const { return buffer_ + turn * half_; }

    SliceBytes slice(unsigned i, off_t window_begin, unsigned turn)
    {
        const off_t begin = window_begin + static_cast<off_t>(i * slice_);
        const std::size_t left = begin < file_end_ ? static_cast<std::size_t>(file_end_ - begin) : 0;
        const std::size_t want = left < slice_ ? left : slice_;
        if (want == 0)
            return {0, 0};
        errno = 0;
        const ssize_t got = Reads::read_at(fd_, bytes(turn) + i * slice_, want, begin);
        if (got < 0)
            return {0, errno != 0 ? errno : EIO};
        return {static_cast<std::size_t>(got), static_cast<std::size_t>(got) < want ? shrunk : 0};
    }

    bool goes_on(off_t begin, std::size_t data) const
    {
        return data == slices_ * slice_ && begin + static_cast<off_t>(data) < file_end_;
    }

    // The one reader reads the file again from where it goes on.
    Leftover hand_back(off_t) { return {}; }

private:
    int fd_;
    off_t file_end_;
    std::size_t slice_;
    char* buffer_;
    std::size_t half_;
    unsigned slices_ = 0;
};

template <typename Reads = SystemReads>
class PipeWindows {
public:
    // Two slices a thread in each of the two buffers, as a file has.
    static constexpr unsigned slices_per_thread = 2;

    // `memory` holds two buffers of `half` bytes; the `prefix_length`
    // bytes at `prefix`, which the one reader had taken from the pipe
    // already, come first.  `count_edges` counts the tokens that have
    // come, as the chosen implementation does.
    PipeWindows(int fd, std::size_t slice, char* memory, std::size_t half, const char* prefix,
                std::size_t prefix_length, CountEdges count_edges)
        : fd_(fd), slice_(slice), buffer_(memory), other_(memory + half), carry_(prefix_length),
          fresh_(prefix_length > 0), count_edges_(count_edges)
    {
        std::memcpy(buffer_, prefix, prefix_length);
        const int size = ::fcntl(fd, F_GETPIPE_SZ);
        piece_ = size > 0 && static_cast<std::size_t>(size) > piece_ ? static_cast<std::size_t>(size) : piece_;
    }

    void set_slices(unsigned slices) { slices_ = slices; }
    char* bytes() const { return buffer_; }

    void open(off_t begin, std::size_t wanted)
    {
        const Fill f = fill(buffer_, carry_, wanted, fresh_);
        filled_ = f.filled;
        ended_ = f.ended;
        error_ = f.error != 0 ? f.error : error_;
        begin_ = begin;
    }

    // Slice i of what open() put in the buffer; the window's first slice
    // carries the pipe's error, so that it ends the window before any byte.
    SliceBytes slice(unsigned i, off_t)
    {
        const std::size_t begin = i * slice_;
        const std::size_t rest = filled_ > begin ? filled_ - begin : 0;
        return {rest < slice_ ? rest : slice_, i == 0 ? error_ : 0};
    }

    // A pipe goes on until it ends, however much a window holds.
    bool goes_on(off_t, std::size_t) const { return !ended_; }

    void ahead(std::size_t usable, std::size_t wanted)
    {
        ahead_carried_ = filled_ - usable;
        std::memcpy(other_, buffer_ + usable, ahead_carried_);
        ahead_ = fill(other_, ahead_carried_, wanted, true);
        read_ahead_ = true;
    }

    void turn()
    {
        std::swap(buffer_, other_);
        carry_ = ahead_.filled;
        fresh_ = ahead_.filled > ahead_carried_;
        ended_ = ahead_.ended;
        error_ = ahead_.error;
        read_ahead_ = false;
    }

    // The window's bytes from `at` on, then those read ahead after the ones
    // they carried over, from malloc, with a byte to spare behind them, and
    // whether the pipe ended after them: an end is final, as the C
    // library's end of file is, even where a pipe would give more later.
    Leftover hand_back(off_t at)
    {
        Leftover left;
        if (at < begin_)
            return left;
        const std::size_t used = static_cast<std::size_t>(at - begin_);
        const std::size_t rest = filled_ > used ? filled_ - used : 0;
        const std::size_t ahead = read_ahead_ ? ahead_.filled - ahead_carried_ : 0;
        left.bytes = static_cast<char*>(std::malloc(rest + ahead + 1));
        if (left.bytes == nullptr) {
            left.error = ENOMEM; // what the pipe gave cannot be kept
            return left;
        }
        std::memcpy(left.bytes, buffer_ + used, rest);
        std::memcpy(left.bytes + rest, other_ + ahead_carried_, ahead);
        left.length = rest + ahead;
        left.ended = read_ahead_ ? ahead_.ended : ended_;
        left.error = read_ahead_ ? ahead_.error : 0;
        return left;
    }

private:

    // What a reading into a buffer left: the bytes in it, and whether the
    // pipe ended, with an error or not.
    struct Fill {
        std::size_t filled = 0;
        bool ended = false;
        int error = 0;
    };

    // Reads the pipe into `buffer` after the `have` bytes it holds, up to
    // the window's end, the pipe's end or an error, or until the tokens
    // that end in it (white space follows them) are as many as the
    // elements `wanted`: no conversion needs the bytes after those.  It
    // waits for bytes as long as it takes only when none have come
    // (`fresh`: some had, before); after that, every read is preceded by a
    // poll that waits no more than a millisecond, and where nothing comes
    // in that time, what the buffer holds is converted.  Even a read that
    // gave all it asked for may have emptied the pipe (it asked for the
    // pipe's whole size, and the pipe was full), so a read without a poll
    // could wait for the writer for bytes that no conversion needs.
    Fill fill(char* buffer, std::size_t have, std::size_t wanted, bool fresh) const
    {
        const std::size_t window = slices_ * slice_;
        Fill f{have, ended_, 0};
        std::size_t ends = 0;
        unsigned before = 1; // the byte before the window is white space, or a token begins with it
        for (std::size_t counted = 0;; fresh = true) {
            // Tokens are counted once there could be as many as wanted:
            // each takes two bytes with the white space after it.
            if (f.filled / 2 + 1 >= wanted) {
                ends += count_edges_(buffer + counted, f.filled - counted, &before, Edge::End);
                counted = f.filled;
            }
            if (f.filled == window || ends >= wanted || f.ended)
                return f;
            pollfd ready{fd_, POLLIN, 0};
            if (fresh && ::poll(&ready, 1, 1) == 0)
                return f;
            // A pipe gives what it holds; asked for much more than it can
            // hold, it gives it more slowly.
            const std::size_t ask = window - f.filled < piece_ ? window - f.filled : piece_;
            const ssize_t got = Reads::read(fd_, buffer + f.filled, ask);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                f.error = got < 0 ? (errno != 0 ? errno : EIO) : 0;
                f.ended = true;
                return f;
            }
            f.filled += static_cast<std::size_t>(got);
        }
    }

    int fd_;
    std::size_t slice_, piece_ = std::size_t(64) << 10;
    char* buffer_;
    char* other_;
    unsigned slices_ = 0;
    // The window: what it carried over from the last, what it holds, and
    // whether the last bytes it read had just come; where it begins;
    // whether the pipe has ended, or failed.
    std::size_t carry_, filled_ = 0;
    bool fresh_;
    CountEdges count_edges_;
    off_t begin_ = 0;
    bool ended_ = false;
    int error_ = 0;
    // What was read ahead into the other buffer, of which the first
    // ahead_carried_ bytes were carried over.
    bool read_ahead_ = false;
    std::size_t ahead_carried_ = 0;
    Fill ahead_;
};

} // namespace exactscan::bytes
