// Values printed with "%.3f " into a buffer of the printer's own and
// written in large pieces, as the drivers print them.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "print/fixed3.h"
#include "print/implementations.h"

namespace common::print {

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

    // Each of v[0, count) with "%.3f ", by the chosen implementation, as
    // many at once as the buffer has room for.
    void values(const float* v, std::size_t count)
    {
        const Implementation& with = chosen();
        while (count > 0) {
            std::size_t room = (size_ - end_) / (longest + 1);
            if (room == 0) {
                flush();
                room = size_ / (longest + 1);
            }
            const std::size_t some = count < room ? count : room;
            end_ = static_cast<std::size_t>(with.values(buf_ + end_, v, some) - buf_);
            v += some;
            count -= some;
        }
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

} // namespace common::print
