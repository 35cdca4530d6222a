// The one reader: "%d" and "%f" conversions one at a time, and runs of
// "%f" ones, with the outcome the C library's scanf gives on every input
// (whether it stores, the value bit for bit, and where the next conversion
// starts), at a fraction of its cost per element.
//
// A conversion skips white space and follows the grammar of its number over
// exactly the bytes that scanf reads, and converts what they come to where
// they stand: a plain decimal ("-12.5", "3e-7"), inf and nan by their
// known values, a hex float by an exact rounding of its digits, and a
// failure as scanf fails.  What it met comes back as the library's one
// result, and for messages where the last conversion began and what stood
// there.  Only the C library is used.
#pragma once

#include <cstdio>
#include <cstring>

#include "bytes/input.h"
#include "bytes/white_space.h"
#include "bytes/windows.h"
#include "numbers/decimal.h"
#include "numbers/grammar.h"
#include "numbers/tokens.h"
#include "simd/implementations.h"

namespace exactscan::rows {

// What the one reader takes from the conversions it makes.
using numbers::Conversion;
using numbers::Run;
using numbers::Status;

// How many bytes the one reader looked at itself: counted only where a test
// asks for it, so that the count costs nothing on the drivers' path.
struct NoLooks {
    void add(unsigned long long) {}
};
struct CountedLooks {
    unsigned long long bytes = 0;
    void add(unsigned long long n) { bytes += n; }
};

// `Reads` is how a descriptor is read, by the one reader and by the
// threads (bytes/windows.h); `Looks`, whether what it looks at is counted.
template <typename Reads = bytes::SystemReads, typename Looks = NoLooks>
class OneReader {
public:
    // `chunk` is how much is asked of the stream at a time: 128 KiB, which
    // the conversion then finds in the processor's own cache where a
    // mebibyte had gone out to the one it shares (37 MB of "%.6g" on one
    // processor: 7 % less time from a file, 24 % from cat).
    static constexpr std::size_t default_chunk = std::size_t(128) << 10;
    // Over a FILE as the drivers read it: a pipe enlarged, and a file left
    // just past what was consumed when the reader goes.
    explicit OneReader(std::FILE* in, std::size_t chunk = default_chunk)
        : OneReader(in, fileno(in), chunk, {Reads::read, true, true})
    {
    }
    // Over a FILE (which may be nullptr) or a descriptor, taken as `how`
    // says.
    OneReader(std::FILE* in, int fd, std::size_t chunk, bytes::Opening how) : input_(in, fd, chunk, through_reads(how))
    {
    }

    // One "%f" conversion: EXACTSCAN_STORED, with the value in *out;
    // EXACTSCAN_NO_MATCH; EXACTSCAN_END once the input has ended; or
    // EXACTSCAN_ERROR once reading has failed.
    Status read_float(float* out) { return convert(Conversion::Float, out); }

    // `count` "%f" conversions into out[0], out[1], ..., exactly as as many
    // calls of read_float, at the cost of one pass over the input: a number
    // that "%f" takes whole, up to white space within the buffer, is
    // converted where it stands; anything else goes through read_float.
    // Returns how many stored a value.
    std::size_t read_floats(float* out, std::size_t count)
    {
        std::size_t stored = 0;
        floats(out, count, false, &stored);
        return stored;
    }

    // The same, with each element that no conversion stores set to +0.0,
    // up to where the conversions stop; returns how many elements that
    // was, those after it left as they are: a row filled in one pass,
    // rather than cleared first and then read into.
    std::size_t fill_floats(float* out, std::size_t count)
    {
        std::size_t stored = 0;
        return floats(out, count, true, &stored);
    }

    // One "%d" conversion, as read_float says what it came to: the value
    // of its digits as strtol gives it (LONG_MAX or LONG_MIN beyond long),
    // which scanf would then narrow to int.
    Status read_long(long* out) { return convert(Conversion::Int, out); }

    bool failed() const { return input_.failed(); }
    int error() const { return input_.error(); }
    // Where the error was met, and the limit of the buffer's growth when
    // that was it (else 0).
    unsigned long long error_offset() const { return input_.error_offset(); }
    unsigned long long error_limit() const { return input_.error_limit(); }

    // Gives a seekable input back now, just past what was consumed, as the
    // reader does when it goes: before a call that may end the process
    // without returning, such as a kernel's on a processor without SSE.
    // Reading goes on from there.
    void give_back() { input_.give_back(); }

