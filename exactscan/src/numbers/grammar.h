// What one "%d" or "%f" conversion of the C library's scanf reads, byte by
// byte, as glibc's scanf reads it: the bytes it takes into the number, the
// one byte after them that it looks at and puts back, and the bytes it
// takes and then rejects ("nax" is read whole and stores nothing).  No
// conversion looks further, so neither does anything that follows this
// grammar: a number never waits for input, or holds more of it, than
// scanf would.
//
// The grammar is fed the bytes after the white space that the conversion
// skips, in as many pieces as they arrive, and keeps its place between
// them, so that no byte is looked at twice however long the number is.
#pragma once

#include <cstddef>

#include "bytes/white_space.h"
#include "numbers/digits.h"

namespace exactscan::numbers {

enum class Conversion { Int, Float };

// What a conversion comes to, once its grammar is done: a plain decimal;
// "inf" or "infinity", or "nan", whose values are known; a number whose
// value glibc's scanf leaves to strtof over the bytes taken (a hex float,
// which numbers/hex.h rounds as strtof does, or a decimal whose exponent
// mark has no digits, of which strtof reads the plain decimal before the
// mark); or a failure, which stores nothing.
enum class Outcome { Plain, Infinity, NotANumber, ByStrtof, Fails };

class NumberGrammar {
public:
    explicit NumberGrammar(Conversion kind) : state_(kind == Conversion::Int ? IntStart : FloatStart) {}

    // Looks at the bytes from `p` on and returns where it stopped: before
    // `end` once the conversion has read all it reads (then done()), or
    // `end` when it wants more.
    const char* feed(const char* p, const char* end)
    {
        first_ = p;
        before_ = examined_;
        while (p < end && state_ != Done)
            p = step(p, end);
        if (state_ != Done)
            examined_ = at(p);
        return p;
    }

    // There is no more input: the conversion ends where it stands.
    void end_of_input()
    {
        if (state_ != Done)
            end_here(examined_);
    }

    bool done() const { return state_ == Done; }

    // Once done: how many bytes the conversion read, the one it looked at
    // and put back included.
    std::size_t examined() const { return examined_; }

    // Once done: what the conversion comes to, how many bytes it consumes
    // (those it read less the one it put back), and whether they are hex.
    // Plain is "%d"'s "[+-]digits" or "%f"'s
    // "[+-]digits[.digits][(e|E)[+-]digits]" (digits before or after the
    // point, and digits after an exponent mark), which the conversion takes
    // whole and stores.
    Outcome outcome() const { return outcome_; }
    std::size_t taken() const { return taken_; }
    bool hex() const { return hex_; }

private:
    enum State {
        IntStart, IntSigned, IntDigits,
        FloatStart, FloatSigned, Zero, Mantissa, N, Na, I, In, Inf, Infinity,
        Done
    };

    static bool digit(char c) { return is_digit(c); }
    static bool hex(char c) { return hex_digit(c) >= 0; }
    static char lower(char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); }

    // Bytes of this conversion before p.
    std::size_t at(const char* p) const { return before_ + static_cast<std::size_t>(p - first_); }

    // The number ends after `length` bytes, having taken them all.  glibc
    // fails a number of a sign alone, or of a sign and "0x" alone, before
    // it asks strtof; the rest of its numbers store what strtof reads.
    void end_here(std::size_t length)
    {
        taken_ = length;
        switch (state_) {
        case IntDigits:
        case Zero:
            outcome_ = Outcome::Plain;
            break;
        case Mantissa:
            if (!hex_ && got_digit_ && got_e_ == exponent_digits_)
                outcome_ = Outcome::Plain;
            else if (length == signed_ + (hex_ ? 2u : 0u))
                outcome_ = Outcome::Fails;
            else
                outcome_ = Outcome::ByStrtof;
            break;
        case Inf:
            outcome_ = Outcome::Infinity;
            break;
        default: // a sign alone, or a spelling cut short by the end of input
            outcome_ = Outcome::Fails;
            break;
        }
        state_ = Done;
    }

    // The byte at p ends the number; the conversion looks at it and puts it back.
    const char* put_back(const char* p)
    {
        end_here(at(p));
        examined_ = at(p) + 1;
        return p + 1;
    }

