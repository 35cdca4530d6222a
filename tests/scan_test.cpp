// The drivers' reader against the C library's fscanf on the same bytes:
// every conversion must store or not as fscanf does, store the same bits,
// and leave the next conversion where fscanf's ftell says.  The texts are
// tables of the awkward cases and generated mixtures of every kind of token,
// read through memory streams and through files, in chunks down to a byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "rows/reader.h"
#include "scan_outcomes.h"

using namespace exactscan;

namespace {

using outcomes::D;
using outcomes::F;
using outcomes::Kind;
using outcomes::Outcome;

std::vector<Outcome> by_fscanf(const std::string& text, const std::vector<Kind>& kinds)
{
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::vector<Outcome> out = outcomes::by_fscanf(in, kinds);
    std::fclose(in);
    return out;
}

// through_file: a real file, read with read(2); else a memory stream, read
// with fread.  Either way the reader must take at most a chunk beyond what
// it consumed and look at no byte twice; a file is left where fscanf would
// leave it.
std::vector<Outcome> by_reader(const std::string& text, const std::vector<Kind>& kinds, std::size_t chunk,
                               bool through_file)
{
    std::FILE* in;
    if (through_file) {
        in = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), in);
        std::fflush(in);
        lseek(fileno(in), 0, SEEK_SET);
    } else {
        in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    }
    bool failed = true;
    std::string overreach;
    std::vector<Outcome> out = outcomes::by_reader(in, kinds, chunk, &failed, &overreach);
    EXPECT_FALSE(failed);
    EXPECT_EQ("", overreach) << "chunk " << chunk;
    if (through_file && !out.empty()) {
        EXPECT_EQ(out.back().at, lseek(fileno(in), 0, SEEK_CUR)) << "where the reader left the file";
    }
    std::fclose(in);
    return out;
}

std::string shown(const std::string& text)
{
    std::string s;
    for (unsigned char c : text) {
        char hex[8];
        if (c >= 0x20 && c < 0x7f)
            s += static_cast<char>(c);
        else
            std::snprintf(hex, sizeof hex, "\\x%02x", c), s += hex;
    }
    return s;
}

const std::vector<std::size_t> every_chunk{1, 2, 3, 7, 64, std::size_t(1) << 20};

void expect_same(const std::string& text, const std::vector<Kind>& kinds,
                 const std::vector<std::size_t>& chunks = every_chunk)
{
    const std::vector<Outcome> expected = by_fscanf(text, kinds);
    for (bool through_file : {false, true})
        for (std::size_t chunk : chunks) {
            const std::vector<Outcome> got = by_reader(text, kinds, chunk, through_file);
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                ASSERT_EQ(expected[k], got[k])
                    << "conversion " << k << " (" << (kinds[k] == F ? "%f" : "%d") << ") of \"" << shown(text)
                    << "\", chunk " << chunk << (through_file ? ", file" : ", memory") << ": fscanf "
                    << expected[k].stored << " " << std::hex << expected[k].bits << std::dec << " at "
                    << expected[k].at << ", reader " << got[k].stored << " " << std::hex << got[k].bits
                    << std::dec << " at " << got[k].at;
            }
        }
}

// The same text converted by read_floats in rows of several lengths.
void expect_same_in_rows(const std::string& text, std::size_t count)
{
    const std::vector<Outcome> expected = by_fscanf(text, std::vector<Kind>(count, F));
    for (std::size_t row : {std::size_t(1), std::size_t(3), count})
        for (std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(64), std::size_t(1) << 20}) {
            const std::vector<Outcome> got = outcomes::by_reader_rows(
                [&] { return fmemopen(const_cast<char*>(text.data()), text.size(), "r"); }, count, row, chunk);
            for (std::size_t k = 0; k < count; ++k)
                ASSERT_TRUE(outcomes::same_in_rows(expected[k], got[k]))
                    << "element " << k << " of \"" << shown(text) << "\" in rows of " << row << ", chunk " << chunk
                    << ": fscanf " << expected[k].stored << " " << std::hex << expected[k].bits << std::dec << " at "
                    << expected[k].at << ", reader " << got[k].stored << " " << std::hex << got[k].bits << std::dec
                    << " at " << got[k].at;
        }
}

// A file holding `text`, at its start.
std::FILE* file_of(const std::string& text)
{
    std::FILE* in = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::fflush(in);
    lseek(fileno(in), 0, SEEK_SET);
    return in;
}

// As the drivers read: two counts, then elements.
std::vector<Kind> driver_kinds(std::size_t elements)
{
    std::vector<Kind> kinds{D, D};
    kinds.insert(kinds.end(), elements, F);
    return kinds;
}

// The row table over rows.
std::vector<float*> table_of(std::vector<std::vector<float>>& rows)
{
    std::vector<float*> table;
    for (std::vector<float>& row : rows)
        table.push_back(row.data());
    return table;
}

// What read_rows left in rows of `columns` elements after two counts, with
// the threads forced on however small the input, each reading `slice`
// bytes of a window, through `Reads`.  The rows start as garbage, or as
// zeros that the reader is told of; either way an element that no
// conversion stores must hold +0.0.  The reading must not fail, unless
// `error` is given to hold its error (0 where it did not fail).
template <typename Reads = bytes::SystemReads>
std::vector<std::uint32_t> in_parallel(std::FILE* in, std::size_t count, std::size_t columns, unsigned threads,
                                       std::size_t slice, bool zeroed, std::size_t chunk = std::size_t(1) << 20,
                                       long* offset = nullptr, int* error = nullptr)
{
    std::vector<std::vector<float>> rows(count / columns, std::vector<float>(columns, zeroed ? 0.0f : -7.25f));
    std::vector<float*> table = table_of(rows);
    {
        rows::BasicReader<Reads> reader(in, chunk);
        long n, m;
        reader.read_long(&n);
        reader.read_long(&m);
        reader.read_rows(rows::Rows{table.data(), rows.size(), columns, zeroed}, rows::Policy::forced(threads, slice));
        if (error != nullptr)
            *error = reader.failed() ? reader.error() : 0;
        else
            EXPECT_FALSE(reader.failed());
        if (offset != nullptr)
            *offset = static_cast<long>(reader.offset());
    }
    std::vector<std::uint32_t> bits(count);
    for (std::size_t k = 0; k < count; ++k)
        std::memcpy(&bits[k], &rows[k / columns][k % columns], sizeof bits[k]);
    return bits;
}

