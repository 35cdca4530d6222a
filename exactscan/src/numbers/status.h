// The one way every conversion says what it came to: the library's own
// result (exactscan.h), where the next conversion begins and whether this
// one stored a value, failed to match as scanf fails, met the end of the
// input before a number, needs more bytes to decide, or met an error.
//
// Inside, a routine that converts a token only where it can decide it
// within the bytes it may look at (the token and the white space after
// it) leaves any other with EXACTSCAN_NEED_MORE and `end` where the token
// begins: the one reader, which reads on, decides it.
#pragma once

#include "exactscan.h"

namespace exactscan::numbers {

using Result = exactscan_result;
using Status = exactscan_status;

} // namespace exactscan::numbers
