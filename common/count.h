// Reading the counts that begin the input, and refusing input that cannot
// be used, in coreutils' form "PROGRAM: message": what was expected, what
// was found, and where.  Only the C library is used.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scan.h"

namespace counts {

// What stood where the reader's last conversion began, as a message shows
// it: quoted, cut after 24 bytes, with any byte that is not printable
// ASCII written as \xHH (\0 for a NUL), or the end of the input.
struct Found {
    char text[4 * 24 + 8];
    explicit Found(const scan::Reader& in)
    {
        char run[25];
        const std::size_t length = in.last_text(run, sizeof run);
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

// Input that could not be read at all is refused, in one line: an error of
// the stream with the system's reason, else what was expected there.
// `source` names the input ("standard input", "in2").  The run then ends
// with status 2.
inline void refuse_missing(const char* program, const scan::Reader& in, const char* source, const char* expected)
{
    if (in.failed())
        std::fprintf(stderr, "%s: cannot read %s: %s\n", program, source, std::strerror(in.error()));
    else
        std::fprintf(stderr, "%s: expected %s at byte %llu of %s, found %s\n", program, expected, in.last_start(),
                     source, Found(in).text);
}

// One count, read with "%d" into *count: `what` names it ("the row count
// n").  "%d" takes the value of any number of digits and narrows it to int
// without a word, so that 4294967301 would count 5; a count outside int is
// refused, and so is one below zero unless `negative_allowed`.  False after
// a refusal.
inline bool read_count(const char* program, scan::Reader& in, const char* source, const char* what,
                       bool negative_allowed, int* count)
{
    long value;
    if (!in.read_long(&value)) {
        refuse_missing(program, in, source, what);
        return false;
    }
    const char* problem = nullptr;
    char limit[64] = "";
    if (value > INT_MAX || value < INT_MIN) {
        problem = "is out of range";
        std::snprintf(limit, sizeof limit, ": %s than %d", value > 0 ? "more" : "less", value > 0 ? INT_MAX : INT_MIN);
    } else if (value < 0 && !negative_allowed) {
        problem = "must not be negative";
    }
    if (problem != nullptr) {
        std::fprintf(stderr, "%s: %s %s, found %s at byte %llu of %s%s\n", program, what, problem, Found(in).text,
                     in.last_start(), source, limit);
        return false;
    }
    *count = static_cast<int>(value);
    return true;
}

} // namespace counts
