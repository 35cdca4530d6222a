// libexactscan through its public header alone, beside what a program
// would use instead on the same text: fast_float's from_chars and strtof
// per token on text already in memory (white space skipped by hand, and
// no scanf meaning kept: they convert a token that the caller found), and
// one fscanf per element from the file.  Two million elements in three
// shapes, read from a file (a memory file, so that no disk is timed): one
// conversion at a time over a buffer, a stream of them, and many on one
// thread and on all the processors this process may use.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fast_float/fast_float.h>

#include "exactscan.h"
#include "texts.h"

namespace {

constexpr long count = 2000000;
constexpr long row = 1000;

using texts::Shape;
using texts::Text;
using texts::Short6g;
using texts::ShortIntegers;
using texts::Full9g;

const Text& text(Shape shape) { return texts::text(shape, count, row); }
void done(benchmark::State& state, Shape shape) { texts::processed(state, shape, count, row); }

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One pass over the text of a shape in memory into the elements, each time
// round, by pass(first, end, elements).
template <typename Pass>
void on_text(benchmark::State& state, Pass pass)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    const std::string& s = text(shape).bytes;
    std::vector<float> v(count);
    for (auto _ : state) {
        pass(s.data(), s.data() + s.size(), v.data());
        benchmark::DoNotOptimize(v.data());
    }
    done(state, shape);
}

// Per token on the text in memory, white space skipped by hand.
template <typename Convert>
void per_token(benchmark::State& state, Convert convert)
{
    on_text(state, [&](const char* p, const char* end, float* v) {
        for (long k = 0; k < count; ++k) {
            while (p < end && blank(*p))
                ++p;
            p = convert(p, end, &v[k]);
        }
    });
}

void BM_FastFloatPerToken(benchmark::State& state)
{
    per_token(state, [](const char* p, const char* end, float* e) { return fast_float::from_chars(p, end, *e).ptr; });
}

void BM_StrtofPerToken(benchmark::State& state)
{
    per_token(state, [](const char* p, const char*, float* e) {
        char* after;
        *e = std::strtof(p, &after);
        return static_cast<const char*>(after);
    });
}

// The buffer level: one "%f" after another over the text in memory.
void BM_Buffer(benchmark::State& state)
{
    on_text(state, [](const char* p, const char* end, float* v) {
        for (long k = 0; k < count; ++k)
            p = exactscan_float(p, end, 1, &v[k]).end;
    });
}

// A reader over the file from its start.
exactscan_reader* open_text(const Text& t)
{
    lseek(t.fd, 0, SEEK_SET);
    return exactscan_open_fd(t.fd, nullptr);
}

// The stream level: read_floats a row at a time.
void BM_Stream(benchmark::State& state)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    std::vector<float> v(count);
    for (auto _ : state) {
        exactscan_reader* in = open_text(text(shape));
        std::size_t stored = 0;
        for (long k = 0; k < count; k += row)
            stored += exactscan_read_floats(in, &v[k], row);
        exactscan_close(in);
        if (stored != count)
            state.SkipWithError("not every element stored");
    }
    done(state, shape);
}

// Many numbers into one array, on `threads` threads (0: all this process
// may use).
void BM_Many(benchmark::State& state)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    exactscan_options options{};
    options.threads = static_cast<unsigned>(state.range(1));
    std::vector<float> v(count);
    unsigned threads = 0;
    for (auto _ : state) {
        exactscan_reader* in = open_text(text(shape));
        const exactscan_many read = exactscan_read_array(in, v.data(), count, 0, &options);
        threads = read.threads;
        exactscan_close(in);
        if (read.error != 0)
            state.SkipWithError("a read error");
    }
    done(state, shape);
    state.counters["threads"] = threads;
}

void BM_FscanfPerElement(benchmark::State& state) { texts::fscanf_per_element(state, count, row); }

#define SHAPES DenseRange(Short6g, Full9g)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FastFloatPerToken)->SHAPES;
BENCHMARK(BM_StrtofPerToken)->SHAPES;
BENCHMARK(BM_Buffer)->SHAPES;
BENCHMARK(BM_Stream)->SHAPES;
BENCHMARK(BM_Many)->ArgsProduct({{Short6g, ShortIntegers, Full9g}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FscanfPerElement)->SHAPES;

} // namespace
