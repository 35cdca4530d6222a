// Converting the tokens of a buffer where they stand, as "%f" converts
// each: a run of them at a time, for the one reader and for its threads.
// A token (a run of bytes that are not white space) is converted here
// only when "%f" takes it whole, up to the white space after it; any
// other is not taken, and the one reader decides it by the grammar.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes/white_space.h"
#include "numbers/decimal.h"
#include "numbers/grammar.h"
#include "numbers/hex.h"
#include "numbers/specials.h"
#include "numbers/status.h"

namespace exactscan::numbers {

// What "%f" stores for the bytes [first, first + g.taken()) of a
// conversion whose grammar g is done: EXACTSCAN_STORED, with the value in
// *out, or EXACTSCAN_NO_MATCH.
inline Status float_of(const NumberGrammar& g, const char* first, float* out)
{
    switch (g.outcome()) {
    case Outcome::Infinity:
    case Outcome::NotANumber:
        *out = special(g.outcome() == Outcome::NotANumber, *first == '-');
        return EXACTSCAN_STORED;
    case Outcome::Fails:
        return EXACTSCAN_NO_MATCH;
    case Outcome::Plain:
    case Outcome::ByStrtof:
        break;
    }
    const char* const last = first + g.taken();
    if (g.hex()) {
        *out = hex_to_float(first, last);
        return EXACTSCAN_STORED;
    }
    // A decimal: strtof reads the longest plain decimal that begins it.
    PlainDecimal d;
    if (!parse_plain(first, last, &d))
        return EXACTSCAN_NO_MATCH;
    *out = to_float(d);
    return EXACTSCAN_STORED;
}

// What "%d" stores for the bytes [first, first + g.taken()) of a
// conversion whose grammar g is done: a plain decimal alone, as strtol's
// long, with EXACTSCAN_STORED; anything else EXACTSCAN_NO_MATCH.
inline Status long_of(const NumberGrammar& g, const char* first, long* out)
{
    if (g.outcome() != Outcome::Plain)
        return EXACTSCAN_NO_MATCH;
    *out = decimal_to_long(first, first + g.taken());
    return EXACTSCAN_STORED;
}

// A token at p, before `end`, that is not a plain decimal, by the grammar:
// when "%f" takes it whole (white space follows what it consumes, before
// `end`), its end and what it comes to, with the value in *out, or +0.0
// there when it stores nothing and `zero_unstored`; otherwise
// EXACTSCAN_NEED_MORE, and it is left.
[[gnu::noinline]] inline Result convert_by_grammar(const char* p, const char* end, float* out, bool zero_unstored)
{
    NumberGrammar g(Conversion::Float);
    g.feed(p, end);
    const char* const last = p + g.taken();
    if (!g.done() || last == p || last >= end || !bytes::is_space(static_cast<unsigned char>(*last)))
        return {p, EXACTSCAN_NEED_MORE};
    float value = 0.0f;
    const Status status = float_of(g, p, &value);
    if (status == EXACTSCAN_STORED)
        *out = value;
    if (status == EXACTSCAN_NO_MATCH && zero_unstored)
        *out = 0.0f;
    return {last, status};
}

// As convert_by_grammar; the spellings of missing and unbounded values in
// data, and a sign alone, come to what the grammar makes of them, without
// it.
inline Result convert_other(const char* p, const char* end, float* out, bool zero_unstored)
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
            return {q + 3, EXACTSCAN_STORED};
        }
    }
    if (q != p && q < end && bytes::is_space(static_cast<unsigned char>(*q))) {
        if (zero_unstored)
            *out = 0.0f;
        return {q, EXACTSCAN_NO_MATCH};
    }
    return convert_by_grammar(p, end, out, zero_unstored);
}

// Where a run of conversions ended: how many it made, and of those how
// many stored nothing (a lone sign, say); the end of the last one (or
// where the run began, when it made none); and where it stopped, when it
// made fewer than asked: the first byte of the token it left, or white
// space (at least starts_before when no token begins before it).
struct Run {
    std::size_t count;
    const char* end;
    const char* next;
    std::size_t unstored = 0;
};

// The plain decimal [p, p + length), when it has at most seven digits
// before a point and at most seven after it: true, with its value in *out;
// false for any other token, which the grammar decides.  The 18 bytes
// from p must be readable.  Its digits are taken as parse_plain takes
// them, eight bytes at a time, and without a look at the byte after them,
// whose place is known.
[[gnu::noinline]] inline bool short_decimal(const char* p, std::size_t length, float* out)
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
        return false;
    PlainDecimal d;
    d.digits = w;
    d.exponent = -fraction;
    d.negative = *p == '-';
    d.begin = p;
    d.end = q;
    *out = to_float(d);
    return true;
}

