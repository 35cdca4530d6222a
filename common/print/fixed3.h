// Printing single-precision values as printf's "%.3f" prints them widened
// to double, byte for byte, without a printf call per value.
//
// A float is M * 2^E with M below 2^24, so 1000 times it is 125 M * 2^(E+3):
// an integer times a power of two, exact in integer arithmetic.  Rounding
// that to the nearest integer, ties to even as printf rounds an exact tie,
// gives the printed digits: the integer part, the point, three decimals.
// Only the C library is used, so the drivers link with a plain C toolchain.
#pragma once

#include <pthread.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "system/limits.h"
#include "system/team.h"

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

// Output gathered in a buffer and written in large pieces: 64 KiB from
// the heap, or, where there is none to be had, a small one of its own.
class Printer {
public:
    explicit Printer(std::FILE* out) : out_(out), buf_(static_cast<char*>(std::malloc(large)))
    {
        size_ = buf_ != nullptr ? large : sizeof small_;
        if (buf_ == nullptr)
            buf_ = small_;
    }
    ~Printer()
    {
        flush();
        if (buf_ != small_)
            std::free(buf_);
    }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // One value with "%.3f ".
    void value(float v)
    {
        if (end_ > size_ - longest - 1)
            flush();
        char* p = put(buf_ + end_, v);
        *p++ = ' ';
        end_ = static_cast<std::size_t>(p - buf_);
    }

    void newline()
    {
        if (end_ == size_)
            flush();
        buf_[end_++] = '\n';
    }

    void flush()
    {
        std::fwrite(buf_, 1, end_, out_);
        end_ = 0;
    }

private:
    static constexpr std::size_t large = std::size_t(1) << 16;
    std::FILE* out_;
    char* buf_;
    std::size_t size_, end_ = 0;
    char small_[2 * (longest + 1)];
};

// Rows of a matrix as the drivers print them, "%.3f " per value and "\n"
// after each row, formatted on several threads where there are many.  The
// rows are cut into shares of at most 16384 values, which the threads,
// this one among them, take in order: each formats its share into a
// buffer of its own, waits for the share before it to be written, writes
// its own and takes the next.  So the buffers stay within 16384 x 49 bytes
// each however long the values, the threads start once, and the writing
// of one share overlaps the formatting of the next.  A thread that gets no
// buffer prints its shares value by value when their turn comes, and
// those of a thread that cannot start are taken by the others: the output
// is the same either way.
class RowPrinter {
public:
    // At most one thread for each of `processors`.
    RowPrinter(std::FILE* out, float* const* rows, int n, int m, long processors)
        : out_(out), rows_(rows), n_(n), m_(m), processors_(processors)
    {
    }

    static constexpr long share_values = 16384;
    // What each thread beyond this one takes: its share's text and stack.
    static constexpr unsigned long long thread_bytes =
        share_values * (longest + 1) + share_values + system::thread_stack + system::stack_guard;

    void print()
    {
        const long threads = processors_ > long(system::most_threads) ? long(system::most_threads) : processors_;
        // Few values, or rows too long to share out, go value by value, as
        // does everything when there is no memory for the shares.
        Round* round = nullptr;
        if (threads >= 2 && m_ > 0 && m_ <= share_values && static_cast<long long>(n_) * m_ >= 4 * share_values)
            round = static_cast<Round*>(std::malloc(sizeof(Round)));
        if (round == nullptr) {
            print_rows(0, n_);
            return;
        }
        new (round) Round;
        round->printer = this;
        round->rows_per_share = share_values / m_;
        round->shares = (n_ + round->rows_per_share - 1) / round->rows_per_share;
        round->team.start(static_cast<unsigned>(threads - 1), member, round);
        take_shares(*round);
        round->team.join_all();
        if (round->error != 0)
            errno = round->error;
        round->~Round();
        std::free(round);
    }

private:
    // What the threads share: the shares, the next that none has taken,
    // and how many are written, with the lock that guards the count and a
    // signal for each of the shares that can be on their way at once (one a
    // thread), so that a share written wakes only the thread of the next;
    // off the stack, which may be small.
    struct Round {
        const RowPrinter* printer;
        long rows_per_share = 0, shares = 0, next = 0;
        long written = 0;
        int error = 0; // why the first write that failed failed
        pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
        pthread_cond_t turn[system::most_threads];
        system::Team team;

        Round()
        {
            for (pthread_cond_t& t : turn)
                pthread_cond_init(&t, nullptr);
        }
        ~Round()
        {
            for (pthread_cond_t& t : turn)
                pthread_cond_destroy(&t);
        }
    };

    void print_rows(long first, long last) const
    {
        Printer out(out_);
        for (long i = first; i < last; ++i) {
            for (int j = 0; j < m_; ++j)
                out.value(rows_[i][j]);
            out.newline();
        }
    }

    // The text of rows [first, last) at q, and its end.
    char* format(char* q, long first, long last) const
    {
        for (long i = first; i < last; ++i) {
            for (int j = 0; j < m_; ++j) {
                q = put(q, rows_[i][j]);
                *q++ = ' ';
            }
            *q++ = '\n';
        }
        return q;
    }

    // On every thread: shares in order until none is left, each written
    // once all before it are.
    static void take_shares(Round& round)
    {
        const RowPrinter& p = *round.printer;
        const long rows = round.rows_per_share;
        char* const text = static_cast<char*>(
            std::malloc(static_cast<std::size_t>(rows * p.m_) * (longest + 1) + static_cast<std::size_t>(rows) + 1));
        for (long k; (k = __atomic_fetch_add(&round.next, 1, __ATOMIC_RELAXED)) < round.shares;) {
            const long first = k * rows, last = first + rows < p.n_ ? first + rows : p.n_;
            const char* const end = text != nullptr ? p.format(text, first, last) : nullptr;
            pthread_mutex_lock(&round.lock);
            while (round.written != k)
                pthread_cond_wait(&round.turn[k % system::most_threads], &round.lock);
            pthread_mutex_unlock(&round.lock);
            if (text != nullptr)
                std::fwrite(text, 1, static_cast<std::size_t>(end - text), p.out_);
            else
                p.print_rows(first, last);
            // errno is each thread's own: the caller learns from the stream
            // that a write failed, and from here why.
            if (std::ferror(p.out_) && round.error == 0)
                round.error = errno != 0 ? errno : EIO;
            pthread_mutex_lock(&round.lock);
            round.written = k + 1;
            pthread_cond_signal(&round.turn[(k + 1) % system::most_threads]);
            pthread_mutex_unlock(&round.lock);
        }
        std::free(text);
    }

    static void member(void* argument, unsigned) { take_shares(*static_cast<Round*>(argument)); }

    std::FILE* out_;
    float* const* rows_;
    int n_, m_;
    long processors_;
};

} // namespace common::print
