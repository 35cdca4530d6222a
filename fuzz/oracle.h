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

inline void require_answer(const hooks::Run& r, const std::string& expected)
{
    hooks::check(r.status == 0 && r.err.empty(), "an answer has status 0 and no message", r);
    hooks::check(r.out == expected, ("the answer is " + expected).c_str(), r);
}

} // namespace oracle
