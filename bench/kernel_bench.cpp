// Kernel throughput beside the floor each kernel can reach.
//
// MinUgao in elements per second, beside a plain read of the same rows: in
// cache (a table of 16 KiB) and out of it (64 MiB).  Kosinus in nanoseconds
// per term, beside the bare coefficient chain, two dependent divisions by a
// converted 64-bit counter per term, which bounds the kernel as long as it
// divides; once the coefficient is +0 the kernel goes on without dividing.
// Kosinus with no terms is what a call costs: the CPUID query and the
// state save and restore.  Near 1, the largest count beside n = 100 for x
// a number of ulps away.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>
#include <xmmintrin.h>

#include "sse_kernels.h"

namespace {

struct Table {
    std::vector<std::vector<float>> rows;
    std::vector<const float*> table;
    std::vector<float> x;

    Table(int n, int m) : rows(n, std::vector<float>(m)), x(m)
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> element(-1.0f, 1.0f);
        for (auto& row : rows) {
            for (float& e : row)
                e = element(random);
            table.push_back(row.data());
        }
        for (float& e : x)
            e = element(random);
    }
};

void elements(benchmark::State& state, int n, int m)
{
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * m);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n) * m * 4);
}

void BM_MinUgao(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    const Table t(n, m);
    for (auto _ : state)
        benchmark::DoNotOptimize(MinUgao(n, m, t.table.data(), t.x.data()));
    elements(state, n, m);
}

// Every element loaded once, four lanes at a time, into independent
// accumulators: what reading the rows costs at the least.
void BM_ReadRows(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    const Table t(n, m);
    for (auto _ : state) {
        __m128 a0 = _mm_setzero_ps(), a1 = a0;
        for (const float* row : t.table) {
            int j = 0;
            for (; j + 8 <= m; j += 8) {
                a0 = _mm_or_ps(a0, _mm_loadu_ps(row + j));
                a1 = _mm_or_ps(a1, _mm_loadu_ps(row + j + 4));
            }
            for (; j < m; ++j)
                a0 = _mm_or_ps(a0, _mm_load_ss(row + j));
        }
        benchmark::DoNotOptimize(_mm_or_ps(a0, a1));
    }
    elements(state, n, m);
}

void shapes(benchmark::internal::Benchmark* b)
{
    b->Args({64, 64})->Args({1000, 3})->Args({1000, 1023})->Args({16384, 1024});
}

BENCHMARK(BM_MinUgao)->Apply(shapes);
BENCHMARK(BM_ReadRows)->Apply(shapes);

void per_term(benchmark::State& state, int64_t n)
{
    if (n == 0)
        return;
    state.counters["time_per_term"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void BM_Kosinus(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const float x = static_cast<float>(state.range(1)) / 4.0f;
    float out;
    for (auto _ : state) {
        Kosinus(n, &out, x);
        benchmark::DoNotOptimize(out);
    }
    per_term(state, n);
}

void BM_CoefficientChain(benchmark::State& state)
{
    const int64_t n = state.range(0);
    for (auto _ : state) {
        float c = 1.0f;
        int64_t d = 0;
        for (int64_t k = 0; k < n; ++k) {
            c = c / static_cast<float>(++d);
            c = c / static_cast<float>(++d);
            benchmark::DoNotOptimize(c);
        }
    }
    per_term(state, n);
}

// The largest count for x a number of ulps above 1 (below 1, with a
// negative number), beside n = 100 at the same x: just around 1 the powers
// creep through their binades, and the blocks between the counted runs are
// what the largest count still costs.
void BM_KosinusNearOne(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const long ulps = state.range(1);
    std::uint32_t bits = 0x3F800000u + static_cast<std::uint32_t>(ulps);
    float x;
    __builtin_memcpy(&x, &bits, sizeof x);
    float out;
    for (auto _ : state) {
        Kosinus(n, &out, x);
        benchmark::DoNotOptimize(out);
    }
}

void near_one(benchmark::internal::Benchmark* b)
{
    for (const long ulps : {1L, -1L, 8L, -8L, 16L, -16L, 32L, -32L, 46L, 64L, -64L, 128L, -128L, 256L, -256L, 512L,
                            -512L, 4096L, -4096L, 65536L, -65536L})
        for (const long n : {100L, 2147483647L})
            b->Args({n, ulps});
}

BENCHMARK(BM_KosinusNearOne)->Apply(near_one)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kosinus)->Args({0, 8})->Args({64, 8})->Args({4096, 8})->Args({1 << 20, 8})->Args({1 << 20, 400})->Args({1 << 20, 1 << 30});
BENCHMARK(BM_Kosinus)->Args({200000000, 8})->Args({200000000, 1 << 30})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoefficientChain)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_CoefficientChain)->Arg(200000000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
