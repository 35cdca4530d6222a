// Reading the drivers' input: one "%d" or "%f" conversion at a time, with the
// outcome the C library's scanf gives on every input (whether it stores, the
// value bit for bit, and where the next conversion starts), at a fraction of
// its cost per element.
//
// A conversion skips whitespace and then looks at the run of non-space bytes
// ahead, which holds everything scanf could consume.  A plain decimal run
// ("-12.5", "3e-7") is converted here; any other run (hex floats, inf and
// nan spellings, partial exponents, stray text, overlong digits) is handed
// to the C library's own fscanf over a memory stream of that run and its
// delimiter, which is scanf by definition.  Only the C library is used, so the
// drivers link with a plain C toolchain.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace scan {

// isspace in the C locale, which the programs never leave.
inline bool is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A run of "[+-]digits[.digits][(e|E)[+-]digits]" (at least one mantissa
// digit) converted to single precision exactly as strtof does.  Returns
// false when the run has any other form, which the C library then reads.
// With at most 2^53 as the digits' value and a decimal scale within 22, the
// value is one correctly rounded double operation on exact operands, and
// lies between 1e-22 and 1e38, among the normal floats.  Rounding that
// double to single precision is then correct too, unless it lies exactly
// halfway between two floats; there, and for every other run, strtof
// decides.
inline bool decimal_run(char* p, char* end, float* out)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    char* s = p;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    std::uint64_t w = 0;
    int digits = 0, scale = 0;
    for (; s < end && unsigned(*s - '0') < 10; ++s, ++digits)
        w = w * 10 + unsigned(*s - '0');
    if (s < end && *s == '.')
        for (++s; s < end && unsigned(*s - '0') < 10; ++s, ++digits, --scale)
            w = w * 10 + unsigned(*s - '0');
    if (digits == 0)
        return false;
    if (s < end && (*s == 'e' || *s == 'E')) {
        ++s;
        const bool down = s < end && *s == '-';
        if (s < end && (*s == '-' || *s == '+'))
            ++s;
        const char* first = s;
        int e = 0;
        for (; s < end && unsigned(*s - '0') < 10; ++s)
            if (e < 100000) // far past any float; strtof takes it from there
                e = e * 10 + (*s - '0');
        if (s == first)
            return false;
        scale += down ? -e : e;
    }
    if (s != end)
        return false;

    if (digits <= 19 && w <= (1ull << 53) && scale >= -22 && scale <= 22) {
        double r = static_cast<double>(w);
        r = scale < 0 ? r / powers[-scale] : r * powers[scale];
        std::uint64_t b;
        std::memcpy(&b, &r, sizeof b);
        // The bits below single precision being 1000...0 makes r halfway.
        const bool halfway = (b & 0x1FFFFFFFull) == 0x10000000ull;
        if (!halfway) {
            const float f = static_cast<float>(r);
            *out = negative ? -f : f;
            return true;
        }
    }
    // The run is followed by a delimiter or the buffer's spare byte, which
    // the terminator may take for this call.
    const char saved = *end;
    *end = '\0';
    *out = std::strtof(p, nullptr);
    *end = saved;
    return true;
}

