// Filling rows from a regular file or a pipe on several threads, for the
// drivers' reader.  The input is worked through in windows of a few slices
// per thread (bytes/windows.h), which the threads take in turn: each slice
// is read and the tokens (runs of bytes that are not white space) that
// begin in it counted, 64 bytes at a time; the counts say which element
// each slice's first token is (rows/plan.h); then the slices' tokens are
// converted in place, as long as "%f" takes each whole, up to the white
// space after it (a plain decimal, a hex float, inf, nan, or a failure
// such as a lone sign, which stores nothing).  A window ends after its
// last white space, so that every token it converts lies whole in its
// buffer; the bytes after it begin the next.  A file's next window is read
// and counted while this one is converted, in one step.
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
// scanf gives.  Only the C library is used (its threads included).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <pthread.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdlib>
#include <utility>

#include "bytes/windows.h"
#include "numbers/tokens.h"
#include "rows/plan.h"
#include "rows/rows.h"
#include "simd/implementations.h"
#include "system/heap_object.h"
#include "system/limits.h"
#include "system/team.h"

namespace exactscan::rows {

constexpr std::size_t default_slice = std::size_t(128) << 10;

// The slices of window memory a thread has: two windows of two slices
// each, a file's or a pipe's.
constexpr unsigned slices_of_memory = 2 * bytes::FileWindows<>::slices_per_thread;
static_assert(2 * bytes::PipeWindows<>::slices_per_thread == slices_of_memory);

namespace detail {

constexpr unsigned most_slices = common::system::most_threads * slices_of_memory;

// A moment's pause in a loop that waits for another thread: the
// processor's hint where it has one.
inline void pause()
{
#if defined(__SSE2__)
    _mm_pause();
#elif defined(__arm__) || defined(__aarch64__)
    asm volatile("yield");
#endif
}

// A barrier whose number of parties is set once it is known how many
// threads started; until then no one passes it.  A thread that arrives
// early looks for the others a while before it sleeps: each thread has a
// processor of its own, they arrive within a slice's work of each other,
// and waking a sleeping thread takes longer than that on some machines.
struct Barrier {
    static constexpr int looks = 4096; // some tens of microseconds
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t passed = PTHREAD_COND_INITIALIZER;
    unsigned parties = 0, waiting = 0;
    unsigned long generation = 0; // changed under the lock, read without it too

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
            __atomic_store_n(&generation, mine + 1, __ATOMIC_RELEASE);
            pthread_cond_broadcast(&passed);
            pthread_mutex_unlock(&lock);
            return;
        }
        pthread_mutex_unlock(&lock);
        for (int k = 0; k < looks; ++k) {
            if (__atomic_load_n(&generation, __ATOMIC_ACQUIRE) != mine)
                return;
            pause();
        }
        pthread_mutex_lock(&lock);
        while (mine == __atomic_load_n(&generation, __ATOMIC_ACQUIRE))
            pthread_cond_wait(&passed, &lock);
        pthread_mutex_unlock(&lock);
    }
};

// What the threads share: the table they fill, from which offset the first
// window begins, the windows, and what each slice of a window holds: of
// the file's window of each turn, or of the pipe's current window.
template <typename Windows>
struct Shared {
    const Rows& table;
    std::size_t count, slice;
    off_t from;
    Windows windows;
    unsigned slices = 1; // in a window: slices_per_thread for each thread that started
    // Which slices are taken in the steps between two waits, in turn: a
    // pipe's window's reading and its converting, or a file's window's
    // converting (taken) and its next's reading (reading).
    unsigned char taken[2][most_slices] = {};
    unsigned char reading[2][most_slices] = {};
    Barrier barrier;
    Slice slice_of[2][most_slices];
    common::system::Team team;

    template <typename... Arguments>
    Shared(const Rows& t, std::size_t n, std::size_t size, off_t begin, Arguments&&... arguments)
        : table(t), count(n), slice(size), from(begin), windows(std::forward<Arguments>(arguments)...)
    {
    }

    Slices slices_now() const { return {windows.bytes(), slice, slices, slice_of[0]}; }
    Slices slices_of(unsigned turn) const { return {windows.bytes(turn), slice, slices, slice_of[turn]}; }

