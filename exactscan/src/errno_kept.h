// Every entry point of the library leaves errno as its caller had it:
// what the library met is told in what it returns, and the system calls
// and allocations on the way would otherwise overwrite it.
#pragma once

#include <cerrno>

namespace exactscan {

class ErrnoKept {
public:
    ErrnoKept() : saved_(errno) {}
    ~ErrnoKept() { errno = saved_; }
    ErrnoKept(const ErrnoKept&) = delete;
    ErrnoKept& operator=(const ErrnoKept&) = delete;

private:
    int saved_;
};

} // namespace exactscan
