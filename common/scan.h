// Reading the drivers' input: one "%d" or "%f" conversion at a time, with the
// outcome the C library's scanf gives on every input (whether it stores, the
// value bit for bit, and where the next conversion starts), at a fraction of
// its cost per element.
//
// A conversion skips white space and follows the grammar of its number over
// exactly the bytes that scanf reads.  A plain decimal ("-12.5", "3e-7") is
// converted here; any other outcome (hex floats, inf and nan spellings,
// partial exponents, stray text) is handed to the C library's own fscanf
// over a memory stream of those bytes, which is scanf by definition.  Only
// the C library is used, so the drivers link with a plain C toolchain.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "decimal.h"
#include "input.h"
#include "number_grammar.h"

namespace scan {

class Reader {
public:
    // `program` names the messages of a failure to hold or read the input;
    // `chunk` is how much is asked of the stream at a time.
    explicit Reader(std::FILE* in, const char* program = "reader", std::size_t chunk = std::size_t(1) << 20)
        : input_(in, program, chunk)
    {
    }

    // One "%f" conversion; true when it stored a value in *out.
    bool read_float(float* out) { return convert(Conversion::Float, out); }

    // `count` "%f" conversions into out[0], out[1], ..., exactly as as many
    // calls of read_float, at the cost of one pass over the input: a plain
    // decimal that ends in white space within the buffer is converted where
    // it stands; any other number goes through read_float.
    void read_floats(float* out, std::size_t count)
    {
        std::size_t k = 0;
        while (k < count && !dry_) {
            const char* p = input_.cursor();
            const char* const end = input_.limit();
            for (; k < count; ++k) {
                const char* first = p;
                while (first < end && is_space(static_cast<unsigned char>(*first)))
                    ++first;
                PlainDecimal d;
                if (first == end || !parse_plain(first, end, &d) || d.end == end ||
                    !is_space(static_cast<unsigned char>(*d.end)) ||
                    d.end - first >= long_decimal)
                    break;
                out[k] = to_float(d);
                // The white space after it is looked at again by the next
                // conversion.
                scanned_ += static_cast<unsigned long long>(d.end + 1 - p);
                p = d.end;
            }
            input_.consume_to(p);
            // A conversion that stands where it failed without consuming
            // anything fails the same way for every element after it.
            if (k < count && !read_float(&out[k++]) && stuck_at_[0] == offset())
                return;
        }
    }

    // One "%d" conversion; true when it stored a value in *out: the value
    // of its digits as strtol gives it (LONG_MAX or LONG_MIN beyond long),
    // which scanf would then narrow to int.
    bool read_long(long* out) { return convert(Conversion::Int, out); }

    bool failed() const { return input_.failed(); }
    int error() const { return input_.error(); }

    // For messages about the last conversion: the byte offset where its
    // number began, after the white space it skipped, and up to `size`
    // bytes of what stood there, up to white space (none at the end of
    // input), copied to `text`; returns how many.
    unsigned long long last_start() const { return last_start_; }
    std::size_t last_text(char* text, std::size_t size) const
    {
        const char* p = input_.cursor() - (offset() - last_start_);
        std::size_t k = 0;
        for (; k < size && p + k < input_.limit() && !is_space(static_cast<unsigned char>(p[k])); ++k)
            text[k] = p[k];
        return k;
    }

    // Bytes consumed so far, as ftell would count them; bytes taken from
    // the stream; bytes this reader has looked at itself, white space
    // included (the C library's own reading of what it decides aside, and
    // read_floats's look at a number it then leaves to read_float, which
    // ends at the first byte that read_float reads too).
    unsigned long long offset() const { return input_.offset(); }
    unsigned long long taken() const { return input_.taken(); }
    unsigned long long scanned() const { return scanned_; }

private:
    bool convert(Conversion kind, void* out)
    {
        // Once a conversion has met the end of input, every later one fails.
        // One that failed without consuming anything fails again the same
        // way for as long as the input stands there: for its own kind only,
        // as "%f" consumes a lone point that "%d" does not.
        const int k = kind == Conversion::Int;
        last_start_ = offset();
        if (dry_ || stuck_at_[k] == offset())
            return false;
        const bool any = skip_space();
        last_start_ = offset();
        if (!any)
            return false;
        NumberGrammar number(kind);
        std::size_t seen = 0; // from the cursor, which a refill moves
        for (;;) {
            const char* from = input_.cursor() + seen;
            const char* to = number.feed(from, input_.limit());
            scanned_ += static_cast<unsigned long long>(to - from);
            seen = static_cast<std::size_t>(to - input_.cursor());
            if (number.done())
                break;
            if (!input_.refill()) {
                number.end_of_input();
                dry_ = true;
                break;
            }
        }
        char* first = input_.cursor();
        if (const std::size_t length = number.plain()) {
            if (kind == Conversion::Float)
                *static_cast<float*>(out) = decimal_to_float(first, first + length);
            else
                *static_cast<long*>(out) = decimal_to_long(first, first + length);
            input_.consume_to(first + length);
            return true;
        }
        return by_c_library(kind, out, number.examined());
    }

    // Skips white space up to the first byte of a number; false at the end
    // of input.
    bool skip_space()
    {
        for (;;) {
            const char* p = input_.cursor();
            const char* end = input_.limit();
            while (p < end && is_space(static_cast<unsigned char>(*p)))
                ++p;
            scanned_ += static_cast<unsigned long long>(p - input_.cursor());
            input_.consume_to(p);
            if (p < end)
                return true;
            if (!input_.refill()) {
                dry_ = true;
                return false;
            }
        }
    }

    // The C library reads the `length` bytes (at least one) that its scanf
    // reads from here.
    bool by_c_library(Conversion kind, void* out, std::size_t length)
    {
        char* first = input_.cursor();
        std::FILE* text = fmemopen(first, length, "r");
        if (text == nullptr) {
            std::fprintf(stderr, "%s: cannot read the input: %s\n", input_.program(), std::strerror(errno));
            std::exit(2);
        }
        const int stored = kind == Conversion::Float ? std::fscanf(text, "%f", static_cast<float*>(out))
                                                     : std::fscanf(text, "%ld", static_cast<long*>(out));
        const long consumed = std::ftell(text);
        std::fclose(text);
        input_.consume_to(first + (consumed > 0 ? consumed : 0));
        if (stored != 1 && consumed <= 0)
            stuck_at_[kind == Conversion::Int] = offset();
        return stored == 1;
    }

    Input input_;
    bool dry_ = false;
    unsigned long long stuck_at_[2] = {~0ull, ~0ull};
    unsigned long long scanned_ = 0;
    unsigned long long last_start_ = 0;
};

} // namespace scan