    // Calls convert(i) for the slices i < converts of this step, and
    // read(i) for the slices i < reads of the next window (a file's step
    // converts one window and reads the next), that no other thread takes:
    // first the run of them that falls to thread t, a slice to convert and
    // then the one to read in its place, so that a thread converts the
    // slices that it read, from its own cache, and the threads' first
    // touches of the window's pages fall on page tables of their own more
    // often than not; then, from the last back, any that a slower thread
    // has not taken yet.
    template <typename Convert, typename Read>
    void take_slices(int step, unsigned t, unsigned converts, Convert convert, unsigned reads, Read read)
    {
        constexpr unsigned own = Windows::slices_per_thread;
        for (unsigned i = t * own; i < (t + 1) * own; ++i) {
            if (i < converts && take(step, i))
                convert(i);
            if (i < reads && take_to_read(step, i))
                read(i);
        }
        for (unsigned i = converts > reads ? converts : reads; i-- > 0;) {
            if (i < reads && take_to_read(step, i))
                read(i);
            if (i < converts && take(step, i))
                convert(i);
        }
    }

    // The same for a step that does one thing, each(i), to the slices
    // i < count of the window.
    template <typename Each>
    void take_slices(int step, unsigned t, unsigned count, Each each)
    {
        take_slices(step, t, count, each, 0, [](unsigned) {});
    }

    bool take(int step, unsigned i) { return take_mark(taken[step][i]); }
    bool take_to_read(int step, unsigned i) { return take_mark(reading[step][i]); }

    static bool take_mark(unsigned char& mark)
    {
        return __atomic_load_n(&mark, __ATOMIC_RELAXED) == 0 && __atomic_exchange_n(&mark, 1, __ATOMIC_RELAXED) == 0;
    }

    // Between two waits, while no thread takes a slice of this step.
    void untake(int step)
    {
        for (unsigned i = 0; i < slices; ++i) {
            __atomic_store_n(&taken[step][i], 0, __ATOMIC_RELAXED);
            __atomic_store_n(&reading[step][i], 0, __ATOMIC_RELAXED);
        }
    }
};

