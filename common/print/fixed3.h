// Printing single-precision values as printf's "%.3f" prints them widened
// to double, byte for byte, without a printf call per value.
//
// A float is M * 2^E with M below 2^24, so 1000 times it is 125 M * 2^(E+3):
// an integer times a power of two, exact in integer arithmetic.  Rounding
// that to the nearest integer, ties to even as printf rounds an exact tie,
// gives the printed digits: the integer part, the point, three decimals.
// Only the C library is used, so the drivers link with a plain C toolchain.
#pragma once

#include <cstdint>
#include <cstring>

namespace common::print {

// Room enough for the longest: "-340282346638528859811704183484516925440.000".
constexpr int longest = 48;

// "000" to "999", three digits a step, and the same without leading
// zeros ("0", "7", "42", "999") with their lengths: the digits of a
// number three at a time.  Each entry is four bytes, written whole: the
// callers leave room for a byte or three beyond the digits.
struct DigitTriples {
    char full[1000][4];
    char lead[1000][4];
    unsigned char lead_length[1000];
    constexpr DigitTriples() : full(), lead(), lead_length()
    {
        for (int k = 0; k < 1000; ++k) {
            const char digits[3] = {static_cast<char>('0' + k / 100), static_cast<char>('0' + k / 10 % 10),
                                    static_cast<char>('0' + k % 10)};
            const int skip = k >= 100 ? 0 : k >= 10 ? 1 : 2;
            for (int d = 0; d < 3; ++d) {
                full[k][d] = digits[d];
                lead[k][d] = d + skip < 3 ? digits[d + skip] : '\0';
            }
            lead_length[k] = static_cast<unsigned char>(3 - skip);
        }
    }
};
inline constexpr DigitTriples triples;

// Writes the digits of v at p, and up to three bytes more beyond them;
// returns the end of the digits.
inline char* whole(char* p, std::uint64_t v)
{
    char groups[24];
    char* const last = groups + sizeof groups;
    char* first = last;
    for (; v >= 1000; v /= 1000)
        std::memcpy(first -= 3, triples.full[v % 1000], 3);
    std::memcpy(p, triples.lead[v], 4);
    p += triples.lead_length[v];
    std::memcpy(p, first, static_cast<std::size_t>(last - first));
    return p + (last - first);
}

// Writes the digits of the 128-bit number held in limbs (least significant
// first, destroyed) at p; returns the end.  For integers of 2^64 and more.
inline char* whole(char* p, std::uint32_t limbs[4])
{
    char digits[longest];
    int count = 0;
    for (bool more = true; more;) {
        std::uint64_t rest = 0;
        more = false;
        for (int i = 3; i >= 0; --i) {
            const std::uint64_t part = (rest << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(part / 1000000000u);
            rest = part % 1000000000u;
            more = more || limbs[i] != 0;
        }
        for (int k = 0; k < 9 && (more || rest != 0 || count == 0); ++k, rest /= 10)
            digits[count++] = static_cast<char>('0' + rest % 10);
    }
    while (count > 0)
        *p++ = digits[--count];
    return p;
}

// Writes v as "%.3f" prints (double)v at p, within longest + 1 bytes (a
// byte beyond the text may be written too); returns the end of the text.
inline char* put(char* p, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const unsigned biased = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    // Without a branch: a sign is as likely as not in data.
    *p = '-';
    p += bits >> 31;
    if (biased == 0xFF) {
        std::memcpy(p, fraction != 0 ? "nan" : "inf", 3);
        return p + 3;
    }
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | 0x800000;
    const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;

    unsigned thousandths = 0;
    if (exponent > 40) {
        // An integer from 2^64 up to 2^128: its digits and ".000".
        std::uint32_t limbs[4] = {0, 0, 0, 0};
        const int word = exponent / 32, shift = exponent % 32;
        const std::uint64_t shifted = mantissa << shift;
        limbs[word] = static_cast<std::uint32_t>(shifted);
        if (word + 1 < 4)
            limbs[word + 1] = static_cast<std::uint32_t>(shifted >> 32);
        p = whole(p, limbs);
    } else if (exponent >= 0) {
        // An integer below 2^64.
        p = whole(p, mantissa << exponent);
    } else {
        // 1000 v = 125 M / 2^(-E-3), below 2^34 as |v| < 2^24.
        const std::uint64_t scaled = 125 * mantissa;
        const int shift = -exponent - 3;
        std::uint64_t rounded;
        if (shift <= 0) {
            rounded = scaled << -shift;
        } else if (shift >= 40) {
            rounded = 0; // below 2^-9: rounds to 0.000
        } else {
            // To nearest, ties to even, without a branch: which way a
            // value rounds is as likely as not.
            const std::uint64_t rest = scaled & ((std::uint64_t(1) << shift) - 1);
            const std::uint64_t half = std::uint64_t(1) << (shift - 1);
            rounded = scaled >> shift;
            rounded += (rest > half) | ((rest == half) & rounded);
        }
        p = whole(p, rounded / 1000);
        thousandths = static_cast<unsigned>(rounded % 1000);
    }
    p[0] = '.';
    std::memcpy(p + 1, triples.full[thousandths], 4);
    return p + 4;
}

// Writes each of v[0, count) as "%.3f " prints it at q, within
// count * (longest + 1) bytes; returns the end of the text.  The plain
// twin of the vector implementations (print/implementations.h).
inline char* values(char* q, const float* v, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        q = put(q, v[k]);
        *q++ = ' ';
    }
    return q;
}

} // namespace common::print
