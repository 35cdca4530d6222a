// Reading many numbers: n rows of m "%f" conversions, exactly as as many
// calls of the one reader's read_float, which threads read where the
// input is large enough (rows/policy.h, rows/parallel.h): every token that
// they do not take whole, and everything after it, goes through the one
// reader, so that what is stored and where reading stops stay scanf's.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstring>

#include "rows/one_reader.h"
#include "rows/parallel.h"
#include "rows/policy.h"
#include "rows/rows.h"

namespace exactscan::rows {

template <typename Reads = bytes::SystemReads, typename Looks = NoLooks>
class BasicReader : public OneReader<Reads, Looks> {
    using One = OneReader<Reads, Looks>;

public:
    using One::One;

    // The memory that reading takes besides the rows: the buffer of a
    // chunk and the byte behind it, on pages of their own; and each thread
    // that read_rows starts beyond this one.
    static constexpr unsigned long long own_bytes = One::default_chunk + 4096, thread_bytes = rows::thread_bytes;

    // The table's n rows of m "%f" conversions, into rows[0][0 .. m),
    // rows[1][0 .. m) and so on, exactly as n·m calls of read_float; an
    // element that no conversion stores holds +0.0 afterwards.  Rows that
    // come zeroed are written only where a conversion stores, so that the
    // pages of elements that nothing is read for stay untouched; other rows
    // are cleared wherever no conversion stores.  Threads convert the
    // numbers that "%f" takes whole where `policy` says; everything else,
    // and everything after the first token they leave, the one reader.
    // Returns how many threads took part, this one among them.
    unsigned read_rows(const Rows& table, const Policy& policy)
    {
        const std::size_t count = table.n * table.m, m = table.m;
        detail::Resume done{0, 0, 0, 0};
        unsigned threads = 1;
        if (count > 0 && !this->dry_)
            done = read_in_parallel(table, count, policy, &threads);
        // What the threads stored from the one reader's first element on is
        // decided afresh.
        if (table.zeroed)
            clear(table, done.element, done.written);
        std::size_t k = done.element;
        // Once every later conversion fails, the rest is left as it is.
        for (std::size_t column; k < count && !this->dry_ && this->stuck_at(Conversion::Float) != this->offset();
             k += m - column) {
            column = k % m;
            if (table.zeroed) {
                this->read_floats(table.rows[k / m] + column, m - column);
            } else {
                const std::size_t went = this->fill_floats(table.rows[k / m] + column, m - column);
                clear(table, k + went, k + (m - column));
            }
        }
        if (!table.zeroed)
            clear(table, k, count);
        return threads;
    }

private:
    // Elements [from, to) of the table, set to +0.0.
    static void clear(const Rows& t, std::size_t from, std::size_t to)
    {
        while (from < to) {
            const std::size_t column = from % t.m, length = t.m - column < to - from ? t.m - column : to - from;
            std::memset(t.rows[from / t.m] + column, 0, length * sizeof(float));
            from += length;
        }
    }

    // The table's elements from a regular file's rest, or from a pipe, by
    // several threads: says from which element on the one reader converts,
    // and which of those the threads stored too; *threads, how many took
    // part.
    detail::Resume read_in_parallel(const Rows& table, std::size_t count, const Policy& policy, unsigned* threads)
    {
        const detail::Resume none{0, 0, 0, 0};
        bytes::Input& input = this->input_;
        const int fd = input.seekable_descriptor();
        struct stat about;
        if (fd < 0) {
            const int pipe = input.descriptor();
            if (pipe >= 0 && ::fstat(pipe, &about) == 0 && S_ISFIFO(about.st_mode))
                return read_pipe_in_parallel(pipe, table, count, policy, threads);
            return none;
        }
        if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode))
            return none;
        const off_t from = input.file_offset();
        const off_t left = about.st_size - from;
        const long wanted = policy.for_file(left > 0 ? static_cast<unsigned long long>(left) : 0);
        if (wanted < 2)
            return none;
        const Handed handed = fill_from_file<Reads>(table, count, fd, from, about.st_size,
                                                    static_cast<unsigned>(wanted),
                                                    policy.file_slice(static_cast<unsigned>(wanted)));
        input.move_to(handed.resume.at, handed.resume.error);
        *threads = handed.threads;
        return handed.resume;
    }

    // What the threads read of a pipe past where the one reader goes on is
    // handed back to it, with the end or the error they met.
    detail::Resume read_pipe_in_parallel(int fd, const Rows& table, std::size_t count, const Policy& policy,
                                         unsigned* threads)
    {
        const detail::Resume none{0, 0, 0, 0};
        const long wanted = policy.for_pipe(count);
        if (wanted < 2)
            return none;
        bytes::Input& input = this->input_;
        const off_t from = static_cast<off_t>(input.offset());
        Handed handed = fill_from_pipe<Reads>(table, count, fd, from, input.cursor(),
                                              static_cast<std::size_t>(input.limit() - input.cursor()),
                                              static_cast<unsigned>(wanted), policy.pipe_slice);
        if (handed.left.error == 0)
            handed.left.error = handed.resume.error;
        if (handed.left.bytes != nullptr || handed.left.error != 0)
            input.resume(static_cast<unsigned long long>(handed.resume.at), handed.left);
        *threads = handed.threads;
        return handed.resume;
    }
};

using Reader = BasicReader<>;

} // namespace exactscan::rows
