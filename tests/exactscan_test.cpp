// The library through its public header alone, against the C library on
// the same bytes: every conversion of a buffer, a stream or many numbers
// stores what fscanf stores, the same bits, and ends where fscanf's ftell
// says; and the library leaves alone what it was not asked to change.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exactscan.h"

namespace {

enum Kind { F, D }; // "%f", "%d"

// What one conversion did: whether it stored, the bits, where the next
// begins, and whether the input had ended before it began.
struct Outcome {
    bool stored;
    std::uint32_t bits;
    long at;
    bool ended;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << (o.stored ? "stored " : o.ended ? "end " : "no match ") << std::hex << o.bits << std::dec << " at "
              << o.at;
}

std::uint32_t bits_of(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::vector<Outcome> by_fscanf(const std::string& text, const std::vector<Kind>& kinds)
{
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (text.empty())
        in = std::fopen("/dev/null", "r");
    std::vector<Outcome> out;
    for (Kind k : kinds) {
        float f = 0;
        int d = 0;
        const int got = k == F ? std::fscanf(in, "%f", &f) : std::fscanf(in, "%d", &d);
        out.push_back({got == 1, got == 1 ? (k == F ? bits_of(f) : static_cast<std::uint32_t>(d)) : 0u,
                       std::ftell(in), got == EOF});
    }
    std::fclose(in);
    return out;
}

// "%d" as scanf narrows strtol's value.
Outcome outcome_of(exactscan_status status, Kind k, float f, long l, long at)
{
    const bool stored = status == EXACTSCAN_STORED;
    return {stored, stored ? (k == F ? bits_of(f) : static_cast<std::uint32_t>(static_cast<int>(l))) : 0u, at,
            status == EXACTSCAN_END};
}

const char* const texts[] = {
    "1 2 3 4 5 6 7", "1\n2\t3\n\n4 5\r\n6", "", "   ", "1 x 3 4", "+-5 6 7", "- 5 6", ". 5 6", "1e 5 6", "1e+ 5",
    "1E5 1e+5 1e-5", "1.e5 .5e1 5.", "inf -inf nan 1", "INF Infinity -infinity +NaN", "infinit 2", "nax 4",
    "nan(123) 4", "0x1p3 2", "0x 3", "0x1p 3", "0X.8P-3 0x1.fffffep127 0x1p-149", "1.5.5 2", "3,5 7", "1x2 3",
    "16777217 16777219 33554435", "0.5000000298023224 0.5000000298023223", "3.4028235e38 3.4028236e38 1e39 -1e39",
    "1e-45 7e-46 7.1e-46 1.4e-45 1e-50", "123456789012345678901234567890 -0 +0 -0.0",
    "2147483647 2147483648 -2147483649 1", "99999999999999999999 1", "+12 -7", "1e99999999999 1e-99999999999",
    "\v\f1\r\v2", "1\x80 2", "\xff 1"};

std::vector<Kind> mixed_kinds(std::size_t n, unsigned pattern)
{
    std::vector<Kind> kinds(n, F);
    for (std::size_t k = 0; k < n && k < 16; ++k)
        if (pattern >> k & 1)
            kinds[k] = D;
    return kinds;
}

// The bytes of `text` at the very end of a readable page, followed by a
// page that cannot be touched, so that a conversion that looks past `last`
// or writes to its bytes fails the test with a fault.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& text)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE));
        size_ = (text.size() + page - 1) / page * page + page;
        base_ = static_cast<char*>(mmap(nullptr, size_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        first_ = base_ + size_ - text.size();
        std::memcpy(first_, text.data(), text.size());
        mprotect(base_, size_, PROT_READ);
        mprotect(base_ + size_, page, PROT_NONE);
        page_ = page;
    }
    ~GuardedBytes() { munmap(base_, size_ + page_); }
    const char* first() const { return first_; }
    const char* last() const { return base_ + size_; }

private:
    char* base_;
    char* first_;
    std::size_t size_, page_;
};

// The conversions of a whole buffer, each from where the last one ended,
// with no byte after it.
std::vector<Outcome> by_buffer(const std::string& text, const std::vector<Kind>& kinds)
{
    GuardedBytes bytes(text);
    const char* p = bytes.first();
    std::vector<Outcome> out;
    for (Kind k : kinds) {
        float f = -7.25f;
        long l = -7;
        const exactscan_result r = k == F ? exactscan_float(p, bytes.last(), 1, &f) : exactscan_long(p, bytes.last(), 1, &l);
        EXPECT_NE(EXACTSCAN_NEED_MORE, r.status);
        p = r.end;
        out.push_back(outcome_of(r.status, k, f, l, p - bytes.first()));
    }
    return out;
}

TEST(Buffer, ConvertsAsFscanf)
{
    for (const char* text : texts)
        for (unsigned pattern : {0u, 0xFFFFu, 0x5555u, 0xAAAAu}) {
            const std::vector<Kind> kinds = mixed_kinds(9, pattern);
            ASSERT_EQ(by_fscanf(text, kinds), by_buffer(text, kinds)) << '"' << text << "\", pattern " << pattern;
        }
}

// With more bytes to come, a conversion either waits for them (its end at
// `first`) or decides just what it decides once it has them all: for every
// prefix of every text, at every conversion.
TEST(Buffer, NeedsMoreUntilItCanDecideAsAtTheEnd)
{
    for (const char* text : texts) {
        const std::string s = text;
        for (Kind k : {F, D}) {
            std::size_t from = 0;
            for (int conversion = 0; conversion < 8; ++conversion) {
                float whole_f = -7.25f;
                long whole_l = -7;
                const char* first = s.data() + from;
                const char* last = s.data() + s.size();
                const exactscan_result whole =
                    k == F ? exactscan_float(first, last, 1, &whole_f) : exactscan_long(first, last, 1, &whole_l);
                for (std::size_t cut = from; cut <= s.size(); ++cut) {
                    float f = -7.25f;
                    long l = -7;
                    const exactscan_result part = k == F ? exactscan_float(first, s.data() + cut, 0, &f)
                                                         : exactscan_long(first, s.data() + cut, 0, &l);
                    if (part.status == EXACTSCAN_NEED_MORE) {
                        EXPECT_EQ(first, part.end);
                        EXPECT_EQ(bits_of(-7.25f), bits_of(f));
                        EXPECT_EQ(-7, l);
                        continue;
                    }
                    ASSERT_EQ(whole.status, part.status) << '"' << s << "\" cut at " << cut;
                    ASSERT_EQ(whole.end, part.end) << '"' << s << "\" cut at " << cut;
                    ASSERT_EQ(bits_of(whole_f), bits_of(f));
                    ASSERT_EQ(whole_l, l);
                }
                if (whole.status == EXACTSCAN_END)
                    break;
                from = static_cast<std::size_t>(whole.end - s.data());
            }
        }
    }
}

TEST(Buffer, EmptyAndWhiteSpaceOnly)
{
    float f = 1;
    const char blank[] = " \t\n";
    EXPECT_EQ(EXACTSCAN_END, exactscan_float(blank, blank, 1, &f).status);
    EXPECT_EQ(EXACTSCAN_NEED_MORE, exactscan_float(blank, blank + 3, 0, &f).status);
    const exactscan_result r = exactscan_float(blank, blank + 3, 1, &f);
    EXPECT_EQ(EXACTSCAN_END, r.status);
    EXPECT_EQ(blank + 3, r.end);
    EXPECT_EQ(1.0f, f);
}

// A stream over `text`, opened the way `how` says.
enum class Way { Memory, File, Fd, Pipe };

struct Opened {
    std::string text; // a memory stream's own bytes
    std::FILE* file = nullptr;
    int fd = -1;
    std::thread writer;
    exactscan_reader* reader = nullptr;

    Opened(const std::string& bytes, Way how, const exactscan_options* options = nullptr) : text(bytes)
    {
        if (how == Way::Memory) {
            file = text.empty() ? std::fopen("/dev/null", "r") : fmemopen(text.data(), text.size(), "r");
            reader = exactscan_open_file(file, options);
            return;
        }
        if (how == Way::Pipe) {
            int ends[2];
            if (pipe(ends) != 0)
                std::abort();
            fd = ends[0];
            writer = std::thread([text = text, out = ends[1]] {
                for (std::size_t at = 0; at < text.size();) {
                    const ssize_t n = write(out, text.data() + at, std::min<std::size_t>(text.size() - at, 977));
                    if (n <= 0)
                        break;
                    at += static_cast<std::size_t>(n);
                }
                close(out);
            });
            reader = exactscan_open_fd(fd, options);
            return;
        }
        file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
        std::rewind(file);
        fd = fileno(file);
        reader = how == Way::File ? exactscan_open_file(file, options) : exactscan_open_fd(fd, options);
    }
    ~Opened()
    {
        exactscan_close(reader);
        if (writer.joinable())
            writer.join();
        if (file != nullptr)
            std::fclose(file);
        else if (fd >= 0)
            close(fd);
    }
};

std::vector<Outcome> by_stream(exactscan_reader* reader, const std::vector<Kind>& kinds)
{
    std::vector<Outcome> out;
    for (Kind k : kinds) {
        float f = -7.25f;
        long l = -7;
        const exactscan_status s = k == F ? exactscan_read_float(reader, &f) : exactscan_read_long(reader, &l);
        out.push_back(outcome_of(s, k, f, l, static_cast<long>(exactscan_offset(reader))));
    }
    return out;
}

TEST(Stream, ConvertsAsFscanfFromEveryKindOfInput)
{
    for (const char* text : texts)
        for (Way how : {Way::Memory, Way::File, Way::Fd, Way::Pipe})
            for (unsigned pattern : {0u, 0x3333u}) {
                const std::vector<Kind> kinds = mixed_kinds(9, pattern);
                Opened in(text, how);
                ASSERT_EQ(by_fscanf(text, kinds), by_stream(in.reader, kinds))
                    << '"' << text << "\", way " << static_cast<int>(how) << ", pattern " << pattern;
            }
}

// read_floats is as many read_float calls, and says how many stored.
TEST(Stream, ManyFloatsAtOnceAsOneByOne)
{
    for (const char* text : texts) {
        const std::vector<Outcome> expected = by_fscanf(text, std::vector<Kind>(10, F));
        for (Way how : {Way::Memory, Way::Fd}) {
            Opened in(text, how);
            std::vector<float> got(10, -7.25f);
            const std::size_t stored = exactscan_read_floats(in.reader, got.data(), got.size());
            std::size_t want = 0;
            for (std::size_t k = 0; k < got.size(); ++k) {
                want += expected[k].stored;
                EXPECT_EQ(expected[k].stored ? expected[k].bits : bits_of(-7.25f), bits_of(got[k])) << text << " " << k;
            }
            EXPECT_EQ(want, stored) << text;
            EXPECT_EQ(expected.back().at, static_cast<long>(exactscan_offset(in.reader))) << text;
        }
    }
}

// No byte that the FILE had buffered is lost: the reader goes on where an
// fscanf on the same stream stopped, whatever the FILE had read ahead.
TEST(Stream, GoesOnWhereAnFscanfOnTheSameFileStopped)
{
    std::string text;
    for (int k = 0; k < 5000; ++k)
        text += std::to_string(k) + (k % 10 == 9 ? "\n" : " ");
    for (Way how : {Way::Memory, Way::File, Way::Pipe}) {
        std::FILE* file;
        int ends[2] = {-1, -1};
        std::thread writer;
        if (how == Way::Pipe) {
            ASSERT_EQ(0, pipe(ends));
            writer = std::thread([&] {
                const ssize_t n = write(ends[1], text.data(), text.size());
                EXPECT_EQ(static_cast<ssize_t>(text.size()), n);
                close(ends[1]);
            });
            file = fdopen(ends[0], "r");
        } else if (how == Way::File) {
            file = std::tmpfile();
            std::fwrite(text.data(), 1, text.size(), file);
            std::rewind(file);
        } else {
            file = fmemopen(text.data(), text.size(), "r");
        }
        int first = -1, second = -1;
        ASSERT_EQ(2, std::fscanf(file, "%d %d", &first, &second));
        exactscan_reader* reader = exactscan_open_file(file, nullptr);
        std::vector<float> rest(4998);
        EXPECT_EQ(rest.size(), exactscan_read_floats(reader, rest.data(), rest.size()));
        for (std::size_t k = 0; k < rest.size(); ++k)
            ASSERT_EQ(static_cast<float>(k + 2), rest[k]) << "way " << static_cast<int>(how);
        float none;
        EXPECT_EQ(EXACTSCAN_END, exactscan_read_float(reader, &none));
        exactscan_close(reader);
        if (writer.joinable())
            writer.join();
        std::fclose(file);
    }
}

// An end of input is final, even where a descriptor would give more.
TEST(Stream, AnEndIsFinal)
{
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    ASSERT_EQ(4, write(ends[1], "1 2 ", 4));
    exactscan_reader* reader = exactscan_open_fd(ends[0], nullptr);
    float f[3];
    EXPECT_EQ(2u, exactscan_read_floats(reader, f, 2));
    // The writer goes on after a moment of silence that a reader waiting
    // for a third number would take as nothing yet.
    close(ends[1]);
    EXPECT_EQ(EXACTSCAN_END, exactscan_read_float(reader, &f[2]));
    EXPECT_EQ(EXACTSCAN_END, exactscan_read_float(reader, &f[2]));
    exactscan_close(reader);
    close(ends[0]);
}

// Errors come back as values, with where they were met: a descriptor that
// is not open, a directory, a number longer than the memory allowed.
TEST(Stream, ErrorsAreValues)
{
    {
        exactscan_reader* reader = exactscan_open_fd(-1, nullptr);
        ASSERT_NE(nullptr, reader);
        float f;
        EXPECT_EQ(EXACTSCAN_ERROR, exactscan_read_float(reader, &f));
        EXPECT_EQ(EBADF, exactscan_get_error(reader).code);
        EXPECT_EQ(EBADF, exactscan_close(reader));
    }
    {
        const int fd = open("/", O_RDONLY);
        exactscan_reader* reader = exactscan_open_fd(fd, nullptr);
        long l;
        EXPECT_EQ(EXACTSCAN_ERROR, exactscan_read_long(reader, &l));
        EXPECT_EQ(EISDIR, exactscan_get_error(reader).code);
        exactscan_close(reader);
        close(fd);
    }
    {
        const std::string text = "1.5 " + std::string(200000, '7') + " 2";
        exactscan_options options{};
        options.memory = 65536;
        Opened in(text, Way::Fd, &options);
        float f[3] = {0, 0, 0};
        EXPECT_EQ(EXACTSCAN_STORED, exactscan_read_float(in.reader, &f[0]));
        // The number longer than the buffer may grow stores nothing.
        EXPECT_EQ(EXACTSCAN_ERROR, exactscan_read_float(in.reader, &f[1]));
        EXPECT_EQ(EXACTSCAN_ERROR, exactscan_read_float(in.reader, &f[2]));
        const exactscan_error e = exactscan_get_error(in.reader);
        EXPECT_EQ(ENOMEM, e.code);
        EXPECT_EQ(65536u, e.limit);
        EXPECT_GE(e.offset, 4u);
        EXPECT_EQ(1.5f, f[0]);
        EXPECT_EQ(0.0f, f[1]);
    }
}

TEST(Stream, LastConversionForMessages)
{
    Opened in("  12  abc\xff  ", Way::Memory);
    long l;
    EXPECT_EQ(EXACTSCAN_STORED, exactscan_read_long(in.reader, &l));
    EXPECT_EQ(2u, exactscan_last_start(in.reader));
    EXPECT_EQ(EXACTSCAN_NO_MATCH, exactscan_read_long(in.reader, &l));
    EXPECT_EQ(6u, exactscan_last_start(in.reader));
    char text[3];
    ASSERT_EQ(3u, exactscan_last_text(in.reader, text, sizeof text));
    EXPECT_EQ("abc", std::string(text, 3));
}

// The caller's errno, a file's offset and a pipe's size stay as they were
// unless the options ask; with EXACTSCAN_GIVE_BACK the file is left just
// past what was consumed, and with EXACTSCAN_ENLARGE_PIPE the pipe grows.
TEST(Stream, ChangesNothingItWasNotAskedTo)
{
    const std::string text = "1 2 3 junk";
    for (unsigned flags : {0u, unsigned(EXACTSCAN_GIVE_BACK)}) {
        std::FILE* file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
        const int fd = fileno(file);
        lseek(fd, 0, SEEK_SET);
        exactscan_options options{};
        options.flags = flags;
        errno = 12345;
        exactscan_reader* reader = exactscan_open_fd(fd, &options);
        float f[4];
        EXPECT_EQ(3u, exactscan_read_floats(reader, f, 4));
        EXPECT_EQ(12345, errno);
        EXPECT_EQ(0, lseek(fd, 0, SEEK_CUR)) << "the offset moved while reading";
        exactscan_close(reader);
        EXPECT_EQ(12345, errno);
        EXPECT_EQ(flags != 0 ? 6 : 0, lseek(fd, 0, SEEK_CUR));
        std::fclose(file);
    }
    for (unsigned flags : {0u, unsigned(EXACTSCAN_ENLARGE_PIPE)}) {
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        const int before = fcntl(ends[0], F_GETPIPE_SZ);
        exactscan_options options{};
        options.flags = flags;
        exactscan_reader* reader = exactscan_open_fd(ends[0], &options);
        if (flags == 0)
            EXPECT_EQ(before, fcntl(ends[0], F_GETPIPE_SZ));
        else
            EXPECT_GE(fcntl(ends[0], F_GETPIPE_SZ), before);
        exactscan_close(reader);
        close(ends[0]);
        close(ends[1]);
    }
    errno = 54321;
    float f;
    const char text2[] = "nan";
    exactscan_float(text2, text2 + 3, 1, &f);
    EXPECT_EQ(54321, errno);
}

// A text of `n` rows of `m` numbers of every common shape after two counts.
std::string matrix_text(std::size_t n, std::size_t m, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text = std::to_string(n) + " " + std::to_string(m) + "\n";
    char number[32];
    for (std::size_t k = 0; k < n * m; ++k) {
        const unsigned shape = random() % 4;
        const double v = static_cast<double>(static_cast<int>(random() % 2000001) - 1000000) / 997.0;
        const int length = shape == 0   ? std::snprintf(number, sizeof number, "%d", static_cast<int>(v))
                           : shape == 1 ? std::snprintf(number, sizeof number, "%.6g", v)
                           : shape == 2 ? std::snprintf(number, sizeof number, "%.9g", v)
                                        : std::snprintf(number, sizeof number, "%.3e", v);
        text.append(number, static_cast<std::size_t>(length));
        text += k % m == m - 1 ? '\n' : ' ';
    }
    return text;
}

std::vector<std::uint32_t> expected_elements(const std::string& text, std::size_t count)
{
    std::vector<Kind> kinds{D, D};
    kinds.insert(kinds.end(), count, F);
    const std::vector<Outcome> all = by_fscanf(text, kinds);
    std::vector<std::uint32_t> bits;
    for (std::size_t k = 2; k < all.size(); ++k)
        bits.push_back(all[k].stored ? all[k].bits : 0u);
    return bits;
}

// n rows of m from a file large enough for threads and from a pipe with a
// million elements: what fscanf stores, +0.0 where it stores nothing, and
// threads that took part.
TEST(Many, RowsFromAFileAndAPipeAsFscanf)
{
    const std::size_t n = 1100, m = 1024; // a million elements and more, which a pipe's threads read
    const std::string text = matrix_text(n, m, 7) + "x 1 2";
    const std::vector<std::uint32_t> expected = expected_elements(text, n * m + 3);
    for (Way how : {Way::Fd, Way::Pipe, Way::File})
        for (int zeroed : {0, 1}) {
            exactscan_options options{};
            options.threads = 4;
            Opened in(text, how, &options);
            long counts[2];
            ASSERT_EQ(EXACTSCAN_STORED, exactscan_read_long(in.reader, &counts[0]));
            ASSERT_EQ(EXACTSCAN_STORED, exactscan_read_long(in.reader, &counts[1]));
            // One row more than the text has, and three elements after it.
            std::vector<std::vector<float>> rows(n + 1, std::vector<float>(m, zeroed ? 0.0f : -7.25f));
            std::vector<float*> table;
            for (auto& row : rows)
                table.push_back(row.data());
            const exactscan_many done = exactscan_read_rows(in.reader, table.data(), n + 1, m, zeroed, nullptr);
            EXPECT_EQ(0, done.error);
            EXPECT_GT(done.threads, 1u) << "way " << static_cast<int>(how);
            EXPECT_LE(done.threads, 4u);
            for (std::size_t k = 0; k < (n + 1) * m; ++k)
                ASSERT_EQ(k < expected.size() ? expected[k] : 0u, bits_of(rows[k / m][k % m]))
                    << "element " << k << ", way " << static_cast<int>(how) << (zeroed ? ", zeroed" : "");
        }
}

TEST(Many, AnArrayAsRowsOfOne)
{
    const std::string text = matrix_text(1, 100000, 11);
    const std::vector<std::uint32_t> expected = expected_elements(text, 100000);
    Opened in(text, Way::Fd);
    long counts[2];
    exactscan_read_long(in.reader, &counts[0]);
    exactscan_read_long(in.reader, &counts[1]);
    std::vector<float> out(100000, -7.25f);
    const exactscan_many done = exactscan_read_array(in.reader, out.data(), out.size(), 0, nullptr);
    EXPECT_EQ(0, done.error);
    for (std::size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ(expected[k], bits_of(out[k])) << k;
    exactscan_many none = exactscan_read_array(in.reader, nullptr, 0, 0, nullptr);
    EXPECT_EQ(0, none.error);
}

// Two readers on two threads at once, each over a file large enough for
// threads of its own: each gives what fscanf gives.
TEST(Many, TwoReadersOnTwoThreads)
{
    const std::size_t n = 600, m = 1200;
    const std::string texts_of[2] = {matrix_text(n, m, 21), matrix_text(n, m, 22)};
    std::vector<std::uint32_t> expected[2] = {expected_elements(texts_of[0], n * m),
                                              expected_elements(texts_of[1], n * m)};
    std::vector<float> got[2];
    auto read = [&](int which) {
        exactscan_options options{};
        options.threads = 3;
        Opened in(texts_of[which], Way::Fd);
        long counts[2];
        exactscan_read_long(in.reader, &counts[0]);
        exactscan_read_long(in.reader, &counts[1]);
        got[which].assign(n * m, -7.25f);
        exactscan_read_array(in.reader, got[which].data(), n * m, 0, &options);
    };
    std::thread other(read, 1);
    read(0);
    other.join();
    for (int which = 0; which < 2; ++which)
        for (std::size_t k = 0; k < n * m; ++k)
            ASSERT_EQ(expected[which][k], bits_of(got[which][k])) << "reader " << which << ", element " << k;
}

TEST(Many, RowsThatNoMemoryHoldsAreAnError)
{
    Opened in("1 2 3", Way::Memory);
    float row[1] = {-7.25f};
    float* rows[1] = {row};
    const exactscan_many done = exactscan_read_rows(in.reader, rows, SIZE_MAX / 2, 3, 0, nullptr);
    EXPECT_EQ(EOVERFLOW, done.error);
    EXPECT_EQ(-7.25f, row[0]);
    EXPECT_EQ(0u, exactscan_offset(in.reader));
}

TEST(Many, MemoryOfAReaderAndOfAThread)
{
    EXPECT_GE(exactscan_reader_bytes(), 128u << 10); // its buffer at least
    EXPECT_GE(exactscan_thread_bytes(), 1u << 20);
}

} // namespace