// What fscanf stores there, +0.0 where it stores nothing.
std::vector<std::uint32_t> stored_bits(const std::vector<Outcome>& outcomes)
{
    std::vector<std::uint32_t> bits;
    for (std::size_t k = 2; k < outcomes.size(); ++k)
        bits.push_back(outcomes[k].stored ? outcomes[k].bits : 0u);
    return bits;
}

// The same text as a file, two counts first and then `count` elements
// converted by read_rows in rows of `columns`, by threads: what fscanf
// stores, +0.0 where it stores nothing, and the file left where fscanf
// leaves it, whether the rows come as garbage or as zeros.
void expect_same_in_parallel(const std::string& elements, std::size_t count, std::size_t columns, unsigned threads,
                             std::size_t slice = std::size_t(1) << 20)
{
    const std::string text = "1 2 " + elements;
    const std::vector<Outcome> expected = by_fscanf(text, driver_kinds(count));
    const std::vector<std::uint32_t> bits = stored_bits(expected);
    for (bool zeroed : {false, true}) {
        std::FILE* in = file_of(text);
        const std::vector<std::uint32_t> got = in_parallel(in, count, columns, threads, slice, zeroed);
        for (std::size_t k = 0; k < count; ++k)
            ASSERT_EQ(bits[k], got[k]) << "element " << k << " of \"" << shown(text) << "\", " << threads
                                       << " threads, slices of " << slice << (zeroed ? ", zeroed rows" : "");
        EXPECT_EQ(expected.back().at, lseek(fileno(in), 0, SEEK_CUR)) << "where the reader left \"" << shown(text) << "\"";
        std::fclose(in);
    }
}

// A pipe that a thread of its own writes `text` into, in pieces of up to
// `piece` bytes (a pause now and then when `pauses`), and closes once the
// text is written, or, with `hold`, only once told to or after ten
// seconds, whichever comes first: a reader that waits for bytes no
// conversion needs then ends late instead of never.
class Pipe {
public:
    Pipe(std::string text, std::size_t piece, bool pauses, bool hold) : text_(std::move(text))
    {
        int ends[2];
        if (pipe(ends) != 0)
            std::abort();
        read_end_ = fdopen(ends[0], "r");
        writer_ = std::thread([this, fd = ends[1], piece, pauses, hold] {
            std::mt19937 random(static_cast<unsigned>(text_.size()));
            for (std::size_t at = 0; at < text_.size();) {
                const std::size_t n = std::min(text_.size() - at, 1 + random() % piece);
                if (write(fd, text_.data() + at, n) != static_cast<ssize_t>(n))
                    break;
                at += n;
                if (pauses && random() % 8 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (hold) {
                std::unique_lock<std::mutex> lock(mutex_);
                released_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; });
                held_too_long_ = !done_;
            }
            close(fd);
        });
    }
    ~Pipe()
    {
        finish();
        std::fclose(read_end_);
    }
    std::FILE* read_end() const { return read_end_; }
    // The reader is done: a held pipe may close.
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        released_.notify_all();
    }
    // Whether the writer, once the reader was done, had held the pipe open
    // for the full ten seconds.
    bool held_too_long()
    {
        finish();
        return held_too_long_;
    }

private:
    void finish()
    {
        release();
        if (writer_.joinable())
            writer_.join();
    }

    std::string text_;
    std::FILE* read_end_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false, held_too_long_ = false;
};

// As expect_same_in_parallel, from a pipe: one thread reads it in order,
// all convert.  The counts are read in chunks of a few bytes, so that the
// bytes the one reader has taken past them are few.
void expect_same_from_pipe(const std::string& elements, std::size_t count, std::size_t columns, unsigned threads,
                           std::size_t slice, std::size_t piece, bool pauses)
{
    const std::string text = "1 2 " + elements;
    const std::vector<Outcome> expected = by_fscanf(text, driver_kinds(count));
    const std::vector<std::uint32_t> bits = stored_bits(expected);
    for (bool zeroed : {false, true}) {
        Pipe pipe(text, piece, pauses, false);
        long at = -1;
        const std::vector<std::uint32_t> got = in_parallel(pipe.read_end(), count, columns, threads, slice, zeroed, 5, &at);
        for (std::size_t k = 0; k < count; ++k)
            ASSERT_EQ(bits[k], got[k]) << "element " << k << " of \"" << shown(text) << "\" from a pipe, " << threads
                                       << " threads, slices of " << slice << (zeroed ? ", zeroed rows" : "");
        EXPECT_EQ(expected.back().at, at) << "where the reader stands in \"" << shown(text) << "\" from a pipe";
    }
}

class ReaderText : public testing::TestWithParam<const char*> {};

