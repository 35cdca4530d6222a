// Reading the drivers' input: one "%d" or "%f" conversion at a time, with the
// outcome the C library's scanf gives on every input (whether it stores, the
// value bit for bit, and where the next conversion starts), at a fraction of
// its cost per element.
//
// A conversion skips white space and follows the grammar of its number over
// exactly the bytes that scanf reads, and converts what they come to where
// they stand: a plain decimal ("-12.5", "3e-7"), inf and nan by their
// known values, a hex float by an exact rounding of its digits (strtof's,
// over exactly the bytes that scanf hands it), and a failure as scanf
// fails.  Only the C library is used, so the drivers link with a plain C
// toolchain.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>

#include "bytes/input.h"
#include "bytes/white_space.h"
#include "numbers/grammar.h"
#include "numbers/tokens.h"
#include "rows/parallel.h"
#include "rows/rows.h"

namespace exactscan::rows {

// What the one reader takes from the conversions it makes.
using numbers::Conversion;
using numbers::Run;
using numbers::Status;

// `Reads` is how the threads read a file or a pipe (bytes/windows.h).
template <typename Reads = bytes::SystemReads>
class BasicReader {
public:
    // `chunk` is how much is asked of the stream at a time.
    static constexpr std::size_t default_chunk = std::size_t(1) << 20;
    // Over a FILE as the drivers read it: a pipe enlarged, and a file left
    // just past what was consumed when the reader goes.
    explicit BasicReader(std::FILE* in, std::size_t chunk = default_chunk)
        : BasicReader(in, fileno(in), chunk, {Reads::read, true, true})
    {
    }
    // Over a FILE (which may be nullptr) or a descriptor, taken as `how`
    // says.
    BasicReader(std::FILE* in, int fd, std::size_t chunk, bytes::Opening how)
        : input_(in, fd, chunk, through_reads(how))
    {
    }

    // The memory that reading takes besides the rows: the buffer of a
    // chunk and the byte behind it, on pages of their own; and each thread
    // that read_rows starts beyond this one.
    static constexpr unsigned long long own_bytes = default_chunk + 4096, thread_bytes = rows::thread_bytes;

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
        std::size_t k = 0, stored = 0;
        while (k < count && !dry_) {
            const char* const from = input_.cursor();
            const Run done = numbers::convert_tokens(from, input_.limit(), input_.limit(), out + k, count - k);
            // Each conversion looked at the white space after its number too,
            // which the next one looks at again.
            scanned_ += static_cast<unsigned long long>(done.end - from) + done.count;
            k += done.count;
            stored += done.count - done.unstored;
            input_.consume_to(done.end);
            if (k == count)
                break;
            // A conversion that stands where it failed without consuming
            // anything fails the same way for every element after it.
            const bool one = read_float(&out[k++]) == EXACTSCAN_STORED;
            stored += one;
            if (!one && stuck_at(Conversion::Float) == offset())
                break;
        }
        return stored;
    }

    // The table's n rows of m "%f" conversions, into rows[0][0 .. m),
    // rows[1][0 .. m) and so on, exactly as n·m calls of read_float; an
    // element that no conversion stores holds +0.0 afterwards.  Rows that
    // come zeroed are written only where a conversion stores, so that the
    // pages of elements that nothing is read for stay untouched; other rows
    // are cleared wherever no conversion stores.  From a regular file with
    // 4 MiB or more left, or a pipe with a million elements or more wanted,
    // the numbers that "%f" takes whole are converted by as many threads as
    // use_processors allows (rows/parallel.h); everything else, and
    // everything after the first token they leave, by the one reader.
    // Returns how many threads took part, this one among them.
    unsigned read_rows(const rows::Rows& table)
    {
        const std::size_t count = table.n * table.m, m = table.m;
        rows::detail::Resume done{0, 0, 0, 0};
        threads_ = 1;
        if (count > 0 && !dry_)
            done = read_in_parallel(table, count);
        // What the threads stored from the one reader's first element on is
        // decided afresh.
        if (table.zeroed)
            clear(table, done.element, done.written);
        std::size_t k = done.element;
        // Once every later conversion fails, the rest is left as it is.
        for (std::size_t column; k < count && !dry_ && stuck_at(Conversion::Float) != offset(); k += m - column) {
            column = k % m;
            if (!table.zeroed)
                clear(table, k, k + (m - column));
            read_floats(table.rows[k / m] + column, m - column);
        }
        if (!table.zeroed)
            clear(table, k, count);
        return threads_;
    }

    // How many threads read_rows may start: one for each processor that
    // the run may use (none beyond this one, unless said).
    void use_processors(long processors) { processors_ = processors; }

