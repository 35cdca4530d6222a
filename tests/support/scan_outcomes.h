// What each conversion of a sequence did: whether it stored, the bits it
// stored, and where the stream stood after it, as ftell counts.  The
// drivers' reader and the C library's fscanf are held against each other
// by these, in the tests and in the fuzzer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rows/reader.h"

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
template <typename Reader>
inline bool read_int(Reader& reader, int* d)
{
    long l;
    if (reader.read_long(&l) != EXACTSCAN_STORED)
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
    exactscan::rows::OneReader<exactscan::bytes::SystemReads, exactscan::rows::CountedLooks> reader(in, chunk);
    unsigned long long conversions = 0;
    std::string first_overreach;
    std::vector<Outcome> v = each(
        kinds,
        [&](Kind k, float* f, int* d) {
            const bool stored = k == F ? reader.read_float(f) == EXACTSCAN_STORED : read_int(reader, d);
            ++conversions;
            if (first_overreach.empty() &&
                (reader.taken() > reader.offset() + chunk || reader.looks().bytes > reader.taken() + conversions))
                first_overreach = "conversion " + std::to_string(conversions - 1) + ": consumed " +
                                  std::to_string(reader.offset()) + ", taken " + std::to_string(reader.taken()) +
                                  ", looked at " + std::to_string(reader.looks().bytes);
            return stored;
        },
        [&] { return static_cast<long>(reader.offset()); });
    if (failed != nullptr)
        *failed = reader.failed();
    if (overreach != nullptr)
        *overreach = first_overreach;
    return v;
}

// `count` "%f" conversions made by read_floats in rows of `row`, on two
// streams over the same bytes that open() makes: an element stored when
// either run changed it from what it held before, which the two runs make
// different.  Where the stream stands is known only after a row; `at` is -1
// before.
template <typename Open>
std::vector<Outcome> by_reader_rows(Open open, std::size_t count, std::size_t row, std::size_t chunk)
{
    const std::uint32_t before[2] = {0x7fc01234u, 0xff812345u};
    std::vector<float> got[2];
    std::vector<long> at(count, -1);
    for (int run = 0; run < 2; ++run) {
        float fill;
        std::memcpy(&fill, &before[run], sizeof fill);
        got[run].assign(count, fill);
        std::FILE* in = open();
        exactscan::rows::Reader reader(in, chunk);
        for (std::size_t k = 0; k < count; k += row) {
            const std::size_t n = std::min(row, count - k);
            reader.read_floats(&got[run][k], n);
            at[k + n - 1] = static_cast<long>(reader.offset());
        }
        std::fclose(in);
    }
    std::vector<Outcome> v;
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t bits[2];
        std::memcpy(&bits[0], &got[0][k], sizeof bits[0]);
        std::memcpy(&bits[1], &got[1][k], sizeof bits[1]);
        const bool stored = bits[0] != before[0] || bits[1] != before[1];
        v.push_back({stored, stored ? (bits[0] != before[0] ? bits[0] : bits[1]) : 0, at[k]});
    }
    return v;
}

// Whether the outcomes of read_floats agree with fscanf's: the same stores,
// and the same place wherever it is known.
inline bool same_in_rows(const Outcome& expected, const Outcome& got)
{
    return expected.stored == got.stored && expected.bits == got.bits && (got.at == -1 || got.at == expected.at);
}

} // namespace outcomes
