// Reading a million elements from a file, in three shapes of text, by the
// drivers' reader and beside it the floors it is measured against: read(2)
// alone, read(2) with an SSE2 count of the tokens, and, on text already
// read, fast_float and strtof per token; above it, one fscanf call per
// element.  Then the printer of matrix_frame beside one printf("%.3f ")
// per element into the same sink.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "print/fixed3.h"
#include "print/implementations.h"
#include "print/printer.h"
#include "rows/reader.h"
#include "texts.h"
#include "token_count.h"

using namespace exactscan;
namespace print = common::print;

namespace {

constexpr int count = 1000000;
constexpr int row = 1000; // elements a line, and a call of read_floats
constexpr std::size_t chunk = std::size_t(1) << 20;

using texts::Shape;
using texts::Text;
using texts::Short6g;
using texts::ShortIntegers;
using texts::Full9g;

const Text& text(Shape shape) { return texts::text(shape, count, row); }
void done(benchmark::State& state, Shape shape) { texts::processed(state, shape, count, row); }

// Calls each(buffer, length) on each chunk of the file as read(2) gives it.
template <typename Each>
void read_chunks(const Text& t, Each each)
{
    static std::vector<char> buffer(chunk);
    lseek(t.fd, 0, SEEK_SET);
    ssize_t got;
    while ((got = read(t.fd, buffer.data(), chunk)) > 0)
        each(buffer.data(), static_cast<std::size_t>(got));
}

void BM_Read(benchmark::State& state)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    const Text& t = text(shape);
    for (auto _ : state) {
        std::size_t total = 0;
        read_chunks(t, [&](const char*, std::size_t n) { total += n; });
        benchmark::DoNotOptimize(total);
    }
    done(state, shape);
}

// Token starts, 16 bytes at a time.
void BM_ReadCountTokens(benchmark::State& state)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    const Text& t = text(shape);
    for (auto _ : state) {
        floor_scan::TokenCounter counter;
        read_chunks(t, [&](const char* p, std::size_t n) { counter.add(p, n); });
        if (counter.tokens != count)
            state.SkipWithError("wrong token count");
    }
    done(state, shape);
}

// One pass over the text of a shape in memory into the elements, each time
// round, by pass(first, end, elements, state).
template <typename Pass>
void on_text(benchmark::State& state, Pass pass)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    const std::string& s = text(shape).bytes;
    std::vector<float> v(count);
    for (auto _ : state) {
        pass(s.data(), s.data() + s.size(), v.data(), state);
        benchmark::DoNotOptimize(v.data());
    }
    done(state, shape);
}

// Per token on the text in memory, white space skipped by hand.
template <typename Convert>
void per_token(benchmark::State& state, Convert convert)
{
    on_text(state, [&](const char* p, const char* end, float* v, benchmark::State&) {
        for (int k = 0; k < count; ++k) {
            while (p < end && bytes::is_space(static_cast<unsigned char>(*p)))
                ++p;
            p = convert(p, end, &v[k]);
        }
    });
}

void BM_FastFloatPerToken(benchmark::State& state)
{
    per_token(state, [](const char* p, const char* end, float* e) { return fast_float::from_chars(p, end, *e).ptr; });
}

// The reader's own conversion on the text in memory, a row a call, as its
// threads convert a slice: no reading, no white space skipped by hand.
void BM_ConvertTokens(benchmark::State& state)
{
    on_text(state, [](const char* p, const char* end, float* v, benchmark::State& s) {
        for (int k = 0; k < count; k += row) {
            const numbers::Run done = numbers::convert_tokens(simd::chosen().convert_blocks, p, end, end, &v[k], row);
            if (done.count != row)
                s.SkipWithError("a token not taken");
            p = done.end;
        }
    });
}

void BM_StrtofPerToken(benchmark::State& state)
{
    per_token(state, [](const char* p, const char*, float* e) {
        char* after;
        *e = std::strtof(p, &after);
        return static_cast<const char*>(after);
    });
}

void BM_Reader(benchmark::State& state)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    const Text& t = text(shape);
    std::vector<float> v(count);
    for (auto _ : state) {
        lseek(t.fd, 0, SEEK_SET);
        std::FILE* in = fdopen(dup(t.fd), "r");
        {
            rows::Reader reader(in);
            for (int k = 0; k < count; k += row)
                reader.read_floats(&v[k], row);
        }
        std::fclose(in);
        benchmark::DoNotOptimize(v.data());
    }
    done(state, shape);
}

void BM_FscanfPerElement(benchmark::State& state) { texts::fscanf_per_element(state, count, row); }

std::vector<float> values()
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    std::vector<float> v(count);
    for (float& e : v)
        e = value(random);
    return v;
}

void BM_Printer(benchmark::State& state)
{
    const std::vector<float> v = values();
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        print::Printer printer(out);
        for (int k = 0; k < count; ++k) {
            printer.value(v[k]);
            if (k % row == row - 1)
                printer.newline();
        }
    }
    std::fclose(out);
    state.SetItemsProcessed(state.iterations() * count);
}

// The rows' text by each implementation of the printer (0 the plain twin,
// then print::implementations in order), into a share's buffer as the row
// printer has it, without writing it anywhere.
void BM_PrinterImplementation(benchmark::State& state)
{
    const std::vector<float> v = values();
    const auto index = static_cast<std::size_t>(state.range(0));
    auto* const with = index == 0 ? common::print::values : common::print::implementations[index - 1]->values;
    if (index > 0 && !common::system::processor_runs(common::print::implementations[index - 1]->needs)) {
        state.SkipWithError("this processor does not run it");
        return;
    }
    state.SetLabel(index == 0 ? "plain" : common::print::implementations[index - 1]->name);
    constexpr int share = 16384 / row * row;
    std::vector<char> text(static_cast<std::size_t>(share) * (common::print::longest + 1) + share / row);
    for (auto _ : state)
        for (int k = 0; k < count; k += share) {
            char* q = text.data();
            for (int i = k; i < k + share && i < count; i += row) {
                q = with(q, v.data() + i, row);
                *q++ = '\n';
            }
            benchmark::DoNotOptimize(q);
        }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Printf(benchmark::State& state)
{
    const std::vector<float> v = values();
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        for (int k = 0; k < count; ++k) {
            std::fprintf(out, "%.3f ", static_cast<double>(v[k]));
            if (k % row == row - 1)
                std::fprintf(out, "\n");
        }
        std::fflush(out);
    }
    std::fclose(out);
    state.SetItemsProcessed(state.iterations() * count);
}

#define SHAPES DenseRange(Short6g, Full9g)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Read)->SHAPES;
BENCHMARK(BM_ReadCountTokens)->SHAPES;
BENCHMARK(BM_FastFloatPerToken)->SHAPES;
BENCHMARK(BM_ConvertTokens)->SHAPES;
BENCHMARK(BM_StrtofPerToken)->SHAPES;
BENCHMARK(BM_Reader)->SHAPES;
BENCHMARK(BM_FscanfPerElement)->SHAPES;
BENCHMARK(BM_Printer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrinterImplementation)->DenseRange(0, std::size(common::print::implementations))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Printf)->Unit(benchmark::kMillisecond);

} // namespace
