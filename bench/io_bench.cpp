// Reading and printing a million elements: the drivers' reader beside one
// fscanf call per element on the same text, and their printer beside one
// printf("%.3f ") per element into the same sink.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fixed3.h"
#include "scan.h"

namespace {

constexpr int count = 1000000;

// The shape of typical data: "%.6f" of values in [-1000, 1000].
const std::string& text()
{
    static const std::string t = [] {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
        std::string s;
        char one[32];
        for (int k = 0; k < count; ++k) {
            std::snprintf(one, sizeof one, k % 1000 == 999 ? "%.6f\n" : "%.6f ", static_cast<double>(value(random)));
            s += one;
        }
        return s;
    }();
    return t;
}

std::vector<float> values()
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    std::vector<float> v(count);
    for (float& e : v)
        e = value(random);
    return v;
}

void elements(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Reader(benchmark::State& state)
{
    std::vector<float> v(count);
    const std::string& t = text(); // made before the clock runs
    for (auto _ : state) {
        std::FILE* in = fmemopen(const_cast<char*>(t.data()), t.size(), "r");
        scan::Reader reader(in);
        for (float& e : v)
            reader.read_float(&e);
        std::fclose(in);
        benchmark::DoNotOptimize(v.data());
    }
    elements(state);
}

void BM_Fscanf(benchmark::State& state)
{
    std::vector<float> v(count);
    const std::string& t = text(); // made before the clock runs
    for (auto _ : state) {
        std::FILE* in = fmemopen(const_cast<char*>(t.data()), t.size(), "r");
        for (float& e : v)
            (void)std::fscanf(in, "%f", &e);
        std::fclose(in);
        benchmark::DoNotOptimize(v.data());
    }
    elements(state);
}

void BM_Printer(benchmark::State& state)
{
    const std::vector<float> v = values();
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        fixed3::Printer printer(out);
        for (int k = 0; k < count; ++k) {
            printer.value(v[k]);
            if (k % 1000 == 999)
                printer.newline();
        }
    }
    std::fclose(out);
    elements(state);
}

void BM_Printf(benchmark::State& state)
{
    const std::vector<float> v = values();
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        for (int k = 0; k < count; ++k) {
            std::fprintf(out, "%.3f ", static_cast<double>(v[k]));
            if (k % 1000 == 999)
                std::fprintf(out, "\n");
        }
        std::fflush(out);
    }
    std::fclose(out);
    elements(state);
}

BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fscanf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Printer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Printf)->Unit(benchmark::kMillisecond);

} // namespace