// The plain decimal [p, p + length) when, after its sign, it is at most
// eight bytes of digits with at most one point among them, and its digits
// make at most exact_digits: true, with its value in *out (Clinger's fast
// path, as to_float takes it); false for any other token, which
// short_decimal or the grammar decides.  The eight bytes after the sign
// must be readable.  They are taken as one word, with no branch on how
// many digits there are; a point is closed up by two shifts first: the
// short integers and the "%.6g" of data.
inline bool word_decimal(const char* p, std::size_t length, float* out)
{
    // The sign bit as a word of its own from the start: kept as a flag, it
    // is spilled as a byte and reloaded as a word, which the processor
    // cannot forward from its store.
    const std::uint32_t negative = std::uint32_t(*p == '-') << 31;
    const int sign = sign_length(p);
    const std::size_t n = length - static_cast<std::size_t>(sign);
    if (n - 1 >= 8) // none, or more than a word
        return false;
    std::uint64_t word;
    std::memcpy(&word, p + sign, sizeof word);
    std::uint64_t d = moved_up(word, n);
    std::size_t fraction = 0;
    if (const std::uint64_t other = not_digits(d); other != 0) {
        // The first byte that is not a digit must be the one point.
        const std::size_t point = (static_cast<std::size_t>(__builtin_ctzll(other)) >> 3) - (8 - n);
        if (p[sign + static_cast<std::ptrdiff_t>(point)] != '.' || n == 1)
            return false;
        const std::uint64_t before = (std::uint64_t(1) << 8 * point) - 1;
        d = moved_up((word & before) | (word >> 8 * point >> 8 << 8 * point), n - 1);
        if (not_digits(d) != 0)
            return false;
        fraction = n - 1 - point;
    }
    d = word_value(d);
    if (d > exact_digits)
        return false;
    float value = static_cast<float>(d);
    if (fraction != 0)
        value /= exact_powers_of_ten[fraction];
    *out = std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) | negative);
    return true;
}

// The blocks of 64 bytes from p on, as long as each lies before
// `starts_before` with 24 readable bytes beyond it before `end`: their
// token bounds found first, 16 bytes at a time, and the tokens that lie
// whole in a block converted one beside the other, into out[0] on, up to
// `count`, while each is a decimal that word_decimal or short_decimal
// takes.  It stops at the first that is not, and before a block that a
// token fills.  Its own routine, so that its loop keeps everything it
// needs in registers.
[[gnu::noinline]] inline Run convert_blocks(const char* p, const char* starts_before, const char* end,
                                                 float* out, std::size_t count)
{
    constexpr std::ptrdiff_t block = 64, readable = block + 24;
    // Pointers rather than counts, so that the loop's state fits the
    // registers that the call to short_decimal leaves alone.
    float* o = out;
    float* const o_end = out + count;
    const char* last = p;
    while (o < o_end && starts_before - p >= block && end - p >= readable) {
        const std::uint64_t blank = bytes::white_space_64(p);
        // p stands at a token's first byte or in white space, so the
        // first end belongs to the first start.
        std::uint64_t starts = ~blank & ~(~blank << 1), ends = blank & (~blank << 1);
        for (; ends != 0 && o < o_end; starts &= starts - 1, ends &= ends - 1) {
            const char* const t = p + __builtin_ctzll(starts);
            const char* const after = p + __builtin_ctzll(ends);
            const std::size_t length = static_cast<std::size_t>(after - t);
            if (!word_decimal(t, length, o) && !short_decimal(t, length, o))
                return {static_cast<std::size_t>(o - out), last, t};
            last = after;
            ++o;
        }
        // The rest of the block from its next token on, or all of it when
        // white space ends it.
        const char* const from = p;
        p = starts != 0 ? p + __builtin_ctzll(starts) : p + block;
        if (p == from)
            break;
    }
    return {static_cast<std::size_t>(o - out), last, p};
}

// Converts, where they stand, the numbers from p on into out[0], out[1],
// ... up to `count`, as long as each begins before `starts_before` and
// white space follows it before `end`: what "%f" takes whole.  An element
// whose conversion stores nothing is left as it is, or set to +0.0 when
// `zero_unstored`.  The one reader and its threads both convert by it.
//
// With `blocks`, by convert_blocks where it can, so that the short
// decimals are converted one beside the other rather than each after
// finding where the last one ended; anything else, one token at a time.
// Without, every token one at a time: the plain twin that the tests hold
// equal to it.  p stands at a token's first byte or after white space or
// a token, all along.  Not inlined: called once a row, its loop is
// compiled on its own, as fast as where it was written out.
template <bool blocks = true>
[[gnu::noinline]] inline Run convert_tokens(const char* p, const char* starts_before, const char* end,
                                                  float* out, std::size_t count, bool zero_unstored = false)
{
    std::size_t k = 0, unstored = 0;
    const char* last = p;  // the end of the last number converted
    const char* first = p; // where the next one begins
    while (k < count) {
        if (blocks) {
            const Run run = convert_blocks(p, starts_before, end, out + k, count - k);
            if (run.count != 0)
                last = run.end;
            k += run.count;
            p = first = run.next;
            if (k == count)
                break;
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
        } else if (const Result other = convert_other(first, end, out + k, zero_unstored);
                   other.status != EXACTSCAN_NEED_MORE) {
            p = last = other.end;
            unstored += other.status == EXACTSCAN_NO_MATCH;
        } else {
            break;
        }
        ++k;
    }
    return {k, last, first, unstored};
}

} // namespace exactscan::numbers
