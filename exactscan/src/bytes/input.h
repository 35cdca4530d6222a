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

namespace exactscan::bytes {

// The bytes that another reader of a stream read past where this one goes
// on, handed back to it: from malloc, with at least one byte beyond them;
// whether the stream ended after them, and an error met on the way.
struct Leftover {
    char* bytes = nullptr;
    std::size_t length = 0;
    bool ended = false;
    int error = 0;
};

// How a reader takes its stream: how a descriptor is read (read(2), or
// what the tests put in its place); whether a pipe is enlarged; whether a
// seekable input is left just past what was consumed when the reader goes;
// and the most its buffer may grow to.
using Read = ssize_t (*)(int fd, char* buffer, std::size_t n);
inline ssize_t system_read(int fd, char* buffer, std::size_t n) { return ::read(fd, buffer, n); }

struct Opening {
    Read read = system_read;
    bool enlarge_pipe = false;
    bool give_back = false;
    unsigned long long most = ~0ull;
};

// The bytes that a FILE had buffered already and not handed out, which
// come before what its descriptor gives: glibc's own count of them.
inline std::size_t pending(std::FILE* in)
{
#ifdef __GLIBC__
    return in->_IO_read_ptr < in->_IO_read_end ? static_cast<std::size_t>(in->_IO_read_end - in->_IO_read_ptr) : 0;
#else
    (void)in;
    return 0;
#endif
}

class Input {
public:
    // Reads `in` (a FILE, which may have no descriptor, or nullptr) or the
    // descriptor `fd` from where it stands.  A descriptor is read with
    // read(2), or a seekable one with pread(2), which return what is
    // there, so that an answer does not wait for input it will never
    // need; no one else may read it.  The bytes that `in` had buffered
    // come first.
    Input(std::FILE* in, int fd, std::size_t chunk, const Opening& how)
        : in_(in), fd_(fd), chunk_(chunk > 0 ? chunk : 1), how_(how)
    {
        start_ = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1;
        if (start_ < 0 && fd_ >= 0 && how_.enlarge_pipe)
            enlarge_pipe(fd_);
        if (in_ != nullptr && fd_ >= 0)
            take_pending();
    }

    // With `give_back`, a file that can seek is left just past the last
    // byte consumed, as the C library leaves it at exit, so that whoever
    // reads it next goes on from there.
    ~Input()
    {
        if (how_.give_back)
            give_back();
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
        std::size_t room = capacity_ - end_ - 1 < chunk_ ? capacity_ - end_ - 1 : chunk_;
        // A file's first read asks for less: it is mostly for a header,
        // after which threads may read the rest of the file again
        // themselves, and the pages of a fresh buffer cost the one thread
        // time before any other starts (a millisecond for a mebibyte).
        // What a pipe gives is kept, however it goes on.
        if (start_ >= 0 && taken() == 0 && room > first_read)
            room = first_read;
        ssize_t got;
        if (start_ >= 0) {
            do
                got = ::pread(fd_, buf_ + end_, room, start_ + static_cast<off_t>(taken()));
            while (got < 0 && errno == EINTR);
        } else if (fd_ >= 0) {
            do
                got = how_.read(fd_, buf_ + end_, room);
            while (got < 0 && errno == EINTR);
        } else if (in_ == nullptr) {
            got = -1; // no stream and no descriptor to read
            errno = EBADF;
        } else {
            got = static_cast<ssize_t>(std::fread(buf_ + end_, 1, room, in_));
            if (got == 0 && std::ferror(in_))
                got = -1;
        }
        if (got <= 0) {
            if (got < 0)
                fail(errno != 0 ? errno : EIO);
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
    // and the errno value of that error; for an error of the buffer's own
    // limit, that limit.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    unsigned long long error_limit() const { return error_limit_; }
    unsigned long long error_offset() const { return error_offset_; }

    // Reading ends with an error that is not the stream's own, such as no
    // memory to hold what it reads.
    void fail(int error)
    {
        if (error_ == 0)
            error_offset_ = taken();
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
        if (error != 0)
            fail(error);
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
        if (left.error != 0)
            fail(left.error);
    }

    // A seekable input is left just past the last byte consumed: through
    // its FILE where there is one, so that the FILE reads on from there.
    // The C library's seek may read ahead into the FILE's buffer; a flush
    // of a stream that reads puts its descriptor where the stream stands,
    // so that whoever reads the descriptor next goes on from there too.
    void give_back() const
    {
        if (start_ < 0)
            return;
        if (in_ != nullptr) {
            fseeko(in_, file_offset(), SEEK_SET);
            std::fflush(in_);
        } else {
            ::lseek(fd_, file_offset(), SEEK_SET);
        }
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
        if (size > how_.most) {
            if (error_ == 0)
                error_limit_ = how_.most;
            return false;
        }
        char* bigger = static_cast<char*>(std::realloc(buf_, size));
        if (bigger == nullptr)
            return false;
        buf_ = bigger;
        capacity_ = size;
        return true;
    }

    // The bytes the FILE had buffered become the buffer's first, taken
    // from it with fread, which hands them out without reading further.
    // The descriptor stands after them, so a seekable input begins that
    // many bytes before its offset.
    void take_pending()
    {
        for (std::size_t n; (n = pending(in_)) > 0;) {
            if (!grow(end_ + n + chunk_ + 1)) {
                fail(ENOMEM);
                return;
            }
            end_ += std::fread(buf_ + end_, 1, n, in_);
        }
        if (start_ >= 0)
            start_ -= static_cast<off_t>(end_);
    }

    static constexpr std::size_t first_read = std::size_t(64) << 10;

    std::FILE* in_;
    int fd_;
    std::size_t chunk_;
    Opening how_;
    off_t start_;
    char* buf_ = nullptr;
    std::size_t capacity_ = 0, pos_ = 0, end_ = 0;
    unsigned long long dropped_ = 0;
    bool at_end_ = false;
    int error_ = 0;
    unsigned long long error_limit_ = 0, error_offset_ = 0;
};

} // namespace exactscan::bytes
