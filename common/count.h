// Counts are read with "%d", which takes the value of any number of digits
// and then narrows it to int without a word: 4294967301 would count 5.  A
// count outside int is refused instead.  Only the C library is used.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>

// `value` as "%ld" read it; ends the run with status 2 when it does not fit
// an int.
inline int checked_count(const char* program, const char* name, long value)
{
    if (value > INT_MAX || value < INT_MIN) {
        std::fprintf(stderr, "%s: the count %s is out of range: %s than %d\n", program, name,
                     value > 0 ? "more" : "less", value > 0 ? INT_MAX : INT_MIN);
        std::exit(2);
    }
    return static_cast<int>(value);
}
