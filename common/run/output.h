// The last step of every program: an answer that did not reach its output
// (a full device, a closed descriptor) must not end in success.  Output is
// buffered, so a failed write may show only here, when the rest is flushed,
// or may have happened earlier and left the error flag set.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/refusal.h"

namespace common::run {

// `error`: why a write on another thread failed, where one did (0: none
// did, or it is not known).
inline Refusal flushed(std::FILE* out, int error = 0)
{
    if (std::fflush(out) == 0 && !std::ferror(out))
        return {};
    // Otherwise errno still tells why this thread's failed write failed:
    // nothing since has set it.
    return refusal("write error: %s", std::strerror(error != 0 ? error : errno));
}

// The exit status of a program's last step: 0, or 2 after one line on
// `err`.
inline int finish_output(std::FILE* out, std::FILE* err) { return exit_status(err, flushed(out)); }

} // namespace common::run