    // For the tests: the bytes left from which read_rows reads in parallel,
    // how many threads it then takes, whatever the size (0: as above), and
    // how much each reads of a window.
    void set_parallel(unsigned long long from_bytes, unsigned threads, std::size_t slice = rows::default_slice)
    {
        parallel_from_ = from_bytes;
        parallel_threads_ = threads;
        parallel_slice_ = slice;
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
    // the stream; bytes this reader has looked at itself, white space
    // included (the C library's own reading of what it decides aside, and
    // read_floats's look at a number it then leaves to read_float, which
    // ends at the first byte that read_float reads too).
    unsigned long long offset() const { return input_.offset(); }
    unsigned long long taken() const { return input_.taken(); }
    unsigned long long scanned() const { return scanned_; }

private:
    static bytes::Opening through_reads(bytes::Opening how)
    {
        how.read = Reads::read;
        return how;
    }

    // Elements [from, to) of the table, set to +0.0.
    static void clear(const rows::Rows& t, std::size_t from, std::size_t to)
    {
        while (from < to) {
            const std::size_t column = from % t.m, length = t.m - column < to - from ? t.m - column : to - from;
            std::memset(t.rows[from / t.m] + column, 0, length * sizeof(float));
            from += length;
        }
    }

    // The table's elements from a regular file's rest, or from a pipe, by
    // several threads: says from which element on the one reader converts,
    // and which of those the threads stored too.
    rows::detail::Resume read_in_parallel(const rows::Rows& table, std::size_t count)
    {
        const rows::detail::Resume none{0, 0, 0, 0};
        const int fd = input_.seekable_descriptor();
        struct stat about;
        if (fd < 0) {
            const int pipe = input_.descriptor();
            if (pipe >= 0 && ::fstat(pipe, &about) == 0 && S_ISFIFO(about.st_mode))
                return read_pipe_in_parallel(pipe, table, count);
            return none;
        }
        if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode))
            return none;
        const off_t from = input_.file_offset();
        const off_t left = about.st_size - from;
        if (left <= 0 || static_cast<unsigned long long>(left) < parallel_from_)
            return none;
        const long threads = threads_for(static_cast<long>(left / (1 << 20)) + 1);
        if (threads < 2)
            return none;
        const rows::Handed handed = rows::fill_from_file<Reads>(table, count, fd, from, about.st_size,
                                                                static_cast<unsigned>(threads), parallel_slice_);
        input_.move_to(handed.resume.at, handed.resume.error);
        threads_ = handed.threads;
        return handed.resume;
    }

    // The threads to read with: as set for the tests, or one for each
    // processor that the run may use, up to as many as the input is worth.
    long threads_for(long worth) const
    {
        return parallel_threads_ > 0 ? parallel_threads_ : processors_ < worth ? processors_ : worth;
    }

    // A pipe's length is not known, so it is read so once the elements
    // wanted take as much memory as a file would need to have left (a
    // million of them), with a thread for each 128 Ki elements.  What the
    // threads read past where the one reader goes on is handed back to it.
    rows::detail::Resume read_pipe_in_parallel(int fd, const rows::Rows& table, std::size_t count)
    {
        const rows::detail::Resume none{0, 0, 0, 0};
        if (count < parallel_from_ / 4)
            return none;
        const long threads = threads_for(static_cast<long>(count >> 17) + 1);
        if (threads < 2)
            return none;
        const off_t from = static_cast<off_t>(input_.offset());
        rows::Handed handed = rows::fill_from_pipe<Reads>(
            table, count, fd, from, input_.cursor(), static_cast<std::size_t>(input_.limit() - input_.cursor()),
            static_cast<unsigned>(threads), parallel_slice_);
        if (handed.left.error == 0)
            handed.left.error = handed.resume.error;
        if (handed.left.bytes != nullptr || handed.left.error != 0)
            input_.resume(static_cast<unsigned long long>(handed.resume.at), handed.left);
        threads_ = handed.threads;
        return handed.resume;
    }

    // Once the input has ended, or failed, what every conversion comes to.
    Status ended() const { return input_.failed() ? EXACTSCAN_ERROR : EXACTSCAN_END; }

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
            scanned_ += static_cast<unsigned long long>(to - from);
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
        char* const first = input_.cursor();
        char* const last = first + number.taken();
        input_.consume_to(last);
        bool stored = true;
        if (number.outcome() == numbers::Outcome::Plain) {
            if (kind == Conversion::Float)
                *static_cast<float*>(out) = numbers::decimal_to_float(first, last);
            else
                *static_cast<long*>(out) = numbers::decimal_to_long(first, last);
        } else if (kind == Conversion::Int) {
            stored = false; // "%d" stores plain decimals alone
        } else {
            stored = numbers::float_of(number, first, static_cast<float*>(out)) == EXACTSCAN_STORED;
        }
        if (!stored && last == first)
            stuck_at(kind) = offset();
        return stored ? EXACTSCAN_STORED : EXACTSCAN_NO_MATCH;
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

    // Where a conversion of this kind last failed without consuming.
    unsigned long long& stuck_at(Conversion kind) { return stuck_at_[kind == Conversion::Int]; }

    bytes::Input input_;
    bool dry_ = false;
    unsigned long long stuck_at_[2] = {~0ull, ~0ull};
    unsigned long long scanned_ = 0;
    unsigned long long last_start_ = 0;
    unsigned long long parallel_from_ = 4ull << 20;
    unsigned parallel_threads_ = 0;
    long processors_ = 1;
    unsigned threads_ = 1;
    std::size_t parallel_slice_ = rows::default_slice;
};

using Reader = BasicReader<>;

} // namespace exactscan::rows