TEST_P(ReaderText, ConvertsAsFscanf)
{
    const std::string text = GetParam();
    expect_same(text, std::vector<Kind>(8, F));
    expect_same(text, driver_kinds(6));
    expect_same_in_rows(text, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderText,
    testing::Values("1 2 3 4 5 6 7", "1\n2\t3\n\n4 5\r\n6", "", "   ", "1 2", "1 x 3 4", "1 2 3 abc",
                    "+-5 6 7", "-+5 6", "- 5 6", ". 5 6", "..5 6", "1e 5 6", "1e+ 5", "1e- 5", "1E5 1e+5 1e-5",
                    "1.e5 .5e1 5.", "inf -inf nan 1", "INF Infinity -infinity +NaN", "infinity 2", "infinit 2",
                    "ix 4 5", "nax 4", "in 4", "nan(123) 4", "nan(abc 4", "nan() 5", "0x1p3 2", "0x 3", "0x1p 3",
                    "0x1p+ 3", "0X.8P-3 0x1.fffffep127 0x1p-149", "0xg 1", "1.5.5 2", "3,5 7", "1x2 3",
                    "1 2 3 4 5 6 x", "16777217 16777219 33554435", "16777217.000000001 16777216.999999999", "0.5000000298023224 0.5000000298023223",
                    "3.4028235e38 3.4028236e38 3.40282357e38 1e39 -1e39", "1e-45 7e-46 7.1e-46 1.4e-45 1e-50",
                    "1.17549435e-38 1.1754942e-38", "00000000000000000000000000001.5 0.000000000000000000000000001",
                    "123456789012345678901234567890 -0 +0 -0.0", "2147483647 2147483648 -2147483649 1",
                    "99999999999999999999 1", "0x10 5", "+12 -7", "1e99999999999 1e-99999999999", "\v\f1\r\v2",
                    "1\x80 2", "\xff 1"));

// A "%d" that consumed nothing fails again only while the input stands
// where it failed; a "%f" in between may move it (found by the fuzzer).
// How many threads read, by the input: a file by its size, up to the
// processors; a pipe by the elements wanted, and never more than a few,
// however many processors there are, as the writer sets the pace.
TEST(Policy, ThreadsAsTheInputIsWorth)
{
    rows::Policy many;
    many.processors = 15;
    EXPECT_EQ(1, many.for_file(1 << 20)) << "a small file is read by the one reader";
    EXPECT_EQ(5, many.for_file(4ull << 20)) << "a thread a MiB";
    EXPECT_EQ(15, many.for_file(40ull << 20)) << "no more than the processors";
    EXPECT_EQ(1, many.for_pipe(1000)) << "few elements from a pipe, the one reader";
    EXPECT_EQ(4, many.for_pipe(std::size_t(4) << 20)) << "a pipe: a few threads, not all the processors";
    rows::Policy two;
    two.processors = 2;
    EXPECT_EQ(2, two.for_pipe(std::size_t(4) << 20));
    EXPECT_EQ(2, two.for_file(40ull << 20));
    EXPECT_EQ(7, rows::Policy::forced(7).for_pipe(1)) << "a forced count, whatever the input";
}

// A file's slices: never larger than the threads' memory is counted for
// (exactscan_thread_bytes), on the 64-byte lines that the slices promise,
// no larger with more threads; and a size set in the policy as it is.
TEST(Policy, FileSlicesWithinTheThreadsMemory)
{
    const rows::Policy policy;
    std::size_t before = rows::default_slice;
    for (unsigned threads = 1; threads <= 64; ++threads) {
        const std::size_t slice = policy.file_slice(threads);
        EXPECT_LE(slice, before) << threads << " threads";
        EXPECT_GT(slice, 0u) << threads << " threads";
        EXPECT_EQ(0u, slice % 64) << threads << " threads";
        before = slice;
    }
    EXPECT_EQ(48u, rows::Policy::forced(15, 48).file_slice(15));
}

TEST(Reader, StuckIntegerConversionResumesWhereAFloatMovedOn)
{
    expect_same("nf e+-x1", {D, F, D, F, D, D});
    expect_same(". 5 6", {D, F, D, F});
    expect_same("-x 7", {D, F, D, F});
}

TEST(Reader, EmbeddedZeroByteIsText)
{
    expect_same(std::string("1 2\0 3 4", 8), std::vector<Kind>(5, F));
    expect_same(std::string("1 2 \0 3", 7), std::vector<Kind>(5, F));
}

// A token of every kind: plain decimals of all lengths and exponents, the
// C library's own renderings of random floats and doubles, halfway cases
// between floats with and without a nudge, and the spellings that are not
// plain decimals.
std::string token(std::mt19937& random)
{
    static const char* const odd[] = {
        "inf", "-inf", "+INF", "infinity", "INFINITY", "infinit", "infx", "nan", "-nan", "NaN", "nan(1)",
        "nan(0x7fffff)", "nan(", "nanx", "na", "n", "i", "in", "1e", "1e+", "1e-", "E5", "e", ".", "-.", "+.",
        "+", "-", "..5", "1..2", "0x", "0x1p", "0x1p+", "0x.8", "0X1P-3", "0x1.fffffep127", "0x1.8p-140",
        "0xg", "abc", "x", ",", "3,5", "-x", "+-1", "--1", "1e5x", "1.5e", "0x1e", "\x80", "9", "0", "-0"};
    std::uniform_int_distribution<int> pick(0, 9), digit(0, 9), length(1, 30), exp(-60, 60);
    char text[160];
    std::uniform_int_distribution<std::uint32_t> any32;
    std::uniform_int_distribution<std::uint64_t> any64;
    switch (pick(random)) {
    case 0: {
        std::string s = random() % 2 ? "-" : random() % 2 ? "+" : "";
        for (int k = length(random); k > 0; --k)
            s += char('0' + digit(random));
        if (random() % 2) {
            s += '.';
            for (int k = length(random) % 12; k > 0; --k)
                s += char('0' + digit(random));
        }
        if (random() % 2) {
            s += random() % 2 ? 'e' : 'E';
            if (random() % 3 == 0)
                s += '-';
            s += std::to_string(exp(random) / 2);
        }
        return s;
    }
    case 1: {
        float f;
        const std::uint32_t b = any32(random);
        std::memcpy(&f, &b, sizeof f);
        static const char* const forms[] = {"%.9g", "%.6g", "%.8e", "%f", "%a", "%.3f"};
        std::snprintf(text, sizeof text, forms[random() % 6], static_cast<double>(f));
        return text;
    }
    case 2: {
        double v;
        const std::uint64_t b = any64(random);
        std::memcpy(&v, &b, sizeof v);
        std::snprintf(text, sizeof text, random() % 2 ? "%.17g" : "%.12g", v);
        return text;
    }
    case 3: {
        // Exactly halfway between a float and the next, written out in full,
        // or nudged off by a digit far down.
        std::uniform_int_distribution<int> scale(-30, 40);
        const float f = std::ldexp(static_cast<float>(1 + (any32(random) & 0xFFFFFF)), scale(random) - 23);
        const double half = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
        if (random() % 2) {
            // Rounded to 15 to 17 digits: the decimals that come closest to
            // a halfway point without being it.
            std::snprintf(text, sizeof text, "%.*g", 15 + int(random() % 3), half);
            return text;
        }
        std::snprintf(text, sizeof text, "%.70f", half);
        std::string s = text;
        while (s.back() == '0')
            s.pop_back();
        const int nudge = random() % 3;
        if (nudge == 1)
            s += "000000001";
        if (nudge == 2 && s.find('.') != std::string::npos) {
            // Just below: the last digit one less, followed by nines.
            std::size_t k = s.size() - 1;
            while (s[k] == '0' || s[k] == '.')
                s[k] = s[k] == '0' ? '9' : '.', --k;
            s[k] -= 1;
            s += "999999";
        }
        return s;
    }
    case 4:
        return odd[random() % (sizeof odd / sizeof *odd)];
    case 5: {
        // Short decimals with small exponents, the common shape of data.
        std::snprintf(text, sizeof text, "%d.%0*de%d", int(random() % 100000), int(random() % 7),
                      int(random() % 1000000), exp(random) / 3);
        return text;
    }
    case 6:
        std::snprintf(text, sizeof text, "%d", int(any32(random)));
        return text;
    default: {
        std::uniform_real_distribution<float> data(-1000.0f, 1000.0f);
        std::snprintf(text, sizeof text, "%.*f", int(random() % 8), static_cast<double>(data(random)));
        return text;
    }
    }
}

TEST(Reader, GeneratedTokensConvertAsFscanf)
{
    static const char* const gaps[] = {" ", "\t", "\n", "\r\n", "\v", "\f", "  \n ", ""};
    std::mt19937 random(20261222);
    for (int trial = 0; trial < 1500; ++trial) {
        std::string text;
        const int tokens = 1 + trial % 12;
        for (int k = 0; k < tokens; ++k) {
            if (k > 0 || random() % 4 == 0)
                text += gaps[random() % 7 + (random() % 20 == 0)]; // now and then, no gap at all
            text += token(random);
        }
        if (random() % 2)
            text += gaps[random() % 7];
        std::vector<Kind> kinds(tokens + 3, F);
        if (trial % 3 == 0)
            kinds = driver_kinds(tokens + 1);
        expect_same(text, kinds);
        if (trial % 3 == 1)
            expect_same_in_rows(text, tokens + 3);
        if (trial % 3 == 2)
            for (unsigned threads : {2u, 3u, 7u})
                expect_same_in_parallel(text, 2 * (tokens + 1), 2, threads);
        if (HasFatalFailure())
            return;
    }
}

// `tokens` elements for the threads, after gaps of every kind: tokens of
// every kind (`any`) or short decimals; on odd trials a newline ends them.
std::string elements_for_threads(std::mt19937& random, int trial, int tokens, bool any)
{
    static const char* const gaps[] = {" ", "\n", "   ", "\t\r\n", "        "};
    std::string text;
    for (int k = 0; k < tokens; ++k) {
        text += gaps[random() % 5];
        text += any ? token(random)
                    : std::to_string(static_cast<int>(random() % 2001) - 1000) + "." + std::to_string(random() % 1000);
    }
    return text + (trial % 2 ? "\n" : "");
}

// Threads that take ranges of every size, with tokens across their edges,
// ranges of white space only, numbers the threads leave to the one reader,
// and more or fewer numbers than wanted.
TEST(Reader, ThreadsConvertAsFscanf)
{
    std::mt19937 random(2712);
    for (int trial = 0; trial < 300; ++trial) {
        const int tokens = 20 + trial % 200;
        const std::string text = elements_for_threads(random, trial, tokens, trial % 4 == 0);
        const std::size_t count = static_cast<std::size_t>(tokens - 5 + trial % 11) / 2 * 2;
        for (unsigned threads : {2u, 5u, 16u})
            expect_same_in_parallel(text, count, 2, threads);
        // Slices of a few bytes: tokens across slices and windows.
        for (std::size_t slice : {1, 3, 16})
            expect_same_in_parallel(text, count, 2, 3, slice);
        if (HasFatalFailure())
            return;
    }
    // Text that stops every later conversion, after values that later
    // slices stored: those must not stay.
    for (const char* text : {"", "   ", "1", "1 ", "0x1p3 2 3 4", "1 2 3 4 nan 6 7 8", "1 2 3 4 5 6 7 8 x", "1e 2 3 4",
                             "1 2 x 4 5 6 7 8 9 10 11 12", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18"})
        for (std::size_t slice : {1, 2, 4, 8})
            expect_same_in_parallel(text, 8, 4, 3, slice);
}

// A pipe is read by one thread in windows that the others convert: tokens
// across slices and windows, numbers the threads leave to the one reader,
// fewer numbers than wanted, and a writer that pauses, so that windows end
// where the bytes that have come end.
TEST(Reader, ThreadsConvertAPipeAsFscanf)
{
    std::mt19937 random(1908);
    for (int trial = 0; trial < 60; ++trial) {
        const int tokens = 20 + trial * 7;
        const std::string text = elements_for_threads(random, trial, tokens, trial % 4 == 0);
        const std::size_t count = static_cast<std::size_t>(tokens - 5 + trial % 11) / 2 * 2;
        for (std::size_t slice : {1, 3, 16, 4096})
            expect_same_from_pipe(text, count, 2, 2 + trial % 4, slice, 1 + random() % 300, trial % 3 == 0);
        if (HasFatalFailure())
            return;
    }
}

// The threads that read a pipe wait for no byte that no conversion needs:
// the elements are all there, and the writer keeps the pipe open until the
// reader is done.
TEST(Reader, ThreadsWaitForNoMoreOfAPipeThanTheElements)
{
    std::string text = "2 3\n";
    for (int k = 0; k < 3000; ++k)
        text += std::to_string(k % 97) + (k % 3 == 2 ? "\n" : " ");
    for (std::size_t slice : {1, 64, 4096}) {
        Pipe pipe(text, 700, false, true);
        std::vector<std::vector<float>> rows(1000, std::vector<float>(3));
        std::vector<float*> table = table_of(rows);
        rows::Reader reader(pipe.read_end(), 5);
        long n, m;
        reader.read_long(&n);
        reader.read_long(&m);
        reader.read_rows(rows::Rows{table.data(), rows.size(), 3, true}, rows::Policy::forced(3, slice));
        EXPECT_FALSE(pipe.held_too_long()) << "slices of " << slice << ": waited for the writer to close the pipe";
        EXPECT_EQ(89.0f, rows[999][2]);
    }
}

// Reads a pipe as the threads do, but gathers what comes in a burst
// until it has all that it asked for: a read that fills exactly what it
// asked for, as a read of a full pipe of the size asked does.
struct GatheringReads : bytes::SystemReads {
    static ssize_t read(int fd, char* buffer, std::size_t n)
    {
        ssize_t got = bytes::SystemReads::read(fd, buffer, n);
        while (got > 0 && static_cast<std::size_t>(got) < n) {
            pollfd more{fd, POLLIN, 0};
            if (poll(&more, 1, 20) <= 0)
                break;
            const ssize_t next = bytes::SystemReads::read(fd, buffer + got, n - static_cast<std::size_t>(got));
            if (next <= 0)
                break;
            got += next;
        }
        return got;
    }
};

// A read that gave all it asked for may still have emptied the pipe: the
// threads then wait no more than a moment for more before they convert
// what they have.  Here a burst of exactly the pipe's size begins with
// text that stops every later conversion, and the writer keeps the pipe
// open: the answer must not wait for the writer to close it.
TEST(Reader, ThreadsWaitForNoMoreOfAPipeAfterAReadThatFilledAllItAskedFor)
{
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    std::FILE* in = fdopen(ends[0], "r");
    const std::size_t n = 1100, m = 1000;
    std::vector<std::vector<float>> rows(n, std::vector<float>(m, -7.25f));
    std::vector<float*> table = table_of(rows);
    std::mutex mutex;
    std::condition_variable released;
    bool done = false, held_too_long = false;
    {
        rows::BasicReader<GatheringReads> reader(in, 5);
        const std::size_t burst = static_cast<std::size_t>(fcntl(ends[0], F_GETPIPE_SZ));
        std::thread writer([&, fd = ends[1]] {
            std::string first = std::to_string(n) + " " + std::to_string(m) + "\n";
            for (int k = 0; k < 30000; ++k)
                first += "1 ";
            std::string then = "x ";
            while (then.size() < burst)
                then += "1 ";
            then.resize(burst);
            bool written = write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            written = written && write(fd, then.data(), then.size()) == static_cast<ssize_t>(then.size());
            std::unique_lock<std::mutex> lock(mutex);
            held_too_long = !released.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
            close(fd);
        });
        long counts[2];
        reader.read_long(&counts[0]);
        reader.read_long(&counts[1]);
        reader.read_rows(rows::Rows{table.data(), n, m, false}, rows::Policy::forced(16));
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            released.notify_all();
        }
        writer.join();
    }
    std::fclose(in);
    EXPECT_FALSE(held_too_long) << "waited for the writer to close the pipe";
    EXPECT_EQ(1.0f, rows[29][999]);
    EXPECT_EQ(0.0f, rows[30][0]);
    EXPECT_EQ(0.0f, rows[n - 1][m - 1]);
}

// A writer that wrote everything at once hands a one reader whose buffer
// is as large as the pipe a full pipe in its first read, more than the
// slices of a few threads hold: the threads still start, with a first
// window as large as that.
TEST(Reader, ThreadsReadAPipeWhoseFirstReadBroughtMoreThanTheirSlices)
{
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    const int size = fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
    if (size < (1 << 20))
        GTEST_SKIP() << "this system keeps pipes below a mebibyte";
    const std::size_t n = 1000, m = 1000;
    std::string text = std::to_string(n) + " " + std::to_string(m) + "\n";
    for (std::size_t k = 0; k < n * m; ++k)
        text += std::to_string(k % 97) + (k % m == m - 1 ? "\n" : " ");
    ASSERT_EQ(size, write(ends[1], text.data(), static_cast<std::size_t>(size)));
    std::thread writer([&, fd = ends[1]] {
        const std::size_t rest = text.size() - static_cast<std::size_t>(size);
        if (write(fd, text.data() + size, rest) != static_cast<ssize_t>(rest))
            std::abort();
        close(fd);
    });
    std::FILE* in = fdopen(ends[0], "r");
    std::vector<std::vector<float>> rows(n, std::vector<float>(m, -7.25f));
    std::vector<float*> table = table_of(rows);
    unsigned threads = 0;
    {
        rows::Reader reader(in, std::size_t(1) << 20); // a buffer that takes the whole pipe at once
        long counts[2];
        reader.read_long(&counts[0]);
        reader.read_long(&counts[1]);
        EXPECT_GT(reader.taken(), 4 * rows::default_slice) << "the first read brought less than four slices";
        threads = reader.read_rows(rows::Rows{table.data(), n, m, false}, rows::Policy::forced(3));
        EXPECT_FALSE(reader.failed());
    }
    writer.join();
    std::fclose(in);
    EXPECT_EQ(3u, threads);
    for (std::size_t k = 0; k < n * m; ++k)
        ASSERT_EQ(static_cast<float>(k % 97), rows[k / m][k % m]) << "element " << k;
}

// A pipe on the input is enlarged to a mebibyte, or as far as the system
// lets it grow, so that its writer runs ahead of the reader.
TEST(Reader, EnlargesAPipeAsFarAsTheSystemAllows)
{
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    long most = 1 << 20;
    if (std::FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
        long size = 0;
        if (std::fscanf(limit, "%ld", &size) == 1 && size < most)
            most = size;
        std::fclose(limit);
    }
    std::FILE* in = fdopen(ends[0], "r");
    {
        rows::Reader reader(in);
        EXPECT_GE(fcntl(ends[0], F_GETPIPE_SZ), most);
    }
    std::fclose(in);
    close(ends[1]);
}

// Reads a pipe as the threads and the one reader do, but meets its end
// once after `after` bytes, as a FIFO does between two writers; the bytes
// after it are still in the pipe.
struct EndsOnce : bytes::SystemReads {
    static inline std::size_t after = 0, delivered = 0;
    static inline bool ended = false;

    static ssize_t read(int fd, char* buffer, std::size_t n)
    {
        if (!ended && delivered == after) {
            ended = true;
            return 0;
        }
        if (!ended && n > after - delivered)
            n = after - delivered;
        const ssize_t got = bytes::SystemReads::read(fd, buffer, n);
        delivered += got > 0 ? static_cast<std::size_t>(got) : 0;
        return got;
    }
};

// What two counts and then `count` elements in rows of three come to when
// read from a pipe of `text` that ends once after `cut` bytes, by threads
// with slices of `slice` and then the one reader; neither may read past
// that end, nor meet an error.
std::vector<std::uint32_t> through_an_end_once(const std::string& text, std::size_t count, std::size_t cut,
                                               std::size_t slice)
{
    Pipe pipe(text, 500, false, false);
    std::vector<std::vector<float>> rows(count / 3, std::vector<float>(3, -7.25f));
    std::vector<float*> table = table_of(rows);
    {
        EndsOnce::ended = true; // no end before the counts
        rows::BasicReader<EndsOnce> reader(pipe.read_end(), 5);
        long n, m;
        reader.read_long(&n);
        reader.read_long(&m);
        EndsOnce::after = cut - reader.taken();
        EndsOnce::delivered = 0;
        EndsOnce::ended = false;
        reader.read_rows(rows::Rows{table.data(), rows.size(), 3, false}, rows::Policy::forced(3, slice));
        EXPECT_FALSE(reader.failed());
        EXPECT_LE(reader.taken(), cut) << "read past the end";
    }
    std::vector<std::uint32_t> got(count);
    for (std::size_t k = 0; k < count; ++k)
        std::memcpy(&got[k], &rows[k / 3][k % 3], sizeof got[k]);
    return got;
}

// An end of input is final, as scanf's end of file is: what the threads
// and then the one reader make of a pipe that ends once and then gives
// more is what fscanf makes of the bytes before that end, wherever it
// falls among windows and slices.
TEST(Reader, TheFirstEndOfAPipeEndsIt)
{
    std::string elements;
    for (int k = 0; k < 3000; ++k)
        elements += std::to_string(k % 89 - 40) + (k % 7 == 6 ? "\n" : " ");
    const std::string text = "1 2 " + elements;
    const std::size_t count = 2400;
    for (std::size_t cut : {std::size_t(20), std::size_t(100), text.size() / 4, text.size() / 2 + 1, text.size() - 3})
        for (std::size_t slice : {std::size_t(16), std::size_t(4096)}) {
            const std::vector<std::uint32_t> expected = stored_bits(by_fscanf(text.substr(0, cut), driver_kinds(count)));
            ASSERT_EQ(expected, through_an_end_once(text, count, cut, slice))
                << "an end after " << cut << " bytes, slices of " << slice;
        }
}

// The end that the threads' reading ahead met comes back to the one
// reader with the bytes read ahead: a token that the threads leave to it
// ("1-2", two numbers to "%f") stands shortly before an end that comes
// once, and the one reader, which goes on past the token, must stop at
// that end as fscanf stops at its end of file.
TEST(Reader, TheEndThatTheThreadsReadAheadMetEndsTheOneReaderToo)
{
    const std::size_t count = 2400;
    for (std::size_t split : {std::size_t(300), std::size_t(1000)}) {
        std::string text = "1 2 ";
        std::size_t at = 0;
        for (std::size_t k = 0; k < 3000; ++k) {
            if (k == split)
                at = text.size();
            text += (k == split ? std::string("1-2") : std::to_string(k % 89 - 40)) + (k % 7 == 6 ? "\n" : " ");
        }
        for (std::size_t beyond : {20, 60, 100, 200, 400, 1500})
            for (std::size_t slice : {std::size_t(16), std::size_t(64), std::size_t(4096)}) {
                const std::size_t cut = at + beyond;
                const std::vector<std::uint32_t> expected =
                    stored_bits(by_fscanf(text.substr(0, cut), driver_kinds(count)));
                ASSERT_EQ(expected, through_an_end_once(text, count, cut, slice))
                    << "\"1-2\" at byte " << at << ", an end " << beyond << " bytes after it, slices of " << slice;
            }
    }
}

// Reads the file as the threads do, but turns one byte of it between two
// values at every reading that covers it: the file changes while it is read.
struct TurningReads : bytes::SystemReads {
    static inline off_t where = 0;
    static inline char values[2] = {' ', ' '};
    static inline int turns = 0;

    static ssize_t read_at(int fd, char* buffer, std::size_t n, off_t at)
    {
        if (at <= where && where < at + static_cast<off_t>(n)) {
            ++turns;
            if (pwrite(fd, &values[turns % 2], 1, where) != 1)
                return -1;
        }
        return bytes::SystemReads::read_at(fd, buffer, n, at);
    }
};

// Every byte that decides an element is taken from one reading of the file,
// so a byte that changes between readings gives the elements of one of its
// two values, never a count of one and values of the other, and never an
// element that nothing stored.  Each byte of the text in turn is made to
// change, in windows of several slices, so that it lies at every place of
// a slice, a window and the bytes that the next window reads again.
TEST(Reader, AFileThatChangesWhileReadGivesTheElementsOfOneOfItsStates)
{
    std::mt19937 random(1812);
    static const char* const pairs[][2] = {{" ", "7"}, {"\n", "-"}, {"5", "x"}, {"1", "."}, {" ", "e"}};
    for (int trial = 0; trial < 12; ++trial) {
        std::string elements;
        for (int k = 0; k < 60; ++k)
            elements += std::to_string(static_cast<int>(random() % 2001) - 1000) + (random() % 3 ? " " : "\n");
        const std::string text = "1 2 " + elements;
        const std::size_t count = 40 + trial % 3 * 20;
        std::vector<Kind> kinds{D, D};
        kinds.insert(kinds.end(), count, F);
        const auto& pair = pairs[trial % 5];
        for (std::size_t where = 4; where < text.size(); ++where) {
            std::vector<std::uint32_t> states[2];
            for (int v = 0; v < 2; ++v) {
                std::string state = text;
                state[where] = pair[v][0];
                states[v] = stored_bits(by_fscanf(state, kinds));
            }
            TurningReads::where = static_cast<off_t>(where);
            TurningReads::values[0] = pair[0][0];
            TurningReads::values[1] = pair[1][0];
            TurningReads::turns = static_cast<int>(random() % 2);
            std::FILE* in = file_of(text);
            const std::vector<std::uint32_t> got = in_parallel<TurningReads>(in, count, 2, 3, 16, trial % 2);
            std::fclose(in);
            ASSERT_TRUE(got == states[0] || got == states[1])
                << "byte " << where << " of \"" << shown(text) << "\" turning between '" << pair[0] << "' and '"
                << pair[1] << "'";
        }
    }
}

// Reads the file as the threads do, but cuts it to `length` bytes at the
// first reading: the file shrinks while it is read.
struct ShrinkingReads : bytes::SystemReads {
    static inline off_t length = 0;
    static inline bool cut = false;
    static inline std::mutex cutting;

    static ssize_t read_at(int fd, char* buffer, std::size_t n, off_t at)
    {
        {
            // No thread reads before the file is cut.
            const std::lock_guard<std::mutex> hold(cutting);
            if (!cut && ftruncate(fd, length) != 0)
                return -1;
            cut = true;
        }
        return bytes::SystemReads::read_at(fd, buffer, n, at);
    }
};

// A file that shrinks while it is read is read as far as it goes, as a
// scanf driver reads it: what fscanf stores from what is left, and no
// failure.
TEST(Reader, AFileThatShrinksWhileReadIsReadAsFarAsItGoes)
{
    std::string text = "1 2 ";
    for (int k = 0; k < 200; ++k)
        text += std::to_string(k * 7 - 500) + ".25" + (k % 9 ? " " : "\n");
    const std::size_t count = 180;
    std::vector<Kind> kinds{D, D};
    kinds.insert(kinds.end(), count, F);
    for (std::size_t length = 3; length < text.size(); length += 7) {
        const std::vector<std::uint32_t> expected = stored_bits(by_fscanf(text.substr(0, length), kinds));
        for (bool zeroed : {false, true}) {
            ShrinkingReads::length = static_cast<off_t>(length);
            ShrinkingReads::cut = false;
            std::FILE* in = file_of(text);
            EXPECT_EQ(expected, in_parallel<ShrinkingReads>(in, count, 3, 4, 32, zeroed)) << "cut to " << length;
            std::fclose(in);
        }
    }
}

// Reads the file as the threads do, but fails with EIO at every reading
// that reaches the byte at `from` or beyond.
struct FailingReads : bytes::SystemReads {
    static inline off_t from = 0;

    static ssize_t read_at(int fd, char* buffer, std::size_t n, off_t at)
    {
        if (at + static_cast<off_t>(n) > from) {
            errno = EIO;
            return -1;
        }
        return bytes::SystemReads::read_at(fd, buffer, n, at);
    }
};

// A file whose reading fails before the last element wanted is an error,
// not an end, wherever the failure falls: in the first window, or in one
// read while the window before it is converted.
TEST(Reader, AFileThatFailsWhileReadOnThreadsIsAnError)
{
    std::string text = "1 2 ";
    const std::size_t count = 240;
    std::size_t needed = 0; // the end of the last element wanted
    for (std::size_t k = 0; k < 300; ++k) {
        text += std::to_string(static_cast<int>(k) * 3 - 400);
        if (k + 1 == count)
            needed = text.size();
        text += k % 11 ? " " : "\n";
    }
    for (std::size_t from = 4; from < needed; from += 5)
        for (unsigned threads : {2u, 3u}) {
            FailingReads::from = static_cast<off_t>(from);
            std::FILE* in = file_of(text);
            int error = 0;
            in_parallel<FailingReads>(in, count, 2, threads, 32, false, std::size_t(1) << 20, nullptr, &error);
            std::fclose(in);
            EXPECT_EQ(EIO, error) << "failing from byte " << from << ", " << threads << " threads";
        }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZER_RESERVES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZER_RESERVES 1
#endif
#endif

#ifndef SANITIZER_RESERVES
// Leaves this process `room` bytes of address space beyond what it maps.
bool limit_address_space(std::size_t room)
{
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return false;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGE_SIZE)) + room;
    return read && setrlimit(RLIMIT_AS, &limit) == 0;
}

#endif

// With address space left for a few threads' stacks, the threads that
// start share the window among them, and with slices of a MiB there is no
// memory for the window at all and the one reader reads everything:
// either way, what fscanf stores, and no failure.
TEST(ReaderDeathTest, WindowsWithoutAllTheirThreadsOrAnyMemory)
{
#ifdef SANITIZER_RESERVES
    GTEST_SKIP() << "the sanitizer's reservations leave no address space to limit";
#else
    std::string text;
    char number[16];
    for (int k = 0; k < 400; ++k)
        text.append(number, static_cast<std::size_t>(std::snprintf(number, sizeof number, " %d.%d", k - 200, k % 7)));
    for (std::size_t slice : {std::size_t(64), std::size_t(1) << 20})
        EXPECT_EXIT(
            {
                if (!limit_address_space(std::size_t(3) << 20))
                    std::exit(3);
                expect_same_in_parallel(text, 400, 4, 16, slice);
                std::exit(testing::Test::HasFailure() ? 1 : 0);
            },
            testing::ExitedWithCode(0), "")
            << "slices of " << slice;
#endif
}

// A number far longer than a chunk makes the buffer grow and still
// converts; text and white space of any length do not.
TEST(Reader, NumberLongerThanTheBuffer)
{
    std::string digits(5000, '7');
    expect_same("1 " + digits + ".5 2 " + digits + "x 3", std::vector<Kind>(6, F));
}

TEST(Reader, EndlessTextCostsOneChunk)
{
    for (const std::string& text : {std::string(1 << 22, 'a'), std::string(1 << 22, '-'), std::string(1 << 22, '\0'),
                                    "nan(" + std::string(1 << 22, 'x'), "infinit" + std::string(1 << 22, 'y'),
                                    std::string(1 << 22, ' ') + "5", "1-" + std::string(1 << 22, '1')}) {
        std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        {
            rows::Reader reader(in, 4096);
            float f;
            for (int k = 0; k < 10; ++k)
                reader.read_float(&f);
            EXPECT_LE(reader.taken(), reader.offset() + 4096) << shown(text.substr(0, 12));
        }
        std::fclose(in);
    }
}

// Past a mebibyte of digits strtof itself decides; digits and scale are
// counted without wrapping either way.
TEST(Reader, OverlongDecimalsConvertAsFscanf)
{
    const std::string zeros((std::size_t(1) << 20) + 10, '0');
    expect_same("1" + zeros + " 0." + zeros + "5 1" + zeros + "e-1048587 -0." + zeros + "1e1048600 7",
                std::vector<Kind>(6, F), {4096, std::size_t(1) << 20});
    const std::string thousand = zeros.substr(0, 1000);
    expect_same("1" + thousand + " 0." + thousand + "5 1" + thousand + "e-1030 4",
                std::vector<Kind>(5, F));
}

// A stream that breaks off after `good` bytes of text.
std::FILE* breaking_stream(const char* text, std::size_t good)
{
    struct Source {
        const char* text;
        std::size_t left;
    };
    static Source source;
    source = {text, good};
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buf, std::size_t size) -> ssize_t {
        Source* s = static_cast<Source*>(cookie);
        if (s->left == 0) {
            errno = EIO;
            return -1;
        }
        const std::size_t n = size < s->left ? size : s->left;
        std::memcpy(buf, s->text, n);
        s->text += n;
        s->left -= n;
        return static_cast<ssize_t>(n);
    };
    return fopencookie(&source, "r", io);
}

