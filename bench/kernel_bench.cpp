// Kernel throughput: elements per second for MinUgao over row tables of
// several shapes (m not a multiple of four exercises the scalar tail), and
// terms per second for Kosinus.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "MinUgao.h"
#include "kosinus.h"

namespace {

void BM_MinUgao(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    std::mt19937 random(1);
    std::uniform_real_distribution<float> element(-1.0f, 1.0f);
    std::vector<std::vector<float>> rows(n, std::vector<float>(m));
    std::vector<const float*> table;
    for (auto& row : rows) {
        for (float& e : row)
            e = element(random);
        table.push_back(row.data());
    }
    std::vector<float> x(m);
    for (float& e : x)
        e = element(random);

    for (auto _ : state)
        benchmark::DoNotOptimize(MinUgao(n, m, table.data(), x.data()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * m);
}

BENCHMARK(BM_MinUgao)->Args({1, 0})->Args({1000, 3})->Args({1000, 64})->Args({1000, 1023})->Args({100, 100000});

void BM_Kosinus(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    float out;
    for (auto _ : state) {
        Kosinus(n, &out, 2.0f);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

BENCHMARK(BM_Kosinus)->Arg(0)->Arg(7)->Arg(64)->Arg(1 << 20);

} // namespace
