// Where many numbers go: n rows of m floats, each row a block of the
// caller's own, and whether every element holds +0.0 already, so that
// only what a conversion stores need be written.
#pragma once

#include <cstddef>

namespace exactscan::rows {

struct Rows {
    float* const* rows = nullptr;
    std::size_t n = 0, m = 0;
    bool zeroed = false;
};

} // namespace exactscan::rows
