// A count of bytes as a person reads it, for messages: "24 GiB", as
// `ls -h` shows it (powers of 1024, rounded up, one decimal below ten),
// and "512 bytes" below 1 KiB.  The messages give it beside the exact
// count, which scripts may read.
#pragma once

#include <cstdio>

namespace common::print {

struct Size {
    char text[16]; // "1023 bytes" at the longest
};

inline Size readable(unsigned long long bytes)
{
    Size size{};
    static const char units[] = "KMGTPE";
    for (int k = 1; k <= 6; ++k) {
        const int shift = 10 * k;
        const unsigned long long whole = bytes >> shift;
        const unsigned long long part = bytes & ((1ull << shift) - 1);
        if (k == 1 && whole == 0) {
            std::snprintf(size.text, sizeof size.text, "%llu bytes", bytes);
            return size;
        }
        const unsigned long long up = whole + (part != 0);
        if (up >= 1024 && k < 6)
            continue;
        // Tenths rounded up: part * 10 stays below 10 * 2^60.
        const unsigned long long tenths = whole * 10 + (part * 10 + (1ull << shift) - 1) / (1ull << shift);
        if (tenths < 100)
            std::snprintf(size.text, sizeof size.text, "%llu.%llu %ciB", tenths / 10, tenths % 10, units[k - 1]);
        else
            std::snprintf(size.text, sizeof size.text, "%llu %ciB", up, units[k - 1]);
        return size;
    }
    return size;
}

} // namespace common::print