TEST(Reader, ReadErrorAfterSomeInputIsAnErrorNotAnEnd)
{
    std::FILE* in = breaking_stream("1 2 3 4", 4);
    {
        rows::Reader reader(in, 2);
        float f[3] = {0, 0, 0};
        EXPECT_EQ(EXACTSCAN_STORED, reader.read_float(&f[0]));
        EXPECT_FALSE(reader.failed());
        reader.read_float(&f[1]);
        EXPECT_EQ(EXACTSCAN_ERROR, reader.read_float(&f[2]));
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(EIO, reader.error());
        EXPECT_EQ(1.0f, f[0]);
    }
    std::fclose(in);
}

// Before a call that may end the process, the reader gives a file back
// where fscanf would have left it, and reads on from there as before.
TEST(Reader, GivesAFileBackAndReadsOn)
{
    const std::string text = "1.5 2.5\n3.5 x" + std::string(3 << 20, ' ') + "4.5";
    const std::vector<Outcome> expected = by_fscanf(text, std::vector<Kind>(5, F));
    std::FILE* in = file_of(text);
    {
        rows::Reader reader(in, 4096);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            float f = 0;
            const bool stored = reader.read_float(&f) == EXACTSCAN_STORED;
            reader.give_back();
            EXPECT_EQ(expected[k].stored, stored) << k;
            EXPECT_EQ(expected[k].at, lseek(fileno(in), 0, SEEK_CUR)) << k;
        }
    }
    std::fclose(in);
}

TEST(Reader, StandardInputThatIsADirectoryIsAnError)
{
    std::FILE* in = std::fopen("/", "r");
    ASSERT_NE(nullptr, in);
    {
        rows::Reader reader(in);
        long d = 0;
        EXPECT_EQ(EXACTSCAN_ERROR, reader.read_long(&d));
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(EISDIR, reader.error());
    }
    std::fclose(in);
}

} // namespace