// Converts the tokens of slice i.  The loop keeps its state in locals and
// writes the slice once at the end: the compiler cannot tell the stored
// floats from the slice's own fields, and would otherwise load and store
// them for every token.
inline void convert_slice(const Rows& table, const Slices& s, Slice& mine, const Window& w, const Plan& plan,
                          unsigned i, std::size_t count)
{
    const std::size_t first = i * s.size;
    std::size_t k = start_of(s, w, plan, i, count);
    const std::size_t tokens = tokens_of(s, plan, i);
    const std::size_t last = k + tokens < count ? k + tokens : count;
    mine.had_elements = k < last;
    mine.stopped = k;
    mine.at = w.begin + static_cast<off_t>(first);
    mine.complete = true;
    if (k >= last)
        return;
    float* const* const rows = table.rows;
    const std::size_t columns = table.m;
    std::size_t row = k / columns, column = k % columns;
    const char* const buffer = s.bytes;
    const char* p = buffer + first;
    const char* const mine_end = buffer + (first + s.size < plan.usable ? first + s.size : plan.usable);
    const char* const end = buffer + plan.usable;
    // The rest of a token that began in the slice before.
    if (i > 0 && !bytes::is_space(static_cast<unsigned char>(p[-1])))
        while (p < end && !bytes::is_space(static_cast<unsigned char>(*p)))
            ++p;
    bool complete = true;
    while (k < last) {
        const std::size_t want = columns - column < last - k ? columns - column : last - k;
        const numbers::Run done =
            numbers::convert_tokens(simd::chosen().convert_blocks, p, mine_end, end, rows[row] + column, want, true);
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

// Takes slice i of the window at `begin` from the windows into `mine`, and
// counts its tokens: a file's in the buffer of its turn (turn...), a
// pipe's where its one reader put it.
template <typename Windows, typename... Turn>
void read_slice(Shared<Windows>& s, Slice& mine, unsigned i, off_t begin, Turn... turn)
{
    const bytes::SliceBytes read = s.windows.slice(i, begin, turn...);
    mine.got = read.got;
    mine.error = read.error;
    count_slice(mine, s.windows.bytes(turn...) + i * s.slice);
}

// The steps of a file's windows, for thread t; the same decisions on every
// thread, from what all of them found.  The first window is read alone;
// from then on each step converts one window, in the buffer of its turn,
// and reads the next, if one follows, into the other.  Where the one
// reader takes over within a window, the next may have been read already,
// and never more: no more than two windows are read past the place where
// it goes on.  Returns where the one reader goes on.
//
// No thread waits between the decision on one window and the step after
// it: the next step writes only what the decision does not look at (the
// converted window's bytes, and what its slices found when read) and what
// the plan of the window it converts does not (what those slices found
// when converted).
template <typename Reads>
Resume work(Shared<bytes::FileWindows<Reads>>& s, unsigned t)
{
    s.barrier.wait(); // until it is known how many threads there are
    Window w{s.from, 0};
    unsigned turn = 0;
    s.take_slices(0, t, s.slices, [&](unsigned i) { read_slice(s, s.slice_of[turn][i], i, w.begin, turn); });
    s.barrier.wait();
    if (t == 0) // no one takes a slice of this step again before the next wait
        s.untake(0);
    for (int step = 1;; step ^= 1) {
        const Slices slices = s.slices_of(turn);
        const Plan p = plan(slices, w, s.count, [&](std::size_t data) { return s.windows.goes_on(w.begin, data); });
        if (p.error != 0)
            return {0, s.from, p.error, 0};
        const off_t next = w.begin + static_cast<off_t>(p.usable);
        s.take_slices(
            step, t, p.used, [&](unsigned i) { convert_slice(s.table, slices, s.slice_of[turn][i], w, p, i, s.count); },
            p.another ? s.slices : 0, [&](unsigned i) { read_slice(s, s.slice_of[turn ^ 1][i], i, next, turn ^ 1); });
        s.barrier.wait();
        if (t == 0)
            s.untake(step);
        const Decision d = decide(slices, w, p, s.count);
        if (d.then == Decision::Then::OneReader)
            return d.resume;
        w = {d.next, w.element + p.total};
        turn ^= 1;
    }
}

// The steps of a pipe's windows, for thread t, as for a file's, but each
// window is read into the buffers by one thread, and the threads read and
// count its slices before they convert them.
template <typename Reads>
Resume work(Shared<bytes::PipeWindows<Reads>>& s, unsigned t)
{
    s.barrier.wait(); // until it is known how many threads there are
    Window w{s.from, 0};
    for (;;) {
        if (t == 0)
            s.windows.open(w.begin, s.count - w.element);
        s.barrier.wait();
        s.take_slices(0, t, s.slices, [&](unsigned i) { read_slice(s, s.slice_of[0][i], i, w.begin); });
        s.barrier.wait();
        if (t == 0) // no one takes a slice to read again before the next wait
            s.untake(0);
        const Slices slices = s.slices_now();
        const Plan p = plan(slices, w, s.count, [&](std::size_t data) { return s.windows.goes_on(w.begin, data); });
        if (p.error != 0)
            return {0, s.from, p.error, 0};
        if (t == 0 && p.another)
            s.windows.ahead(p.usable, s.count - w.element - p.total);
        s.take_slices(1, t, p.used,
                      [&](unsigned i) { convert_slice(s.table, slices, s.slice_of[0][i], w, p, i, s.count); });
        s.barrier.wait();
        if (t == 0)
            s.untake(1);
        const Decision d = decide(slices, w, p, s.count);
        if (d.then == Decision::Then::OneReader)
            return d.resume;
        s.barrier.wait(); // all have decided before the windows turn
        if (t == 0)
            s.windows.turn();
        w = {d.next, w.element + p.total};
    }
}

template <typename Windows>
void work_thread(void* argument, unsigned member)
{
    work(*static_cast<Shared<Windows>*>(argument), member + 1);
}

} // namespace detail

// What the threads leave to the one reader: where it goes on, and what the
// windows read past that place, to be read first.
struct Handed {
    detail::Resume resume;
    bytes::Leftover left;
    unsigned threads = 1; // that took part, this one among them
};

// Converts into a table's rows as many of its first elements as the input
// at `from` lets the threads decide, and says where the one reader goes
// on.  At most `threads` threads, this one among them, reading windows of
// `slice` bytes, slices_per_thread times for each, and at least
// `least_slices` (what a pipe's bytes already taken need).  Without memory
// for the windows, or without a second thread, it converts nothing.
// `make(buffer, bytes)` makes the shared state, with the table and the
// windows (bytes/windows.h) over that window memory.
template <typename Windows, typename Make>
Handed fill_in_parallel(off_t from, unsigned threads, std::size_t slice, unsigned least_slices, Make make)
{
    using State = detail::Shared<Windows>;
    Handed nothing{{0, from, 0, 0}, {}};
    if (threads > common::system::most_threads)
        threads = common::system::most_threads;
    if (threads < 2 || slice == 0)
        return nothing;
    const std::size_t memory_slices = std::size_t(threads) * slices_of_memory > 2 * std::size_t(least_slices)
                                          ? std::size_t(threads) * slices_of_memory
                                          : 2 * std::size_t(least_slices);
    const std::size_t window_memory = memory_slices * slice;
    char* buffer = static_cast<char*>(std::malloc(window_memory));
    // Off the stack, which may be small, and on the cache lines that the
    // slices' alignment promises.
    State* const state = buffer != nullptr ? make(buffer, window_memory) : nullptr;
    if (state == nullptr) {
        std::free(buffer);
        return nothing;
    }
    State& s = *state;
    const unsigned started = s.team.start(threads - 1, detail::work_thread<Windows>, &s);
    s.slices = (started + 1) * Windows::slices_per_thread;
    if (s.slices < least_slices)
        s.slices = least_slices;
    s.windows.set_slices(s.slices);
    s.barrier.set_parties(started + 1);
    Handed handed = nothing;
    if (started > 0) {
        handed.threads = started + 1;
        handed.resume = detail::work(s, 0);
        s.team.join_all();
        if (handed.resume.error == 0)
            handed.left = s.windows.hand_back(handed.resume.at);
    }
    common::system::unmake(state);
    std::free(buffer);
    return handed;
}

// What each thread beyond the first takes: its share of the two windows,
// as much again for what a pipe's reading hands back to the one reader (a
// file's needs none), its stack, and the shared state, counted once a
// thread.
constexpr unsigned long long thread_bytes = 2ull * slices_of_memory * default_slice + common::system::thread_stack +
                                            common::system::stack_guard + sizeof(detail::Shared<bytes::PipeWindows<>>);

// The table's rows from a regular file, `from` up to `file_end`.
template <typename Reads = bytes::SystemReads>
Handed fill_from_file(const Rows& table, std::size_t count, int fd, off_t from, off_t file_end, unsigned threads,
                      std::size_t slice = default_slice)
{
    using Windows = bytes::FileWindows<Reads>;
    return fill_in_parallel<Windows>(from, threads, slice, 0, [&](char* buffer, std::size_t memory) {
        return common::system::make_on_heap<detail::Shared<Windows>>(table, count, slice, from, fd, file_end, slice,
                                                                     buffer, memory / 2);
    });
}

// The table's rows from a pipe read in order, whose bytes from `from` on
// begin with the `prefix_length` bytes at `prefix` that the one reader had
// taken already.  The first window holds the prefix whenever a second
// thread starts: a writer that wrote everything at once hands over as much
// as the one reader asks for in its first read, which may be more than the
// slices of a few threads, and the windows are then as large as that.
template <typename Reads = bytes::SystemReads>
Handed fill_from_pipe(const Rows& table, std::size_t count, int fd, off_t from, const char* prefix,
                      std::size_t prefix_length, unsigned threads, std::size_t slice = default_slice)
{
    using Windows = bytes::PipeWindows<Reads>;
    if (slice == 0 || prefix_length > detail::most_slices * slice)
        return {{0, from, 0, 0}, {}};
    const unsigned least = static_cast<unsigned>((prefix_length + slice - 1) / slice);
    return fill_in_parallel<Windows>(from, threads, slice, least, [&](char* buffer, std::size_t memory) {
        return common::system::make_on_heap<detail::Shared<Windows>>(table, count, slice, from, fd, slice, buffer,
                                                                     memory / 2, prefix, prefix_length,
                                                                     simd::chosen().count_edges);
    });
}

} // namespace exactscan::rows
