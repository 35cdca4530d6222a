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
#include "numbers/short_decimals.h"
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

// Converts, where they stand, the numbers from p on into out[0], out[1],
// ... up to `count`, as long as each begins before `starts_before` and
// white space follows it before `end`: what "%f" takes whole.  An element
// whose conversion stores nothing is left as it is, or set to +0.0 when
// `zero_unstored`.  The one reader and its threads both convert by it.
//
// With `blocks`, an implementation's block converter (simd/), by it
// where it can, so that the short decimals are converted one beside the
// other rather than each after finding where the last one ended; anything
// else, one token at a time.  Without, every token one at a time: the
// plain twin that the tests hold equal to it.  p stands at a token's first
// byte or after white space or a token, all along.  Not inlined: called
// once a row, its loop is compiled on its own, as fast as where it was
// written out.
[[gnu::noinline]] inline Run convert_tokens(ConvertBlocks blocks, const char* p, const char* starts_before,
                                            const char* end, float* out, std::size_t count,
                                            bool zero_unstored = false)
{
    std::size_t k = 0, unstored = 0;
    const char* last = p;  // the end of the last number converted
    const char* first = p; // where the next one begins
    while (k < count) {
        if (blocks) {
            const Run run = blocks(p, starts_before, end, out + k, count - k);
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
