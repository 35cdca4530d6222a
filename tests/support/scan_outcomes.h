// What each conversion of a sequence did: whether it stored, the bits it
// stored, and where the stream stood after it, as ftell counts.  The
// drivers' reader and the C library's fscanf are held against each other
// by these, in the tests and in the fuzzer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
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

// "%d" as scanf gives it: strtol's value narrowed to int.
inline bool read_int(scan::Reader& reader, int* d)
{
    long l;
    if (!reader.read_long(&l))
        return false;
    *d = static_cast<int>(l);
    return true;
}

// *failed: whether the reader met an error of the stream.  *overreach: the
// first conversion after which the reader had taken more than one chunk
// beyond what it consumed, or had looked at a byte twice (only the byte
// that ends a number is looked at again, by the next conversion); empty
// when there is none.
inline std::vector<Outcome> by_reader(std::FILE* in, const std::vector<Kind>& kinds, std::size_t chunk,
                                      bool* failed = nullptr, std::string* overreach = nullptr)
{
    scan::Reader reader(in, "reader", chunk);
    unsigned long long conversions = 0;
    std::string first_overreach;
    std::vector<Outcome> v = each(
        kinds,
        [&](Kind k, float* f, int* d) {
            const bool stored = k == F ? reader.read_float(f) : read_int(reader, d);
            ++conversions;
            if (first_overreach.empty() &&
                (reader.taken() > reader.offset() + chunk || reader.scanned() > reader.taken() + conversions))
                first_overreach = "conversion " + std::to_string(conversions - 1) + ": consumed " +
                                  std::to_string(reader.offset()) + ", taken " + std::to_string(reader.taken()) +
                                  ", looked at " + std::to_string(reader.scanned());
            return stored;
        },
        [&] { return static_cast<long>(reader.offset()); });
    if (failed != nullptr)
        *failed = reader.failed();
    if (overreach != nullptr)
        *overreach = first_overreach;
    return v;
}

} // namespace outcomes
