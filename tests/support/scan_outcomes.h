// What each conversion of a sequence did: whether it stored, the bits it
// stored, and where the stream stood after it, as ftell counts.  The
// drivers' reader and the C library's fscanf are held against each other
// by these, in the tests and in the fuzzer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "scan.h"

namespace outcomes {

enum Kind { F, D }; // "%f", "%d"

struct Outcome {
    bool stored;
    std::uint32_t bits; // 0 when nothing was stored
    long at;
    bool operator==(const Outcome&) const = default;
};

// convert(kind, float*, int*) makes one conversion and returns whether it
// stored; where(): the position after it.
template <typename Convert, typename Where>
std::vector<Outcome> each(const std::vector<Kind>& kinds, Convert convert, Where where)
{
    std::vector<Outcome> v;
    for (Kind k : kinds) {
        float f = 0;
        int d = 0;
        const bool stored = convert(k, &f, &d);
        std::uint32_t bits = 0;
        if (stored)
            std::memcpy(&bits, k == F ? static_cast<const void*>(&f) : static_cast<const void*>(&d), sizeof bits);
        v.push_back({stored, bits, where()});
    }
    return v;
}

inline std::vector<Outcome> by_fscanf(std::FILE* in, const std::vector<Kind>& kinds)
{
    return each(
        kinds, [&](Kind k, float* f, int* d) { return (k == F ? std::fscanf(in, "%f", f) : std::fscanf(in, "%d", d)) == 1; },
        [&] { return std::ftell(in); });
}

// *failed: whether the reader met an error of the stream.
inline std::vector<Outcome> by_reader(std::FILE* in, const std::vector<Kind>& kinds, std::size_t chunk,
                                      bool* failed = nullptr)
{
    scan::Reader reader(in, chunk);
    std::vector<Outcome> v = each(
        kinds, [&](Kind k, float* f, int* d) { return k == F ? reader.read_float(f) : reader.read_int(d); },
        [&] { return static_cast<long>(reader.offset()); });
    if (failed != nullptr)
        *failed = reader.failed();
    return v;
}

} // namespace outcomes
