// Why a run cannot go on, as a value: what reads the counts, builds the
// row tables or writes the output says it to its caller, and the driver
// writes the one line, "PROGRAM: what was expected, what was found and
// where", and ends with status 2.  Only the C library is used.
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace common::run {

struct Refusal {
    char text[320] = ""; // empty: nothing is refused; room for the longest, sizes and all

    explicit operator bool() const { return text[0] != '\0'; }
};

[[gnu::format(printf, 1, 2)]] inline Refusal refusal(const char* format, ...)
{
    Refusal r;
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(r.text, sizeof r.text, format, arguments);
    va_end(arguments);
    return r;
}

// The exit status of a run that ends with `r`: 0 when nothing is refused,
// else 2 after its line on `err`, under the name the program was run by,
// as the C library's assert names it.
inline int exit_status(std::FILE* err, const Refusal& r)
{
    if (!r)
        return 0;
    std::fprintf(err, "%s: %s\n", program_invocation_short_name, r.text);
    return 2;
}

} // namespace common::run