    // For messages about the last conversion: the byte offset where its
    // number began, after the white space it skipped, and up to `size`
    // bytes of what stood there, up to white space (none at the end of
    // input), copied to `text`; returns how many.
    unsigned long long last_start() const { return last_start_; }
    std::size_t last_text(char* text, std::size_t size) const
    {
        const char* p = input_.cursor() - (offset() - last_start_);
        std::size_t k = 0;
        for (; k < size && p + k < input_.limit() && !bytes::is_space(static_cast<unsigned char>(p[k])); ++k)
            text[k] = p[k];
        return k;
    }

    // Bytes consumed so far, as ftell would count them; bytes taken from
    // the stream; what the reader looked at itself, white space included,
    // where that is counted (the C library's own reading of what it decides
    // aside, and read_floats's look at a number it then leaves to
    // read_float, which ends at the first byte that read_float reads too).
    unsigned long long offset() const { return input_.offset(); }
    unsigned long long taken() const { return input_.taken(); }
    const Looks& looks() const { return looks_; }

protected:
    static bytes::Opening through_reads(bytes::Opening how)
    {
        how.read = Reads::read;
        return how;
    }

    // Once the input has ended, or failed, what every conversion comes to.
    Status ended() const { return input_.failed() ? EXACTSCAN_ERROR : EXACTSCAN_END; }

    // read_floats, and with `zero_unstored` fill_floats: *stored gets how
    // many stored a value; returns how many elements it went through.
    std::size_t floats(float* out, std::size_t count, bool zero_unstored, std::size_t* stored)
    {
        std::size_t k = 0;
        while (k < count && !dry_) {
            const char* const from = input_.cursor();
            const Run done = numbers::convert_tokens(simd::chosen().convert_blocks, from, input_.limit(),
                                                     input_.limit(), out + k, count - k, zero_unstored);
            // Each conversion looked at the white space after its number too,
            // which the next one looks at again.
            looks_.add(static_cast<unsigned long long>(done.end - from) + done.count);
            k += done.count;
            *stored += done.count - done.unstored;
            input_.consume_to(done.end);
            if (k == count)
                break;
            // A conversion that stands where it failed without consuming
            // anything fails the same way for every element after it.
            const bool one = read_float(&out[k++]) == EXACTSCAN_STORED;
            *stored += one;
            if (!one && zero_unstored)
                out[k - 1] = 0.0f;
            if (!one && stuck_at(Conversion::Float) == offset())
                break;
        }
        return k;
    }

    Status convert(Conversion kind, void* out)
    {
        // Once a conversion has met the end of input, every later one fails.
        // One that failed without consuming anything fails again the same
        // way for as long as the input stands there: for its own kind only,
        // as "%f" consumes a lone point that "%d" does not.
        last_start_ = offset();
        if (dry_)
            return ended();
        if (stuck_at(kind) == offset())
            return EXACTSCAN_NO_MATCH;
        const bool any = skip_space();
        last_start_ = offset();
        if (!any)
            return ended();
        numbers::NumberGrammar number(kind);
        std::size_t seen = 0; // from the cursor, which a refill moves
        for (;;) {
            const char* from = input_.cursor() + seen;
            const char* to = number.feed(from, input_.limit());
            looks_.add(static_cast<unsigned long long>(to - from));
            seen = static_cast<std::size_t>(to - input_.cursor());
            if (number.done())
                break;
            if (!input_.refill()) {
                dry_ = true;
                // A number cut short by an error is no number at all.
                if (input_.failed())
                    return EXACTSCAN_ERROR;
                number.end_of_input();
                break;
            }
        }
        const char* const first = input_.cursor();
        input_.consume_to(first + number.taken());
        const Status status = kind == Conversion::Float
                                  ? numbers::float_of(number, first, static_cast<float*>(out))
                                  : numbers::long_of(number, first, static_cast<long*>(out));
        if (status != EXACTSCAN_STORED && number.taken() == 0)
            stuck_at(kind) = offset();
        return status;
    }

    // Skips white space up to the first byte of a number; false at the end
    // of input.
    bool skip_space()
    {
        for (;;) {
            const char* p = input_.cursor();
            const char* end = input_.limit();
            while (p < end && bytes::is_space(static_cast<unsigned char>(*p)))
                ++p;
            looks_.add(static_cast<unsigned long long>(p - input_.cursor()));
            input_.consume_to(p);
            if (p < end)
                return true;
            if (!input_.refill()) {
                dry_ = true;
                return false;
            }
        }
    }

    // Where a conversion of this kind last failed without consuming.
    unsigned long long& stuck_at(Conversion kind) { return stuck_at_[kind == Conversion::Int]; }

    bytes::Input input_;
    bool dry_ = false;
    unsigned long long stuck_at_[2] = {~0ull, ~0ull};
    Looks looks_;
    unsigned long long last_start_ = 0;
};

} // namespace exactscan::rows
