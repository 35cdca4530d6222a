// The texts that the in-process benchmarks read: `count` numbers in one of
// three shapes ("%.6g" of values in [-1000, 1000], short integers, "%.9g"),
// `row` a line, in memory and in a memory file of their own (so that no
// disk is timed), each made once, before any clock runs.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace texts {

enum Shape { Short6g, ShortIntegers, Full9g };
inline const char* const shape_names[] = {"%.6g", "short integers", "%.9g"};

struct Text {
    std::string bytes;
    int fd;
};

inline const Text& text(Shape shape, long count, long row)
{
    static Text made[3];
    static bool done[3];
    if (!done[shape]) {
        std::mt19937 random(3 + shape);
        std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
        std::uniform_int_distribution<int> integer(-1000, 1000);
        std::string& s = made[shape].bytes;
        char one[32];
        for (long k = 0; k < count; ++k) {
            const char* end = k % row == row - 1 ? "\n" : " ";
            if (shape == ShortIntegers)
                std::snprintf(one, sizeof one, "%d%s", integer(random), end);
            else
                std::snprintf(one, sizeof one, shape == Short6g ? "%.6g%s" : "%.9g%s",
                              static_cast<double>(value(random)), end);
            s += one;
        }
        made[shape].fd = memfd_create("bench_text", 0);
        if (made[shape].fd < 0 || write(made[shape].fd, s.data(), s.size()) != static_cast<ssize_t>(s.size()))
            std::abort();
        done[shape] = true;
    }
    return made[shape];
}

// What a benchmark of `count` numbers of a shape says it processed.
inline void processed(benchmark::State& state, Shape shape, long count, long row)
{
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text(shape, count, row).bytes.size()));
    state.SetLabel(shape_names[shape]);
}

// One fscanf("%f") per element from the file of the shape state.range(0):
// the peer that every reader here is measured against.
inline void fscanf_per_element(benchmark::State& state, long count, long row)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    const Text& t = text(shape, count, row);
    std::vector<float> v(static_cast<std::size_t>(count));
    for (auto _ : state) {
        lseek(t.fd, 0, SEEK_SET);
        std::FILE* in = fdopen(dup(t.fd), "r");
        for (float& e : v)
            (void)std::fscanf(in, "%f", &e);
        std::fclose(in);
        benchmark::DoNotOptimize(v.data());
    }
    processed(state, shape, count, row);
}

} // namespace texts
