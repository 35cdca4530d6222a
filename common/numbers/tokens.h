// Converting the tokens of a buffer where they stand, as "%f" converts
// each: a run of them at a time, for the one reader and for its threads.
// A token (a run of bytes that are not white space) is converted here
// only when "%f" takes it whole, up to the white space after it; any
// other is not taken, and the one reader decides it by the grammar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes/white_space.h"
#include "numbers/decimal.h"
#include "numbers/grammar.h"
#include "numbers/hex.h"
#include "numbers/specials.h"
#include "numbers/status.h"

namespace scan {

// What "%f" stores for the bytes [first, first + g.taken()) of a
// conversion whose grammar g is done: Stored, in *out; Nothing; or
// NotTaken, for a decimal longer than long_decimal, which strtof reads in
// place.
inline Status float_of(const NumberGrammar& g, const char* first, float* out)
{
    switch (g.outcome()) {
    case Outcome::Infinity:
    case Outcome::NotANumber:
        *out = special(g.outcome() == Outcome::NotANumber, *first == '-');
        return Status::Stored;
    case Outcome::Fails:
        return Status::Nothing;
    case Outcome::Plain:
    case Outcome::ByStrtof:
        break;
    }
    const char* const last = first + g.taken();
    if (g.hex()) {
        *out = hex_to_float(first, last);
        return Status::Stored;
    }
    // A decimal: strtof reads the longest plain decimal that begins it.
    PlainDecimal d;
    if (last - first >= long_decimal)
        return Status::NotTaken;
    if (!parse_plain(first, last, &d))
        return Status::Nothing;
    *out = to_float(d);
    return Status::Stored;
}

// A token at p, before `end`, that is not a plain decimal, by the grammar:
// when "%f" takes it whole (white space follows what it consumes, before
// `end`), its end and what it comes to, with the value in *out, or +0.0
// there when it stores nothing and `zero_unstored`; otherwise NotTaken.
[[gnu::noinline]] inline Scanned convert_by_grammar(const char* p, const char* end, float* out, bool zero_unstored)
{
    NumberGrammar g(Conversion::Float);
    g.feed(p, end);
    const char* const last = p + g.taken();
    if (!g.done() || last == p || last >= end || !bytes::is_space(static_cast<unsigned char>(*last)))
        return {p, Status::NotTaken};
    float value = 0.0f;
    const Status status = float_of(g, p, &value);
    if (status == Status::Stored)
        *out = value;
    if (status == Status::Nothing && zero_unstored)
        *out = 0.0f;
    return {last, status};
}

// As convert_by_grammar; the spellings of missing and unbounded values in
// data, and a sign alone, come to what the grammar makes of them, without
// it.
inline Scanned convert_other(const char* p, const char* end, float* out, bool zero_unstored)
{
    const bool negative = *p == '-';
    const char* const q = p + sign_length(p);
    if (end - q > 3 && bytes::is_space(static_cast<unsigned char>(q[3]))) {
        std::uint32_t letters;
        std::memcpy(&letters, q, sizeof letters);
        letters = (letters | 0x202020) & 0xFFFFFF; // 'N' | 0x20 is 'n', and only 'N' and 'n' are
        const bool nan = letters == ('n' | 'a' << 8 | 'n' << 16);
        if (nan || letters == ('i' | 'n' << 8 | 'f' << 16)) {
            *out = special(nan, negative);
            return {q + 3, Status::Stored};
        }
    }
    if (q != p && q < end && bytes::is_space(static_cast<unsigned char>(*q))) {
        if (zero_unstored)
            *out = 0.0f;
        return {q, Status::Nothing};
    }
    return convert_by_grammar(p, end, out, zero_unstored);
}

// Where a run of conversions by convert_tokens ended: how many it made,
// the end of the last one, and, when it made fewer than asked, where the
// token not taken begins (at least starts_before when none begins before
// it).
struct Converted {
    std::size_t count;
    const char* end;
    const char* next;
};

// The plain decimal [p, p + length), when it has at most seven digits
// before a point and at most seven after it: Stored, in *out; NotTaken for
// any other token.  The 18 bytes from p must be readable.  Its digits are taken
// as parse_plain takes them, eight bytes at a time, and without a look at
// the byte after them, whose place is known.
inline Status short_decimal(const char* p, std::size_t length, float* out)
{
    const char* q = p + sign_length(p);
    std::uint64_t w = 0;
    const int whole = eight_digits(q, &w);
    q += whole;
    int fraction = 0;
    if (*q == '.') {
        std::uint64_t f = 0;
        fraction = eight_digits(q + 1, &f);
        w = w * powers_of_ten[fraction] + f;
        q += 1 + fraction;
    }
    if (whole == 8 || fraction == 8 || whole + fraction == 0 || q != p + length)
        return Status::NotTaken;
    PlainDecimal d;
    d.digits = w;
    d.exponent = -fraction;
    d.negative = *p == '-';
    d.begin = p;
    d.end = q;
    *out = to_float(d);
    return Status::Stored;
}

// Converts, where they stand, the numbers from p on into out[0], out[1],
// ... up to `count`, as long as each begins before `starts_before` and
// white space follows it before `end`: what "%f" takes whole.  An element
// whose conversion stores nothing is left as it is, or set to +0.0 when
// `zero_unstored`.  The one reader and its threads both convert by it.
//
// With `blocks`, where 64 bytes and more lie ahead, their token bounds are
// found first, 16 bytes at a time, so that the short decimals among them
// are converted one beside the other rather than each after finding where
// the last one ended; anything else, one token at a time.  Without, every
// token one at a time: the plain twin that the tests hold equal to it.  p
// stands at a token's first byte or after white space or a token, all
// along.  Not inlined: called once a row, its loop is compiled on its own,
// as fast as where it was written out.
template <bool blocks = true>
[[gnu::noinline]] inline Converted convert_tokens(const char* p, const char* starts_before, const char* end,
                                                  float* out, std::size_t count, bool zero_unstored = false)
{
    constexpr std::ptrdiff_t block = 64, readable = block + 24;
    std::size_t k = 0;
    const char* last = p;  // the end of the last number converted
    const char* first = p; // where the next one begins
    while (k < count) {
        if (blocks && starts_before - p >= block && end - p >= readable) {
            const std::uint64_t blank =
                std::uint64_t(bytes::white_space(p)) | std::uint64_t(bytes::white_space(p + 16)) << 16 |
                std::uint64_t(bytes::white_space(p + 32)) << 32 | std::uint64_t(bytes::white_space(p + 48)) << 48;
            std::uint64_t starts = ~blank & ~(~blank << 1), ends = blank & (~blank << 1);
            bool taken = true;
            for (; starts != 0 && ends != 0 && k < count; starts &= starts - 1, ends &= ends - 1) {
                const int s = __builtin_ctzll(starts), e = __builtin_ctzll(ends);
                if (short_decimal(p + s, static_cast<std::size_t>(e - s), out + k) != Status::Stored) {
                    taken = false;
                    break;
                }
                last = p + e;
                ++k;
            }
            // The rest of the block from its next token on, or all of it
            // when white space ends it; a token longer than the block, one
            // at a time.
            const char* const from = p;
            p = starts != 0 ? p + __builtin_ctzll(starts) : p + block;
            first = p;
            if ((taken && p != from) || k == count)
                continue;
        }
        first = p;
        while (first < starts_before && bytes::is_space(static_cast<unsigned char>(*first)))
            ++first;
        if (first >= starts_before)
            break;
        PlainDecimal d;
        if (plain_token(first, end, &d)) {
            out[k] = to_float(d);
            p = last = d.end;
        } else if (const Scanned other = convert_other(first, end, out + k, zero_unstored);
                   other.status != Status::NotTaken) {
            p = last = other.end;
        } else {
            break;
        }
        ++k;
    }
    return {k, last, first};
}

} // namespace scan
