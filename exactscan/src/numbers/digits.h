// Decimal and hexadecimal digits as the conversions read them: eight
// decimal digits at a time in one 64-bit word, beside a plain twin that
// takes one at a time and that the tests hold equal to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace exactscan::numbers {

// 10^0 to 10^8, for appending up to eight digits to a number.
inline constexpr std::uint64_t powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The value of a hex digit, or -1 for any other byte.
inline int hex_digit(char c)
{
    const unsigned d = static_cast<unsigned char>(c - '0'), x = static_cast<unsigned char>((c | 0x20) - 'a');
    return d < 10 ? static_cast<int>(d) : x < 6 ? static_cast<int>(x) + 10 : -1;
}

// The n lowest bytes of a word (1 to 8), less '0' each, moved up past
// 8 - n bytes of zeros, which count as leading zero digits: digits as
// word_value takes them, where they are all digits.
inline std::uint64_t moved_up(std::uint64_t word, std::size_t n)
{
    return (word - 0x3030303030303030) << (64 - 8 * n);
}

// In a word of bytes less '0' each, moved up or not, the top bits of those
// that were not digits; the lowest is right, as the borrows of the one
// subtraction reach only bytes above the first such.
inline std::uint64_t not_digits(std::uint64_t d)
{
    return (d | (d + 0x7676767676767676)) & 0x8080808080808080;
}

// The value of eight digits moved up, the first in the lowest byte, in
// three multiplications.
inline std::uint64_t word_value(std::uint64_t d)
{
    d = d * 10 + (d >> 8);
    return ((d & 0x000000FF000000FF) * 0x000F424000000064 + ((d >> 16) & 0x000000FF000000FF) * 0x0000271000000001) >> 32;
}

// Appends the run of digits at p, up to eight of them, to *w and returns
// how many there were; the eight bytes at p must be readable.  The first
// byte that is not a digit is found with one subtraction over all eight,
// and the digits before it become one number in three multiplications.
inline int eight_digits(const char* p, std::uint64_t* w)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const std::uint64_t stop = not_digits(bytes - 0x3030303030303030);
    const int n = stop != 0 ? __builtin_ctzll(stop) >> 3 : 8;
    if (n == 0)
        return 0;
    *w = *w * powers_of_ten[n] + word_value(moved_up(bytes, static_cast<std::size_t>(n)));
    return n;
}

inline int eight_digits_scalar(const char* p, std::uint64_t* w)
{
    int n = 0;
    for (; n < 8 && is_digit(p[n]); ++n)
        *w = *w * 10 + static_cast<unsigned>(p[n] - '0');
    return n;
}

// Appends the digits at p to *w and returns the first byte after them,
// looking no further than `limit`.
inline const char* digits(const char* p, const char* limit, std::uint64_t* w)
{
    while (limit - p >= 8) {
        const int n = eight_digits(p, w);
        p += n;
        if (n < 8)
            return p;
    }
    for (; p < limit && is_digit(*p); ++p)
        *w = *w * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

} // namespace exactscan::numbers
