// The values of "inf" and "nan" as strtof gives them: infinity, and the
// quiet NaN of no payload, with the sign that came before them.
#pragma once

#include <bit>
#include <cstdint>

namespace exactscan::numbers {

constexpr std::uint32_t infinity_bits = 0x7f800000u, nan_bits = 0x7fc00000u;

inline float special(bool nan, bool negative)
{
    return std::bit_cast<float>((nan ? nan_bits : infinity_bits) | std::uint32_t(negative) << 31);
}

} // namespace exactscan::numbers