class Reader {
public:
    // Reads `in` from where it stands.  A stream with a descriptor is read
    // with read(2), which returns what is there, so that an answer does not
    // wait for input it will never need; no one else may read the stream.
    // `chunk` is how much is asked for at a time.
    explicit Reader(std::FILE* in, std::size_t chunk = std::size_t(1) << 20)
        : in_(in), fd_(fileno(in)), chunk_(chunk > 0 ? chunk : 1)
    {
    }
    ~Reader() { std::free(buf_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // One "%f" conversion; true when it stored a value in *out.
    bool read_float(float* out) { return convert(Float, out); }

    // One "%d" conversion; true when it stored a value in *out.
    bool read_int(int* out) { return convert(Int, out); }

    // Whether reading stopped on an error of the stream rather than its end,
    // and the errno value of that error.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

    // Bytes consumed so far, as ftell would count them.
    unsigned long long offset() const { return dropped_ + pos_; }

private:
    enum Kind { Float, Int };

    bool convert(Kind kind, void* out)
    {
        // Once a conversion has met the end of input, every later one fails.
        // One that failed without consuming anything fails again the same
        // way for as long as the input stands there: for its own kind only,
        // as "%f" consumes a lone point that "%d" does not.
        if (dry_ || stuck_at_[kind] == offset())
            return false;
        for (;;) {
            while (pos_ < end_ && is_space(buf_[pos_]))
                ++pos_;
            if (pos_ < end_)
                break;
            if (!refill()) {
                dry_ = true;
                return false;
            }
        }
        std::size_t run = pos_;
        for (;;) {
            while (run < end_ && !is_space(buf_[run]))
                ++run;
            if (run < end_ || at_end_)
                break;
            const std::size_t from = run - pos_;
            const bool more = refill();
            run = pos_ + from;
            if (!more)
                break;
        }
        if (kind == Float && decimal_run(buf_ + pos_, buf_ + run, static_cast<float*>(out))) {
            pos_ = run;
            return true;
        }
        return by_c_library(kind, out, run < end_ ? run + 1 : run);
    }

    // The C library reads the run and its delimiter, all that its scanf
    // could look at from here: a number ends at the first whitespace.
    bool by_c_library(Kind kind, void* out, std::size_t limit)
    {
        std::FILE* text = fmemopen(buf_ + pos_, limit - pos_, "r");
        if (text == nullptr) {
            std::fprintf(stderr, "cannot read the input: %s\n", std::strerror(errno));
            std::exit(2);
        }
        const int stored = kind == Float ? std::fscanf(text, "%f", static_cast<float*>(out))
                                         : std::fscanf(text, "%d", static_cast<int*>(out));
        const long consumed = std::ftell(text);
        std::fclose(text);
        pos_ += static_cast<std::size_t>(consumed > 0 ? consumed : 0);
        if (stored != 1 && consumed <= 0)
            stuck_at_[kind] = offset();
        return stored == 1;
    }

    // Keeps [pos_, end_) and appends what the stream has next, growing the
    // buffer only for a run longer than it.  False at the end of input.
    bool refill()
    {
        if (at_end_)
            return false;
        if (pos_ > 0) {
            std::memmove(buf_, buf_ + pos_, end_ - pos_);
            dropped_ += pos_;
            end_ -= pos_;
            pos_ = 0;
        }
        if (capacity_ - end_ <= chunk_ / 2 + 1) {
            const std::size_t grown = capacity_ + end_ + chunk_ + 1;
            char* bigger = static_cast<char*>(std::realloc(buf_, grown));
            if (bigger == nullptr) {
                std::fprintf(stderr, "cannot allocate %zu bytes for the input\n", grown);
                std::exit(2);
            }
            buf_ = bigger;
            capacity_ = grown;
        }
        // One byte stays spare behind the data for a terminator.
        const std::size_t room = capacity_ - end_ - 1 < chunk_ ? capacity_ - end_ - 1 : chunk_;
        long got;
        if (fd_ >= 0) {
            do
                got = ::read(fd_, buf_ + end_, room);
            while (got < 0 && errno == EINTR);
        } else {
            got = static_cast<long>(std::fread(buf_ + end_, 1, room, in_));
            if (got == 0 && std::ferror(in_))
                got = -1;
        }
        if (got <= 0) {
            if (got < 0)
                error_ = errno;
            at_end_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(got);
        return true;
    }

    std::FILE* in_;
    int fd_;
    std::size_t chunk_;
    char* buf_ = nullptr;
    std::size_t capacity_ = 0, pos_ = 0, end_ = 0;
    unsigned long long dropped_ = 0;
    bool at_end_ = false, dry_ = false;
    unsigned long long stuck_at_[2] = {~0ull, ~0ull};
    int error_ = 0;
};

} // namespace scan
