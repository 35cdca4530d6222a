// Reading the counts that begin the input, and refusing input that cannot
// be used, in coreutils' form "PROGRAM: message": what was expected, what
// was found, and where.  Only the C library is used.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exactscan.h"
#include "run/refusal.h"

namespace common::run {

// What stood where the reader's last conversion began, as a message shows
// it: quoted, cut after 24 bytes, with any byte that is not printable
// ASCII written as \xHH (\0 for a NUL), or the end of the input.
struct Found {
    char text[4 * 24 + 8];
    explicit Found(const exactscan_reader* in)
    {
        char run[25];
        const std::size_t length = exactscan_last_text(in, run, sizeof run);
        if (length == 0) {
            std::snprintf(text, sizeof text, "the end of the input");
            return;
        }
        char* p = text;
        *p++ = '\'';
        for (std::size_t k = 0; k < length && k < 24; ++k) {
            const unsigned char c = static_cast<unsigned char>(run[k]);
            if (c >= 0x20 && c < 0x7f && c != '\\')
                *p++ = static_cast<char>(c);
            else
                p += c == 0 ? std::snprintf(p, 3, "\\0") : std::snprintf(p, 5, "\\x%02x", c);
        }
        std::snprintf(p, static_cast<std::size_t>(text + sizeof text - p), "'%s", length > 24 ? "..." : "");
    }
};

// Input that could not be read at all: an error of the stream with the
// system's reason, else what was expected there.  `source` names the input
// ("standard input", "in2").
inline Refusal missing(const exactscan_reader* in, const char* source, const char* expected)
{
    if (const int error = exactscan_get_error(in).code)
        return refusal("cannot read %s: %s", source, std::strerror(error));
    return refusal("expected %s at byte %llu of %s, found %s", expected, exactscan_last_start(in), source,
                   Found(in).text);
}

// One count, read with "%d" into *count: `what` names it ("the row count
// n").  "%d" takes the value of any number of digits and narrows it to int
// without a word, so that 4294967301 would count 5; a count outside int is
// refused, and so is one below zero unless `negative_allowed`.
inline Refusal read_count(exactscan_reader* in, const char* source, const char* what, bool negative_allowed,
                          int* count)
{
    long value;
    if (exactscan_read_long(in, &value) != EXACTSCAN_STORED)
        return missing(in, source, what);
    if (value > INT_MAX || value < INT_MIN)
        return refusal("%s is out of range, found %s at byte %llu of %s: %s than %d", what, Found(in).text,
                       exactscan_last_start(in), source, value > 0 ? "more" : "less", value > 0 ? INT_MAX : INT_MIN);
    if (value < 0 && !negative_allowed)
        return refusal("%s must not be negative, found %s at byte %llu of %s", what, Found(in).text,
                       exactscan_last_start(in), source);
    *count = static_cast<int>(value);
    return {};
}

// The two counts that begin a matrix, n then m, each as read_count reads
// it.
inline Refusal read_shape(exactscan_reader* in, const char* source, bool negative_allowed, int* n, int* m)
{
    if (Refusal r = read_count(in, source, "the row count n", negative_allowed, n))
        return r;
    return read_count(in, source, "the column count m", negative_allowed, m);
}

} // namespace common::run
