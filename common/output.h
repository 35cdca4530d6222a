// The last step of every program: an answer that did not reach standard
// output (a full device, a closed descriptor) must not end in success.
// Output is buffered, so a failed write may show only here, when the rest
// is flushed, or may have happened earlier and left the error flag set.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

// Returns the exit status: 0, or 2 after one line on standard error.
inline int finish_output(const char* program)
{
    const int flushed = std::fflush(stdout);
    if (flushed == 0 && !std::ferror(stdout))
        return 0;
    // errno still tells why the failed write failed: nothing since has set it.
    std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    return 2;
}
