// What the fuzz targets hold the drivers against: the C library reading
// the same bytes with one fscanf call per conversion, and printing with
// snprintf.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hooks.h"

namespace oracle {

// Reads `count` elements with "%f" each.  A conversion after the end of
// input, or one at the same place as one that stored nothing, would fail
// again and is not made.
inline std::vector<float> elements(std::FILE* in, std::size_t count)
{
    std::vector<float> v(count, 0.0f);
    for (float& e : v) {
        const long at = std::ftell(in);
        if (std::fscanf(in, "%f", &e) != 1 && (std::feof(in) || std::ftell(in) == at))
            break;
    }
    return v;
}

inline std::string fixed3(float v, const char* after)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f%s", static_cast<double>(v), after);
    return text;
}

// A refusal: the status, nothing on standard output, one line on standard
// error that begins with the program's name.
inline void require_refusal(const hooks::Run& r, int status, const std::string& program)
{
    hooks::check(r.status == status, "refusal status", r);
    hooks::check(r.out.empty(), "refusal prints nothing on standard output", r);
    hooks::check(r.err.rfind(program + ": ", 0) == 0 && r.err.find('\n') == r.err.size() - 1,
                   "refusal is one line on standard error", r);
}

// Whether a run of `rows` row tables of n x m elements must be refused for
// memory (`beyond`: their elements alone are more than the machine has)
// or must fit (`within`: with a generous 64 bytes a row and 2 MiB for
// everything else, they still fit); between the two, either may be right.
// The drivers' own estimate is not restated here.
struct Fit {
    bool beyond, within;
};

inline Fit fit(unsigned long long tables, long n, long m)
{
    const unsigned long long rows = n > 0 ? static_cast<unsigned long long>(n) : 0;
    const unsigned long long columns = m > 0 ? static_cast<unsigned long long>(m) : 0;
    const long double elements = static_cast<long double>(tables) * rows * columns * sizeof(float);
    const long double all = elements + static_cast<long double>(tables) * rows * 64 + (2 << 20);
    return {elements > hooks::memory, all <= hooks::memory};
}

// A refusal for memory: one that names the machine's memory, and then
// the sizes as a person reads them.
inline bool refused_for_memory(const hooks::Run& r)
{
    return r.status == 2 && r.err.find(" bytes of this machine's memory (") != std::string::npos &&
           r.err.find(")\n") == r.err.size() - 2;
}

inline void require_answer(const hooks::Run& r, const std::string& expected)
{
    hooks::check(r.status == 0 && r.err.empty(), "an answer has status 0 and no message", r);
    hooks::check(r.out == expected, ("the answer is " + expected).c_str(), r);
}

} // namespace oracle
