// Reading the elements of a regular file or a pipe on several threads,
// for the drivers' reader.  The input is worked through in windows of a
// few slices per thread, which the threads take in turn: each slice is
// read into the window's buffer and the tokens (runs of bytes that are not
// white space) that begin in it counted, 16 bytes at a time; the counts
// say which element each slice's first token is; then the slices' tokens
// are converted in place, as long as "%f" takes each whole, up to the
// white space after it (a plain decimal, a hex float, inf, nan, or a
// failure such as a lone sign, which stores nothing).  A window ends after
// its last white space, so that every token it converts lies whole in its
// buffer; the bytes after it begin the next.
//
// Every byte that decides an element is read once, and both the count and
// the conversion look at that one reading: a file that changes while it is
// read gives the elements of what was read, never a count of one state and
// values of another.  Windows stop once the elements wanted are converted,
// so no more than a window is read past the last byte that scanf would
// look at.  At the first token that "%f" does not take whole, at a file
// that ends sooner than it did (it shrank), and at a window with no white
// space in it, the one reader takes over and decides everything from there
// on, exactly as before: what is stored, and where reading stops, are what
// scanf gives.  Files are read with pread, so that an error of the file is
// an error and not a signal.
//
// A pipe is read in order, by one thread, into two buffers in turn: while
// the others convert one window, it reads the next one after the bytes
// that the first did not use, then joins them.  It reads only while
// elements are wanted that the bytes so far do not end, and once some
// bytes have come it waits no more than a millisecond for others, so the
// threads wait for a pipe only when the one reader would; what they took
// past the one reader's place is handed back to it.  Only the C library is
// used (its threads included).
#pragma once

#include <emmintrin.h>
#include <poll.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "numbers/decimal.h"
#include "system/limits.h"
#include "numbers/grammar.h"

namespace scan::parallel {

// Where the one reader goes on: the first element it converts, the file
// offset it converts it from, an error of the file met on the way, and the
// end of the elements that threads stored from `element` on, which it must
// decide afresh.
struct Resume {
    std::size_t element;
    off_t at;
    int error;
    std::size_t written;
};

// The bits set in a 16-bit mask, by halves, without a call into the
// compiler's runtime (POPCNT is not on every x86-64).
inline unsigned bits_set(unsigned x)
{
    x = x - ((x >> 1) & 0x5555);
    x = (x & 0x3333) + ((x >> 2) & 0x3333);
    x = (x + (x >> 4)) & 0x0F0F;
    return (x + (x >> 8)) & 0x1F;
}

// Token starts in p[0, n), 16 bytes at a time: a byte that is not white
// space after one that is; or, with `ends`, token ends: white space after a
// byte that is not.  *before says whether the byte before p is white space.
inline std::size_t count_edges(const char* p, std::size_t n, unsigned* before, bool ends)
{
    std::size_t edges = 0, k = 0;
    const unsigned kind = ends ? 0xFFFF : 0;
    for (; k + 16 <= n; k += 16) {
        const unsigned blank = white_space(p + k);
        edges += bits_set((blank ^ (blank << 1 | *before)) & ~(blank ^ kind) & 0xFFFF);
        *before = blank >> 15;
    }
    for (; k < n; ++k) {
        const unsigned blank = is_space(static_cast<unsigned char>(p[k]));
        edges += blank != *before && blank == static_cast<unsigned>(ends);
        *before = blank;
    }
    return edges;
}

inline std::size_t count_starts(const char* p, std::size_t n, unsigned* before)
{
    return count_edges(p, n, before, false);
}

inline std::size_t count_ends(const char* p, std::size_t n, unsigned* before)
{
    return count_edges(p, n, before, true);
}

// How the threads read: a file with pread, [at, at + n) into buffer, fewer
// bytes at the file's end, -1 on an error; a pipe with read, what it holds
// up to n bytes, 0 at its end.  The tests read through sources of their
// own that change the file between two readings, or end a pipe early.
struct FileSource {
    static ssize_t read(int fd, char* buffer, std::size_t n) { return ::read(fd, buffer, n); }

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
};

// A window is slices_per_thread slices for each thread, which the threads
// take in turn as they come free, so that one slowed down holds up the
// others little.
constexpr std::size_t default_slice = std::size_t(128) << 10;
constexpr unsigned most_threads = 64, slices_per_thread = 4, most_slices = most_threads * slices_per_thread;

// A barrier whose number of parties is set once it is known how many
// threads started; until then no one passes it.
struct Barrier {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t passed = PTHREAD_COND_INITIALIZER;
    unsigned parties = 0, waiting = 0;
    unsigned long generation = 0;

