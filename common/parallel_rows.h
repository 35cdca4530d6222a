// Reading the elements of a regular file on several threads, for the
// drivers' reader.  The bytes from `from` to the end of the file are cut
// into one range per thread, and a token (a run of bytes that are not white
// space) belongs to the range that holds its first byte.  A first pass
// counts each range's tokens, 16 bytes at a time; their sums say which
// element each range's first token is; a second pass converts each range's
// tokens in place, as long as each is a plain decimal followed by white
// space, which "%f" takes whole.  Everything from the first other token on
// is left to the reader, one conversion at a time, exactly as before: what
// is stored, and where reading stops, are what scanf gives.  Files are read
// with pread, so that an error of the file is an error and not a signal.
// Only the C library is used (its threads included).
#pragma once

#include <emmintrin.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "decimal.h"
#include "number_grammar.h"

namespace scan::parallel {

// Where the one reader goes on: the first element it converts, the file
// offset it converts it from, and an error of the file met on the way.
struct Resume {
    std::size_t element;
    off_t at;
    int error;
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

// Which of the 16 bytes at p are white space, a bit each: ' ', or '\t' to
// '\r', that is below five from '\t', compared signed after a shift by 128.
inline unsigned white_space(const char* p)
{
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')),
                                       _mm_cmplt_epi8(_mm_sub_epi8(b, _mm_set1_epi8(9 - 128)), _mm_set1_epi8(5 - 128)));
    return static_cast<unsigned>(_mm_movemask_epi8(space));
}

// Token starts in p[0, n), 16 bytes at a time: a byte that is not white
// space after one that is; *before says whether the byte before p is.
inline std::size_t count_starts(const char* p, std::size_t n, unsigned* before)
{
    std::size_t tokens = 0, k = 0;
    for (; k + 16 <= n; k += 16) {
        const unsigned blank = white_space(p + k);
        tokens += bits_set(~blank & (blank << 1 | *before) & 0xFFFF);
        *before = blank >> 15;
    }
    for (; k < n; ++k) {
        const unsigned blank = is_space(static_cast<unsigned char>(p[k]));
        tokens += !blank && *before;
        *before = blank;
    }
    return tokens;
}

struct Gate;

// What one thread does with its range [begin, end) of the file.  Each on
// cache lines of its own, which no other thread writes to.
struct alignas(64) Range {
    int fd;
    off_t first, begin, end;           // first: where the elements begin
    std::size_t columns, count;        // the elements wanted
    float* const* rows;
    std::size_t piece;                 // how much it reads at a time
    Gate* gate;                        // where it waits between the passes
    std::size_t tokens = 0, start = 0; // its tokens, and the element of its first
    // After the second pass: where it stopped converting, the offset of that
    // token, or the end of the last token converted.
    std::size_t stopped = 0;
    off_t at = 0;
    bool gave_up = false;
    bool no_buffer = false; // no memory to read it with: left to the one reader
    int error = 0;
};

constexpr std::size_t default_piece = std::size_t(256) << 10;
// A token longer than this is left to the one reader, which holds it whole.
constexpr std::size_t longest_token = 4096;

// Reads [at, at + n) of the file into buffer; fewer bytes at its end.
inline ssize_t read_at(int fd, char* buffer, std::size_t n, off_t at)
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

// Whether a token may begin at the range's first byte: the elements begin
// there, or white space comes before it.  An error reading that byte is
// kept in the range, which then does nothing more.
inline bool opens_clear(Range& r)
{
    if (r.begin == r.first)
        return true;
    char c;
    if (read_at(r.fd, &c, 1, r.begin - 1) != 1) {
        r.error = errno != 0 ? errno : EIO;
        return true;
    }
    return is_space(static_cast<unsigned char>(c));
}

// The first pass over a range: its tokens, in buffer (piece bytes).
inline void count_range(Range& r, char* buffer)
{
    const std::size_t piece = r.piece;
    unsigned before = opens_clear(r);
    for (off_t at = r.begin; at < r.end && r.error == 0;) {
        const std::size_t want = static_cast<std::size_t>(r.end - at) < piece ? static_cast<std::size_t>(r.end - at) : piece;
        const ssize_t got = read_at(r.fd, buffer, want, at);
        if (got <= 0) {
            r.error = got < 0 ? errno : EIO; // the file shrank under us
            break;
        }
        r.tokens += count_starts(buffer, static_cast<std::size_t>(got), &before);
        at += got;
    }
}

// The second pass: converts the range's tokens from element r.start on,
// in buffer (piece + longest_token bytes).
inline void convert_range(Range& r, char* buffer)
{
    r.stopped = r.start;
    r.at = r.begin;
    if (r.start >= r.count || r.tokens == 0)
        return;
    const std::size_t piece = r.piece;
    // The loop keeps its state in locals and writes the range once at the
    // end: the compiler cannot tell the stored floats from the range's own
    // fields, and would otherwise load and store them for every token.
    float* const* const rows = r.rows;
    const std::size_t columns = r.columns;
    std::size_t k = r.start, row = k / columns, column = k % columns;
    const std::size_t last = r.start + r.tokens < r.count ? r.start + r.tokens : r.count;
    off_t at = r.begin;
    bool gave_up = false;
    // Each piece of the range is read with room after it for the end of a
    // token that begins in it; the byte before the range says whether a
    // token begins at its first byte.
    bool skip_first = !opens_clear(r);
    int error = r.error;
    off_t base = r.begin;
    while (k < last && base < r.end && !gave_up && error == 0) {
        const std::size_t own = static_cast<std::size_t>(r.end - base) < piece ? static_cast<std::size_t>(r.end - base) : piece;
        const ssize_t got = read_at(r.fd, buffer, own + longest_token, base);
        if (got < static_cast<ssize_t>(own)) {
            error = got < 0 ? errno : EIO;
            break;
        }
        const char* p = buffer;
        const char* const mine = buffer + own; // tokens that begin before this are ours
        const char* const end = buffer + got;
        if (skip_first) // the rest of a token that began before the range
            while (p < end && !is_space(static_cast<unsigned char>(*p)))
                ++p;
        while (k < last) {
            while (p < mine && is_space(static_cast<unsigned char>(*p)))
                ++p;
            if (p >= mine)
                break;
            PlainDecimal d;
            // Plain, followed by white space that is in the file.
            if (!plain_token(p, end, &d)) {
                gave_up = true;
                at = base + (p - buffer);
                break;
            }
            rows[row][column] = to_float(d);
            if (++column == columns)
                column = 0, ++row;
            ++k;
            p = d.end;
            at = base + (p - buffer);
        }
        // The token in progress at the piece's end went on into the next.
        skip_first = p > mine;
        base += static_cast<off_t>(own);
    }
    r.stopped = k;
    r.at = at;
    r.gave_up = gave_up;
    r.error = error;
}

// Both passes are made by one set of threads, which wait between them
// until the thread that started them has said where each range's
// elements begin: a thread started while the others fault in rows would
// wait for them to map its stack.
struct Gate {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t counted_more = PTHREAD_COND_INITIALIZER, opened = PTHREAD_COND_INITIALIZER;
    unsigned counted = 0; // ranges whose tokens are counted
    bool open = false;    // the starts are known
    bool convert = false; // and no range met an error
};

inline std::size_t buffer_size(std::size_t piece) { return piece + longest_token; }

inline void* work_range(void* argument)
{
    Range& r = *static_cast<Range*>(argument);
    Gate& gate = *r.gate;
    char* buffer = static_cast<char*>(std::malloc(buffer_size(r.piece)));
    if (buffer == nullptr)
        r.no_buffer = true;
    else
        count_range(r, buffer);
    pthread_mutex_lock(&gate.lock);
    ++gate.counted;
    pthread_cond_signal(&gate.counted_more);
    while (!gate.open)
        pthread_cond_wait(&gate.opened, &gate.lock);
    const bool convert = gate.convert;
    pthread_mutex_unlock(&gate.lock);
    if (convert && buffer != nullptr)
        convert_range(r, buffer);
    std::free(buffer);
    return nullptr;
}

// Converts into rows (of `columns` elements each) as many of the `count`
// elements as the file at fd from offset `from` lets the threads decide,
// and says where the one reader goes on.  `threads` at least 2; each reads
// `piece` bytes at a time.
inline Resume read(int fd, off_t from, off_t file_end, float* const* rows, std::size_t columns, std::size_t count,
                   unsigned threads, std::size_t piece = default_piece)
{
    Range ranges[64];
    pthread_t ids[64];
    if (threads > 64)
        threads = 64;
    const off_t length = file_end - from;
    Gate gate;
    for (unsigned t = 0; t < threads; ++t) {
        Range& r = ranges[t];
        r.fd = fd;
        r.first = from;
        r.begin = from + length * t / threads;
        r.end = from + length * (t + 1) / threads;
        r.columns = columns;
        r.count = count;
        r.rows = rows;
        r.piece = piece;
        r.gate = &gate;
    }
    unsigned started = 0;
    while (started < threads && pthread_create(&ids[started], nullptr, work_range, &ranges[started]) == 0)
        ++started;
    // No thread to spare for the last ranges: this one makes both passes
    // over them.  Called by name: a call through a pointer would need the
    // C++ runtime of a sanitizer build.
    char* buffer = started < threads ? static_cast<char*>(std::malloc(buffer_size(piece))) : nullptr;
    for (unsigned t = started; t < threads; ++t) {
        ranges[t].no_buffer = buffer == nullptr;
        if (buffer != nullptr)
            count_range(ranges[t], buffer);
    }
    pthread_mutex_lock(&gate.lock);
    while (gate.counted < started)
        pthread_cond_wait(&gate.counted_more, &gate.lock);
    // Where each range's elements begin, up to the first range that could
    // not be counted for want of memory: from there on, the one reader
    // converts everything, as it would without threads.
    int error = 0;
    std::size_t start = 0;
    for (unsigned t = 0; t < threads && error == 0; ++t) {
        Range& r = ranges[t];
        if (r.no_buffer)
            start = count;
        error = r.error;
        r.start = start;
        start = start < count ? start + r.tokens : count;
    }
    gate.open = true;
    gate.convert = error == 0;
    pthread_cond_broadcast(&gate.opened);
    pthread_mutex_unlock(&gate.lock);
    for (unsigned t = started; t < threads && buffer != nullptr && error == 0; ++t)
        convert_range(ranges[t], buffer);
    for (unsigned t = 0; t < started; ++t)
        pthread_join(ids[t], nullptr);
    std::free(buffer);
    if (error != 0)
        return {0, from, error};
    // The first range that stopped short of its tokens (or of the elements
    // wanted) is where the one reader goes on; the ranges after it may have
    // stored values that its conversions must decide afresh, over them.
    Resume resume{0, from, 0};
    for (unsigned t = 0; t < threads; ++t) {
        const Range& r = ranges[t];
        if (r.error != 0)
            return {r.stopped, r.at, r.error};
        if (r.start >= count || r.tokens == 0)
            continue;
        resume = {r.stopped, r.at, 0};
        if (r.gave_up)
            break;
    }
    return resume;
}

} // namespace scan::parallel
