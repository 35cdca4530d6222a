// Where the C library rounds a hex float wrongly (glibc, below the normal
// range), the float that fscanf stores is not the oracle; the token's
// double, rounded to float once by the processor, is, whenever the double
// holds the token exactly.  The fuzzers ask this before they call a
// difference from fscanf a fault.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace hex_oracle {

// Whether the "%f" conversion of text[from, end) (white space first) read
// a hex float whose correctly rounded value has the bits `bits`.
inline bool correctly_rounded(const char* text, long from, long end, std::uint32_t bits)
{
    std::string token(text + from, text + end);
    const std::size_t first = token.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string::npos)
        return false;
    token.erase(0, first);
    const std::size_t x = token[0] == '-' || token[0] == '+' ? 1 : 0;
    if (token.size() < x + 2 || token[x] != '0' || (token[x + 1] | 0x20) != 'x')
        return false;
    // Few enough significant digits, from the first not zero to the last,
    // for a double to hold the value exactly.
    std::string significand;
    for (std::size_t k = x + 2; k < token.size() && (token[k] | 0x20) != 'p'; ++k)
        if (token[k] != '.')
            significand += token[k];
    const std::size_t first_digit = significand.find_first_not_of('0');
    if (first_digit != std::string::npos && significand.find_last_not_of('0') - first_digit + 1 > 13)
        return false;
    const double exact = std::strtod(token.c_str(), nullptr);
    const float rounded = static_cast<float>(exact);
    std::uint32_t got;
    std::memcpy(&got, &rounded, sizeof got);
    return std::fabs(exact) > 0x1p-1000 && got == bits;
}

} // namespace hex_oracle