    void set_parties(unsigned n)
    {
        pthread_mutex_lock(&lock);
        parties = n;
        pthread_mutex_unlock(&lock);
    }

    void wait()
    {
        pthread_mutex_lock(&lock);
        const unsigned long mine = generation;
        if (++waiting == parties) {
            waiting = 0;
            ++generation;
            pthread_cond_broadcast(&passed);
        } else {
            while (mine == generation)
                pthread_cond_wait(&passed, &lock);
        }
        pthread_mutex_unlock(&lock);
    }
};

// What was found in one slice of the current window, on cache lines of its
// own that only the thread that took it writes.
struct alignas(64) Slice {
    // Read and counted: the bytes read (-1 on an error, with its errno;
    // -1 in `error` alone when fewer came than the file held), the token
    // starts after its first byte, and whether that byte is white space.
    ssize_t got = 0;
    int error = 0;
    std::size_t starts = 0;
    bool first_blank = true;
    // Converted: whether it had elements to convert, the element after the
    // last one stored, and where it stopped: the offset of a token it would
    // not take, or the end of the last token it converted; whether it
    // converted every token it had.  What follows a window is decided from
    // these alone, as the next window's reading overwrites the rest.
    bool had_elements = false;
    std::size_t stopped = 0;
    off_t at = 0;
    bool complete = true;
};

// A window: its first byte in the file (a token may begin there) and the
// element of its first token.
struct Window {
    off_t begin;
    std::size_t element;
};

// What every thread works out alike from the slices of a window, once all
// are read: the slices read in one piece from the window's start, where
// the usable bytes end (after the last white space), the tokens in them,
// and whether a next window follows.
struct Plan {
    unsigned used = 0;
    std::size_t data = 0, usable = 0, total = 0;
    int error = 0;        // an error of the file: nothing more is read
    bool another = false; // a next window follows, from usable
};

constexpr std::size_t pipe_piece = std::size_t(64) << 10;

// What a reading of a stream into a window's buffer left: the bytes in
// it, and whether the stream ended, with an error or not.
struct Fill {
    std::size_t filled;
    bool ended;
    int error;
};

struct Shared {
    int fd;
    off_t file_end;
    float* const* rows;
    std::size_t columns, count, slice;
    off_t from;            // where the first window begins
    char* buffer;          // the window's slices, one after another
    unsigned threads = 1;  // set once they have started
    unsigned slices = 1;   // in a window: slices_per_thread for each thread
    unsigned named = 0;    // threads that know their number (under the barrier's lock)
    unsigned next[2] = {}; // the next slice to take, while reading and while converting
    // A stream (a pipe) is read in order by one thread: while the others
    // convert a window, it reads the next into the other buffer, after the
    // bytes of this one that follow its last white space; then it joins
    // them.  The window's bytes, and whether it began with some that had
    // just come (not only those carried over); where it begins; whether
    // the stream has ended, or failed.  What was read ahead, of which the
    // first ahead_carried bytes were carried over.
    bool stream = false;
    char* other = nullptr;
    std::size_t carry = 0, filled = 0;
    bool fresh = false;
    off_t window_begin = 0;
    bool stream_ended = false;
    int stream_error = 0;
    bool read_ahead = false;
    std::size_t ahead_carried = 0;
    Fill ahead{0, false, 0};
    Barrier barrier;
    Slice slice_of[most_slices];
    pthread_t ids[most_threads];
};

// The next slice of this step of the window, or none (s.slices).
inline unsigned take(Shared& s, int step)
{
    return __atomic_fetch_add(&s.next[step], 1u, __ATOMIC_RELAXED);
}

// The token starts after a slice's first byte, and whether that byte is
// white space.
inline void count_slice(Slice& mine, const char* p)
{
    mine.starts = 0;
    mine.first_blank = true;
    if (mine.got > 0) {
        unsigned before = is_space(static_cast<unsigned char>(p[0]));
        mine.first_blank = before;
        mine.starts = count_starts(p + 1, static_cast<std::size_t>(mine.got) - 1, &before);
    }
}

template <typename Source>
void read_slice(Shared& s, const Window& w, unsigned i)
{
    Slice& mine = s.slice_of[i];
    const off_t begin = w.begin + static_cast<off_t>(i * s.slice);
    const std::size_t want = begin >= s.file_end ? 0
                             : static_cast<std::size_t>(s.file_end - begin) < s.slice ? static_cast<std::size_t>(s.file_end - begin)
                                                                                       : s.slice;
    char* const p = s.buffer + i * s.slice;
    errno = 0;
    mine.got = want > 0 ? Source::read_at(s.fd, p, want, begin) : 0;
    mine.error = mine.got < 0 ? (errno != 0 ? errno : EIO) : 0;
    // A slice that comes back short (the file shrank) ends the window there.
    if (mine.got >= 0 && static_cast<std::size_t>(mine.got) < want)
        mine.error = -1;
    count_slice(mine, p);
}

// A stream's slice i, of the bytes that the window's reader put in the
// buffer, counted.
inline void stream_slice(Shared& s, unsigned i)
{
    Slice& mine = s.slice_of[i];
    const std::size_t begin = i * s.slice;
    mine.got = static_cast<ssize_t>(s.filled <= begin ? 0 : s.filled - begin < s.slice ? s.filled - begin : s.slice);
    mine.error = i == 0 ? s.stream_error : 0;
    count_slice(mine, s.buffer + begin);
}

// Reads a stream into `buffer` after the `have` bytes it holds, up to the
// window's end, the stream's end or an error, or until the tokens that end
// in it (white space follows them) are as many as the elements `wanted`:
// no conversion needs the bytes after those.  It waits for bytes only when
// none have come (`fresh`: some had, before): after that no longer than a
// millisecond each time, and what the buffer holds is converted.  So the
// threads wait, as the one reader would, only when every token that has
// come is converted.
template <typename Source>
Fill fill(const Shared& s, char* buffer, std::size_t have, std::size_t wanted, bool fresh)
{
    const std::size_t window = s.slices * s.slice;
    Fill f{have, s.stream_ended, 0};
    std::size_t ends = 0;
    unsigned before = 1; // the byte before the window is white space, or a token begins with it
    for (std::size_t counted = 0;; fresh = true) {
        // Tokens are counted once there could be as many as wanted: each
        // takes two bytes with the white space after it.
        if (f.filled / 2 + 1 >= wanted) {
            ends += count_ends(buffer + counted, f.filled - counted, &before);
            counted = f.filled;
        }
        if (f.filled == window || ends >= wanted || f.ended)
            return f;
        pollfd ready{s.fd, POLLIN, 0};
        if (fresh && ::poll(&ready, 1, 1) == 0)
            return f;
        // A pipe gives what it holds, 64 KiB by default; asked for much
        // more, it gives it more slowly.
        const std::size_t ask = window - f.filled < pipe_piece ? window - f.filled : pipe_piece;
        const ssize_t got = Source::read(s.fd, buffer + f.filled, ask);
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

// The tokens that begin in slice i before the plan's usable end.
inline std::size_t tokens_of(const Shared& s, const Plan& plan, unsigned i)
{
    const std::size_t first = i * s.slice;
    if (i >= plan.used || first >= plan.usable)
        return 0;
    const Slice& slice = s.slice_of[i];
    std::size_t tokens = slice.starts;
    if (!slice.first_blank && (i == 0 || is_space(static_cast<unsigned char>(s.buffer[first - 1]))))
        ++tokens;
    // The one token that begins at usable, after the last white space.
    if (plan.usable < plan.data && plan.usable < first + static_cast<std::size_t>(slice.got))
        --tokens;
    return tokens;
}

inline Plan plan(const Shared& s, const Window& w)
{
    Plan plan;
    for (; plan.used < s.slices; ++plan.used) {
        const Slice& slice = s.slice_of[plan.used];
        if (slice.error > 0) {
            plan.error = slice.error;
            return plan;
        }
        plan.data += slice.got > 0 ? static_cast<std::size_t>(slice.got) : 0;
        if (slice.error != 0 || static_cast<std::size_t>(slice.got) < s.slice) {
            ++plan.used;
            break;
        }
    }
    // After the last white space: every token that begins before it ends
    // before it, in white space that the buffer holds.
    plan.usable = plan.data;
    while (plan.usable > 0 && !is_space(static_cast<unsigned char>(s.buffer[plan.usable - 1])))
        --plan.usable;
    for (unsigned i = 0; i < plan.used; ++i)
        plan.total += tokens_of(s, plan, i);
    // A stream goes on until it ends, however much a window holds.
    const bool full = s.stream ? !s.stream_ended
                               : plan.data == s.slices * s.slice && w.begin + static_cast<off_t>(plan.data) < s.file_end;
    plan.another = full && plan.usable > 0 && w.element + plan.total < s.count;
    return plan;
}

// The element of slice i's first token.
inline std::size_t start_of(const Shared& s, const Window& w, const Plan& plan, unsigned i)
{
    std::size_t element = w.element;
    for (unsigned u = 0; u < i && element < s.count; ++u)
        element += tokens_of(s, plan, u);
    return element < s.count ? element : s.count;
}

// Converts the tokens of slice i.  The loop keeps its state in locals and
// writes the slice once at the end: the compiler cannot tell the stored
// floats from the slice's own fields, and would otherwise load and store
// them for every token.
inline void convert_slice(Shared& s, const Window& w, const Plan& plan, unsigned i)
{
    Slice& mine = s.slice_of[i];
    const std::size_t first = i * s.slice;
    std::size_t k = start_of(s, w, plan, i);
    const std::size_t tokens = tokens_of(s, plan, i);
    const std::size_t last = k + tokens < s.count ? k + tokens : s.count;
    mine.had_elements = k < last;
    mine.stopped = k;
    mine.at = w.begin + static_cast<off_t>(first);
    mine.complete = true;
    if (k >= last)
        return;
    float* const* const rows = s.rows;
    const std::size_t columns = s.columns;
    std::size_t row = k / columns, column = k % columns;
    const char* const buffer = s.buffer;
    const char* p = buffer + first;
    const char* const mine_end = buffer + (first + s.slice < plan.usable ? first + s.slice : plan.usable);
    const char* const end = buffer + plan.usable;
    // The rest of a token that began in the slice before.
    if (i > 0 && !is_space(static_cast<unsigned char>(p[-1])))
        while (p < end && !is_space(static_cast<unsigned char>(*p)))
            ++p;
    bool complete = true;
    while (k < last) {
        const std::size_t want = columns - column < last - k ? columns - column : last - k;
        const Converted done = convert_tokens(p, mine_end, end, rows[row] + column, want, true);
        k += done.count;
        if ((column += done.count) == columns)
            column = 0, ++row;
        p = done.end;
        if (done.count < want) {
            // A token that "%f" may not take whole, or no more of the slice's.
            complete = done.next >= mine_end;
            if (!complete)
                p = done.next;
            break;
        }
    }
    mine.stopped = k;
    mine.at = w.begin + static_cast<off_t>(p - buffer);
    mine.complete = complete && k == last;
}

// What the threads did with a window that they converted: where the one
// reader goes on, or that the next window follows (element ~0).  Threads
// that have decided this go on to read the next window's slices, so it
// looks only at what the conversions wrote.
inline Resume outcome(const Shared& s, const Window& w, const Plan& plan)
{
    for (unsigned i = 0; i < plan.used; ++i) {
        const Slice& slice = s.slice_of[i];
        if (!slice.had_elements)
            continue;
        if (!slice.complete) {
            // The slices after it may have stored values that the one
            // reader's conversions must decide afresh, over them.
            std::size_t written = slice.stopped;
            for (unsigned u = i + 1; u < plan.used; ++u)
                if (s.slice_of[u].stopped > written)
                    written = s.slice_of[u].stopped;
            return {slice.stopped, slice.at, 0, written};
        }
        // The file is left just past the last element, as scanf leaves it.
        if (slice.stopped == s.count)
            return {s.count, slice.at, 0, s.count};
    }
    const off_t end = w.begin + static_cast<off_t>(plan.usable);
    if (plan.another)
        return {~std::size_t(0), end, 0, 0};
    const std::size_t element = w.element + plan.total;
    return {element, end, 0, element};
}

// The steps of every window, for thread t; the same decisions on every
// thread, from what all of them found.  Each returns where the one reader
// goes on.
template <typename Source>
Resume work(Shared& s, unsigned t)
{
    const off_t from = s.from;
    s.barrier.wait(); // until it is known how many threads there are
    Window w{from, 0};
    for (;;) {
        if (s.stream) {
            if (t == 0) {
                const Fill f = fill<Source>(s, s.buffer, s.carry, s.count - w.element, s.fresh);
                s.filled = f.filled;
                s.stream_ended = f.ended;
                s.stream_error = f.error != 0 ? f.error : s.stream_error;
                s.window_begin = w.begin;
            }
            s.barrier.wait();
            for (unsigned i; (i = take(s, 0)) < s.slices;)
                stream_slice(s, i);
        } else {
            for (unsigned i; (i = take(s, 0)) < s.slices;)
                read_slice<Source>(s, w, i);
        }
        s.barrier.wait();
        if (t == 0) // no one takes a slice to read again before the next wait
            s.next[0] = 0;
        const Plan p = plan(s, w);
        if (p.error != 0)
            return {0, from, p.error, 0};
        if (s.stream && t == 0) {
            s.read_ahead = p.another;
            if (p.another) {
                s.ahead_carried = s.filled - p.usable;
                std::memcpy(s.other, s.buffer + p.usable, s.ahead_carried);
                s.ahead = fill<Source>(s, s.other, s.ahead_carried, s.count - w.element - p.total, true);
            }
        }
        for (unsigned i; (i = take(s, 1)) < p.used;)
            convert_slice(s, w, p, i);
        s.barrier.wait();
        if (t == 0)
            s.next[1] = 0;
        const Resume r = outcome(s, w, p);
        if (r.element != ~std::size_t(0))
            return r;
        if (s.stream) {
            s.barrier.wait(); // all have decided before the buffers turn
            if (t == 0) {
                std::swap(s.buffer, s.other);
                s.carry = s.ahead.filled;
                s.fresh = s.ahead.filled > s.ahead_carried;
                s.stream_ended = s.ahead.ended;
                s.stream_error = s.ahead.error;
                s.read_ahead = false;
            }
        }
        w = {r.at, w.element + p.total};
    }
}

// A started thread: numbered in the order in which they start.
template <typename Source>
void* work_thread(void* argument)
{
    Shared& s = *static_cast<Shared*>(argument);
    pthread_mutex_lock(&s.barrier.lock);
    const unsigned t = ++s.named;
    pthread_mutex_unlock(&s.barrier.lock);
    work<Source>(s, t);
    return nullptr;
}

// A stream to read in order instead of a file: the bytes after `from` that
// the one reader had already taken from it, which come first; and, once
// read() returns, the bytes it took past where the one reader goes on,
// which it must read first (rest_length of them at rest, from malloc), and
// whether the stream ended after them: an end is final, as the C
// library's end of file is, even where a pipe would give more later.
struct Stream {
    const char* prefix;
    std::size_t prefix_length;
    char* rest = nullptr;
    std::size_t rest_length = 0;
    bool ended = false;
};

// What each thread beyond the first takes: its share of the window, as
// much again for what a pipe's reading hands back to the one reader (or
// for a file's window, which needs only the one), its stack, and the
// shared state, counted once a thread.
constexpr unsigned long long thread_bytes =
    2ull * slices_per_thread * default_slice + limits::thread_stack + limits::stack_guard + sizeof(Shared);

// Converts into rows (of `columns` elements each) as many of the `count`
// elements as the file at fd from offset `from` lets the threads decide,
// and says where the one reader goes on.  At most `threads` threads, this
// one among them, reading windows of `slice` bytes slices_per_thread times
// for each.  Without memory for the window, or without a second thread, it
// converts nothing.  With `stream`, fd is read in order from `from` on (an
// offset of the one reader's own), with no end known.
template <typename Source = FileSource>
Resume read(int fd, off_t from, off_t file_end, float* const* rows, std::size_t columns, std::size_t count,
            unsigned threads, std::size_t slice = default_slice, Stream* stream = nullptr)
{
    const Resume nothing{0, from, 0, 0};
    if (threads > most_threads)
        threads = most_threads;
    // A stream's two buffers take the memory of a file's one.  A window
    // holds the prefix whenever a second thread starts.
    const unsigned per_thread = stream != nullptr ? slices_per_thread / 2 : slices_per_thread;
    if (threads < 2 || slice == 0 || (stream != nullptr && stream->prefix_length > 2 * per_thread * slice))
        return nothing;
    // Off the stack, which may be small: the slices and the threads' names,
    // on the cache lines their alignment promises.
    constexpr std::size_t shared_bytes = (sizeof(Shared) + alignof(Shared) - 1) / alignof(Shared) * alignof(Shared);
    void* memory = std::aligned_alloc(alignof(Shared), shared_bytes);
    char* buffer = static_cast<char*>(std::malloc(threads * slices_per_thread * slice));
    if (memory == nullptr || buffer == nullptr) {
        std::free(memory);
        std::free(buffer);
        return nothing;
    }
    Shared& s = *new (memory) Shared;
    s.fd = fd;
    s.file_end = file_end;
    s.rows = rows;
    s.columns = columns;
    s.count = count;
    s.slice = slice;
    s.buffer = buffer;
    s.from = from;
    if (stream != nullptr) {
        s.stream = true;
        s.other = buffer + threads * per_thread * slice;
        s.carry = stream->prefix_length;
        s.fresh = stream->prefix_length > 0;
        std::memcpy(buffer, stream->prefix, stream->prefix_length);
    }
    unsigned started = 0;
    for (; started + 1 < threads; ++started)
        if (limits::start_thread(&s.ids[started], work_thread<Source>, &s) != 0)
            break;
    Resume r = nothing;
    s.threads = started + 1;
    s.slices = s.threads * per_thread;
    s.barrier.set_parties(started + 1);
    if (started > 0)
        r = work<Source>(s, 0);
    for (unsigned k = 0; k < started; ++k)
        pthread_join(s.ids[k], nullptr);
    if (stream != nullptr && started > 0 && r.error == 0 && r.at >= s.window_begin) {
        // The window's bytes from where the one reader goes on, then those
        // read ahead after the ones they carried over.
        const std::size_t used = static_cast<std::size_t>(r.at - s.window_begin);
        const std::size_t rest = s.filled > used ? s.filled - used : 0;
        const std::size_t ahead = s.read_ahead ? s.ahead.filled - s.ahead_carried : 0;
        stream->rest = static_cast<char*>(std::malloc(rest + ahead + 1));
        if (stream->rest == nullptr) {
            r.error = ENOMEM; // what the stream gave cannot be kept
        } else {
            std::memcpy(stream->rest, s.buffer + used, rest);
            std::memcpy(stream->rest + rest, s.other + s.ahead_carried, ahead);
            stream->rest_length = rest + ahead;
            stream->ended = s.read_ahead ? s.ahead.ended : s.stream_ended;
            r.error = s.read_ahead ? s.ahead.error : 0;
        }
    }
    s.~Shared();
    std::free(memory);
    std::free(buffer);
    return r;
}

} // namespace scan::parallel
