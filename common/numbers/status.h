// The one way every conversion says what it came to: where it ended, and
// whether it stored a value, stored nothing (it failed, as scanf fails), or
// was not taken here (what it needs lies beyond what it may look at, and
// whoever called it decides the number another way).
#pragma once

namespace scan {

enum class Status { Stored, Nothing, NotTaken };

struct Scanned {
    const char* end;
    Status status;
};

} // namespace scan