    // The byte at p is taken, and with it the conversion ends: the last
    // letter of "nan" or "infinity" (`spelled`), or a wrong one, which
    // fails it.
    const char* take_last(const char* p, Outcome spelled)
    {
        state_ = Done;
        examined_ = taken_ = at(p) + 1;
        outcome_ = spelled;
        return p + 1;
    }

    // A sign was taken; `next` goes on after it.
    const char* signed_by(const char* next)
    {
        signed_ = 1;
        return next;
    }

    // The byte at p is taken; the conversion goes on in `next`.
    const char* take(const char* p, State next)
    {
        state_ = next;
        return p + 1;
    }

    // One step of the conversion at p, which is before end.
    const char* step(const char* p, const char* end)
    {
        const char c = *p;
        switch (state_) {
        case IntStart:
            if (c == '+' || c == '-')
                return signed_by(take(p, IntSigned));
            [[fallthrough]];
        case IntSigned:
            if (!digit(c))
                return put_back(p);
            state_ = IntDigits;
            [[fallthrough]];
        case IntDigits:
            while (p < end && digit(*p))
                ++p;
            return p < end ? put_back(p) : p;

        case FloatStart:
            if (c == '+' || c == '-')
                return signed_by(take(p, FloatSigned));
            [[fallthrough]];
        case FloatSigned:
            if (lower(c) == 'n')
                return take(p, N);
            if (lower(c) == 'i')
                return take(p, I);
            if (c == '0')
                return take(p, Zero);
            state_ = Mantissa;
            return mantissa(p, end);
        case Zero:
            // "0x" begins a hexadecimal number; any other byte goes on in
            // the main loop, after a digit.
            state_ = Mantissa;
            if (lower(c) == 'x') {
                hex_ = true;
                return p + 1;
            }
            got_digit_ = true;
            return mantissa(p, end);
        case Mantissa:
            return mantissa(p, end);

        // "nan", "inf" and "infinity" in any case; the first wrong byte is
        // taken and the conversion fails.
        case N:
            return lower(c) == 'a' ? take(p, Na) : take_last(p, Outcome::Fails);
        case Na:
            return take_last(p, lower(c) == 'n' ? Outcome::NotANumber : Outcome::Fails);
        case I:
            return lower(c) == 'n' ? take(p, In) : take_last(p, Outcome::Fails);
        case In:
            return lower(c) == 'f' ? take(p, Inf) : take_last(p, Outcome::Fails);
        case Inf:
            // "inf" is whole; an "i" after it must begin "infinity".
            matched_ = 0;
            return lower(c) == 'i' ? take(p, Infinity) : put_back(p);
        case Infinity:
            if (lower(c) != "nity"[matched_])
                return take_last(p, Outcome::Fails);
            if (++matched_ == 4)
                return take_last(p, Outcome::Infinity);
            return p + 1;
        case Done:
            break;
        }
        return p;
    }

    // The main loop of "%f": digits, one point, and one exponent mark
    // after a digit, with a sign only right after the mark.
    const char* mantissa(const char* p, const char* end)
    {
        for (; p < end; ++p) {
            const char c = *p;
            if (digit(c)) {
                got_digit_ = true;
                exponent_digits_ = got_e_;
                after_e_ = false;
            } else if (hex_ && !got_e_ && hex(c)) {
                got_digit_ = true;
            } else if (after_e_ && (c == '+' || c == '-')) {
                after_e_ = false;
            } else if (got_digit_ && !got_e_ && lower(c) == (hex_ ? 'p' : 'e')) {
                got_e_ = got_dot_ = after_e_ = true;
            } else if (!got_dot_ && c == '.') {
                got_dot_ = true;
            } else {
                return put_back(p);
            }
        }
        return p;
    }

    State state_;
    const char* first_ = nullptr;
    std::size_t before_ = 0, examined_ = 0, taken_ = 0;
    Outcome outcome_ = Outcome::Fails;
    unsigned signed_ = 0;
    bool hex_ = false, got_digit_ = false, got_dot_ = false, got_e_ = false, after_e_ = false;
    bool exponent_digits_ = false;
    int matched_ = 0;
};

} // namespace exactscan::numbers
