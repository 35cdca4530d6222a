// The drivers' input, taken from the stream a chunk at a time.  The buffer
// holds the bytes from the cursor on, where the conversion at hand begins;
// everything before the cursor is dropped at the next refill, so white
// space and rejected text of any length cost no more than one chunk, and
// only a number longer than a chunk makes the buffer grow.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace bytes {

// The bytes that another reader of a stream read past where this one goes
// on, handed back to it: from malloc, with at least one byte beyond them;
// whether the stream ended after them, and an error met on the way.
struct Leftover {
    char* bytes = nullptr;
    std::size_t length = 0;
    bool ended = false;
    int error = 0;
};

class Input {
public:
    // How a descriptor is read: read(2), or what the tests put in its place.
    using Read = ssize_t (*)(int fd, char* buffer, std::size_t n);
    static ssize_t system_read(int fd, char* buffer, std::size_t n) { return ::read(fd, buffer, n); }

    // Reads `in` from where it stands.  A stream with a descriptor is read
    // with read(2), which returns what is there, so that an answer does not
    // wait for input it will never need; no one else may read the stream.
    Input(std::FILE* in, std::size_t chunk, Read read = system_read)
        : in_(in), fd_(fileno(in)), chunk_(chunk > 0 ? chunk : 1), read_(read)
    {
        start_ = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1;
        if (start_ < 0 && fd_ >= 0)
            enlarge_pipe(fd_);
    }

    // A file that can seek is left just past the last byte consumed, as the
    // C library leaves it at exit, so that whoever reads it next goes on
    // from there.
    ~Input()
    {
        if (start_ >= 0)
            ::lseek(fd_, start_ + static_cast<off_t>(offset()), SEEK_SET);
        std::free(buf_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    char* cursor() const { return buf_ + pos_; }
    char* limit() const { return buf_ + end_; }
    // Everything before p is consumed.
    void consume_to(const char* p) { pos_ = static_cast<std::size_t>(p - buf_); }

    // Appends what the stream has next, keeping every byte from the cursor
    // on, with one byte spare behind them; pointers into the buffer do not
    // survive it.  False at the end of input or on an error of the stream.
    bool refill()
    {
        if (at_end_)
            return false;
        if (pos_ > 0) {
            std::memmove(buf_, buf_ + pos_, end_ - pos_);
            dropped_ += pos_;
            end_ -= pos_;
            pos_ = 0;
        }
        if (capacity_ - end_ <= chunk_ / 2 + 1 &&
            !grow(end_ + chunk_ + 1 > 2 * capacity_ ? end_ + chunk_ + 1 : 2 * capacity_)) {
            fail(ENOMEM); // a number longer than the memory left for it
            return false;
        }
        const std::size_t room = capacity_ - end_ - 1 < chunk_ ? capacity_ - end_ - 1 : chunk_;
        ssize_t got;
        if (fd_ >= 0) {
            do
                got = read_(fd_, buf_ + end_, room);
            while (got < 0 && errno == EINTR);
        } else {
            got = static_cast<ssize_t>(std::fread(buf_ + end_, 1, room, in_));
            if (got == 0 && std::ferror(in_))
                got = -1;
        }
        if (got <= 0) {
            if (got < 0)
                error_ = errno;
            at_end_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(got);
        return true;
    }

    // Bytes consumed, as ftell would count them, and bytes taken from the
    // stream.
    unsigned long long offset() const { return dropped_ + pos_; }
    unsigned long long taken() const { return dropped_ + end_; }

    // Whether reading stopped on an error of the stream rather than its end,
    // and the errno value of that error.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

    // Reading ends with an error that is not the stream's own, such as no
    // memory to hold what it reads.
    void fail(int error)
    {
        error_ = error;
        at_end_ = true;
    }

    // For reading a regular file elsewhere than through this buffer: its
    // descriptor (-1 for a stream without one or one that cannot seek) and
    // where the cursor stands in it.
    int seekable_descriptor() const { return start_ >= 0 ? fd_ : -1; }
    int descriptor() const { return fd_; }
    off_t file_offset() const { return start_ + static_cast<off_t>(offset()); }

    // The cursor moves to `at` in the file, and reading goes on from there;
    // what the buffer held is dropped.  `error`: an error of the stream met
    // on the way, which ends reading.
    void move_to(off_t at, int error)
    {
        dropped_ = static_cast<unsigned long long>(at - start_);
        pos_ = end_ = 0;
        at_end_ = false;
        if (error != 0) {
            error_ = error;
            at_end_ = true;
        } else if (::lseek(fd_, at, SEEK_SET) < 0) {
            error_ = errno;
            at_end_ = true;
        }
    }

    // For reading a stream elsewhere: the cursor moves to `at` bytes from
    // the start, where what was read past it comes first (the buffer's
    // now), then the stream after it unless it has ended.
    void resume(unsigned long long at, const Leftover& left)
    {
        std::free(buf_);
        buf_ = left.bytes;
        capacity_ = left.bytes != nullptr ? left.length + 1 : 0;
        pos_ = 0;
        end_ = left.length;
        dropped_ = at;
        at_end_ = left.ended || left.error != 0;
        error_ = left.error;
    }

    // A pipe holds 64 KiB by default, so that its writer and its reader
    // take turns 64 KiB at a time; enlarged to a mebibyte (or as far as
    // /proc/sys/fs/pipe-max-size allows), each runs ahead of the other.
    // Where the system refuses, or fd is no pipe, nothing changes.
    static void enlarge_pipe(int fd)
    {
        struct stat about;
        if (::fstat(fd, &about) != 0 || !S_ISFIFO(about.st_mode) || ::fcntl(fd, F_GETPIPE_SZ) >= pipe_size)
            return;
        if (::fcntl(fd, F_SETPIPE_SZ, pipe_size) >= 0)
            return;
        if (std::FILE* most = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
            int size = 0;
            if (std::fscanf(most, "%d", &size) == 1 && size > 0 && size < pipe_size)
                ::fcntl(fd, F_SETPIPE_SZ, size);
            std::fclose(most);
        }
    }

private:
    static constexpr int pipe_size = 1 << 20;

    bool grow(std::size_t size)
    {
        char* bigger = static_cast<char*>(std::realloc(buf_, size));
        if (bigger == nullptr)
            return false;
        buf_ = bigger;
        capacity_ = size;
        return true;
    }

    std::FILE* in_;
    int fd_;
    std::size_t chunk_;
    Read read_;
    off_t start_;
    char* buf_ = nullptr;
    std::size_t capacity_ = 0, pos_ = 0, end_ = 0;
    unsigned long long dropped_ = 0;
    bool at_end_ = false;
    int error_ = 0;
};

} // namespace bytes
