// What every implementation does the same way over its own masks: the
// token edges of a stretch of bytes counted, and the short decimals of
// 64-byte blocks converted.  Included, once each, inside the namespace of
// an implementation (simd/sse2.h, simd/avx2.h), which defines before it
//   std::uint64_t white_space_64(const char* p): which of the 64 bytes at
//     p are white space, a bit each, the first byte in the lowest bit;
//   unsigned bits_set_64(std::uint64_t x): the bits set in x;
//   group, and const char* convert_group(const char* p, std::uint64_t
//     starts, std::uint64_t ends, float* out): how many tokens it converts
//     side by side, and their conversion: the first `group` tokens of the
//     block at p, whose starts and ends are the lowest bits of the masks,
//     all plain decimals that it converts as to_float does (word_decimal
//     and short_decimal do too), with the end of the last, or none
//     (nullptr, with nothing stored); a group of 1 converts none;
// and compiles it for its processor features.  So each implementation's
// loops are its own, with its masks inlined in them, under names of its
// own.  No include guard: it is meant to be included more than once.

// The edges of `kind` in p[0, n), as bytes::count_edges_scalar counts
// them; *before says whether the byte before p is white space, and is
// left saying it of p's last byte.  64 bytes at a time, and one count of
// their edges; then 16 bytes at a time, then a byte.
inline std::size_t count_edges(const char* p, std::size_t n, unsigned* before, bytes::Edge kind)
{
    std::size_t edges = 0, k = 0;
    const std::uint64_t flip = kind == bytes::Edge::End ? ~std::uint64_t(0) : 0;
    for (; k + 64 <= n; k += 64) {
        const std::uint64_t blank = white_space_64(p + k);
        edges += bits_set_64((blank ^ (blank << 1 | *before)) & ~(blank ^ flip));
        *before = static_cast<unsigned>(blank >> 63);
    }
    return edges + bytes::count_edges_16(p + k, n - k, before, kind);
}

// The token starts and ends of a block whose white space is `blank`,
// where the byte before it is white space or the end of a token.
inline void token_edges(std::uint64_t blank, std::uint64_t* starts, std::uint64_t* ends)
{
    *starts = ~blank & ~(~blank << 1);
    *ends = blank & (~blank << 1);
}

// Whether the first token of the block at p, by its masks, is no decimal
// from its first byte on: one byte that is no digit, or one that begins
// with neither a digit, a sign nor a point ("inf", "nan").
inline bool no_decimal_first(const char* p, std::uint64_t starts, std::uint64_t ends)
{
    const std::uint64_t first = starts & (0 - starts);
    const char c = p[__builtin_ctzll(first)];
    return !numbers::is_digit(c) && ((ends & first << 1) != 0 || (c != '-' && c != '+' && c != '.'));
}

// The blocks of 64 bytes from p on, as long as each lies before
// `starts_before` with 24 readable bytes beyond it before `end`: their
// token bounds found first, 16 bytes at a time, and the tokens that lie
// whole in a block converted one beside the other, into out[0] on, up to
// `count`, while each is a decimal that word_decimal or short_decimal
// takes.  It stops at the first that is not, and before a block that a
// token fills.  Its own routine, so that its loop keeps everything it
// needs in registers.
[[gnu::noinline]] inline numbers::Run convert_blocks(const char* p, const char* starts_before, const char* end,
                                                     float* out, std::size_t count)
{
    constexpr std::ptrdiff_t block = 64, readable = block + 24;
    // Pointers rather than counts, so that the loop's state fits the
    // registers that the call to short_decimal leaves alone.
    float* o = out;
    float* const o_end = out + count;
    const char* last = p;
    // A call whose first token is no decimal from its first byte on (a
    // lone sign, "inf"), as the caller's is after each such token that it
    // converts itself, leaves it at once, as the loop below would after a
    // group's steps for nothing, where such tokens follow each other.
    if (group > 1 && count > 0 && starts_before - p >= block && end - p >= readable) {
        std::uint64_t starts, ends;
        token_edges(white_space_64(p), &starts, &ends);
        if (starts != 0 && no_decimal_first(p, starts, ends))
            return {0, p, p + __builtin_ctzll(starts)};
    }
    while (o < o_end && starts_before - p >= block && end - p >= readable) {
        // p stands at a token's first byte or in white space, so the
        // first end belongs to the first start.
        std::uint64_t starts, ends;
        token_edges(white_space_64(p), &starts, &ends);
        if (group > 1) {
            // Groups of the block's whole tokens side by side, while each
            // is of convert_group's kind and as many are wanted: one group,
            // or three where the block holds three groups' worth; then the
            // next block begins at the next token.  Two counts, which stay
            // the same from block to block where the data keep one shape,
            // so that the processor predicts them: as many groups as fit
            // are one, then two, then one for "%.6g" (3 % slower), and one
            // group a block finds the white space of short integers three
            // times (7 % slower).  From a group that is not of that kind,
            // the loop below goes on one token at a time.
            const unsigned whole = bits_set_64(ends);
            int groups = whole >= 3 * group ? 3 : whole >= group ? 1 : 0;
            const float* const block_begins = o;
            for (; groups > 0 && o_end - o >= group; --groups) {
                const char* const after = convert_group(p, starts, ends, o);
                if (after == nullptr)
                    break;
                last = after;
                o += group;
                for (int k = 0; k < group; ++k)
                    starts &= starts - 1, ends &= ends - 1;
            }
            if (groups == 0 && o != block_begins) {
                p = starts != 0 ? p + __builtin_ctzll(starts) : p + block;
                continue;
            }
        }
        for (; ends != 0 && o < o_end; starts &= starts - 1, ends &= ends - 1) {
            const char* const t = p + __builtin_ctzll(starts);
            const char* const after = p + __builtin_ctzll(ends);
            const std::size_t length = static_cast<std::size_t>(after - t);
            if (!numbers::word_decimal(t, length, o) && !numbers::short_decimal(t, length, o))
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

