// Planning one window of the reader's threads, from what every thread
// found in the slices it read: the bytes that can be used (up to the last
// white space, so that every token in them lies whole in the buffer), the
// element of each slice's first token, and, once the slices are converted,
// what follows: the next window, or the one reader from a given place.
// Every thread works the same plan out from the same findings.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "bytes/white_space.h"
#include "simd/implementations.h"

namespace exactscan::rows::detail {

// Where the one reader goes on: the first element it converts, the input
// offset it converts it from, an error of the input met on the way, and
// the end of the elements that threads stored from `element` on, which it
// must decide afresh.
struct Resume {
    std::size_t element;
    off_t at;
    int error;
    std::size_t written;
};

// What was found in one slice of the current window, on cache lines of its
// own that only the thread that took it writes.
struct alignas(64) Slice {
    // Read and counted: the bytes read, an error (bytes::SliceBytes), the
    // token starts after its first byte, and whether that byte is white
    // space.
    std::size_t got = 0;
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

// The token starts after a slice's first byte, and whether that byte is
// white space.
inline void count_slice(Slice& mine, const char* p)
{
    mine.starts = 0;
    mine.first_blank = true;
    if (mine.got > 0) {
        unsigned before = bytes::is_space(static_cast<unsigned char>(p[0]));
        mine.first_blank = before;
        mine.starts = simd::count_edges(p + 1, mine.got - 1, &before, bytes::Edge::Start);
    }
}

// A window: its first byte in the input (a token may begin there) and the
// element of its first token.
struct Window {
    off_t begin;
    std::size_t element;
};

// A window's slices: its bytes, the size of each, how many, and what was
// found in each.
struct Slices {
    const char* bytes;
    std::size_t size;
    unsigned count;
    const Slice* of;
};

// What every thread works out alike from the slices of a window, once all
// are read: the slices read in one piece from the window's start, where
// the usable bytes end (after the last white space), the tokens in them,
// and whether a next window follows.
struct Plan {
    unsigned used = 0;
    std::size_t data = 0, usable = 0, total = 0;
    int error = 0;        // an error of the input: nothing more is read
    bool another = false; // a next window follows, from usable
};

// The tokens that begin in slice i before the plan's usable end.
inline std::size_t tokens_of(const Slices& s, const Plan& plan, unsigned i)
{
    const std::size_t first = i * s.size;
    if (i >= plan.used || first >= plan.usable)
        return 0;
    const Slice& slice = s.of[i];
    std::size_t tokens = slice.starts;
    if (!slice.first_blank && (i == 0 || bytes::is_space(static_cast<unsigned char>(s.bytes[first - 1]))))
        ++tokens;
    // The one token that begins at usable, after the last white space.
    if (plan.usable < plan.data && plan.usable < first + slice.got)
        --tokens;
    return tokens;
}

// The plan of window w, where `count` elements are wanted in all and
// `goes_on(data)` says whether input follows the window's first data bytes.
template <typename GoesOn>
Plan plan(const Slices& s, const Window& w, std::size_t count, GoesOn goes_on)
{
    Plan plan;
    for (; plan.used < s.count; ++plan.used) {
        const Slice& slice = s.of[plan.used];
        if (slice.error > 0) {
            plan.error = slice.error;
            return plan;
        }
        plan.data += slice.got;
        if (slice.error != 0 || slice.got < s.size) {
            ++plan.used;
            break;
        }
    }
    // After the last white space: every token that begins before it ends
    // before it, in white space that the buffer holds.
    plan.usable = plan.data;
    while (plan.usable > 0 && !bytes::is_space(static_cast<unsigned char>(s.bytes[plan.usable - 1])))
        --plan.usable;
    for (unsigned i = 0; i < plan.used; ++i)
        plan.total += tokens_of(s, plan, i);
    plan.another = goes_on(plan.data) && plan.usable > 0 && w.element + plan.total < count;
    return plan;
}

// The element of slice i's first token.
inline std::size_t start_of(const Slices& s, const Window& w, const Plan& plan, unsigned i, std::size_t count)
{
    std::size_t element = w.element;
    for (unsigned u = 0; u < i && element < count; ++u)
        element += tokens_of(s, plan, u);
    return element < count ? element : count;
}

// What the threads do once a window is converted: go on to the next one,
// from `next`, or leave the rest to the one reader, as `resume` says.
struct Decision {
    enum class Then { NextWindow, OneReader } then;
    off_t next;
    Resume resume;
};

// The decision after window w, from what its conversions wrote alone:
// threads that have decided go on to read the next window's slices.
inline Decision decide(const Slices& s, const Window& w, const Plan& plan, std::size_t count)
{
    for (unsigned i = 0; i < plan.used; ++i) {
        const Slice& slice = s.of[i];
        if (!slice.had_elements)
            continue;
        if (!slice.complete) {
            // The slices after it may have stored values that the one
            // reader's conversions must decide afresh, over them.
            std::size_t written = slice.stopped;
            for (unsigned u = i + 1; u < plan.used; ++u)
                if (s.of[u].stopped > written)
                    written = s.of[u].stopped;
            return {Decision::Then::OneReader, 0, {slice.stopped, slice.at, 0, written}};
        }
        // The input is left just past the last element, as scanf leaves it.
        if (slice.stopped == count)
            return {Decision::Then::OneReader, 0, {count, slice.at, 0, count}};
    }
    const off_t end = w.begin + static_cast<off_t>(plan.usable);
    if (plan.another)
        return {Decision::Then::NextWindow, end, {}};
    const std::size_t element = w.element + plan.total;
    return {Decision::Then::OneReader, 0, {element, end, 0, element}};
}

} // namespace exactscan::rows::detail
