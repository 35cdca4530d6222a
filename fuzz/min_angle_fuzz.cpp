// min_angle on arbitrary standard input: refused with status 2 and nothing
// printed exactly when fscanf finds no two non-negative counts within int or
// the matrix exceeds memory; otherwise the answer of the same kernel on the
// matrix and vector that fscanf reads.
#include <climits>

#include "run/drivers.h"
#include "hooks.h"
#include "oracle.h"
#include "sse_kernels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const hooks::Run r = hooks::run(
        [](std::FILE* in, std::FILE* out, std::FILE* err) { return min_angle(in, out, err, hooks::allowance()); },
        "min_angle", data, size);
    std::FILE* in = hooks::open_bytes(data, size);
    long n, m; // as "%d" reads them before narrowing
    const bool counts = std::fscanf(in, "%ld %ld", &n, &m) == 2 && n >= 0 && m >= 0 && n <= INT_MAX && m <= INT_MAX;
    const oracle::Fit fit = counts ? oracle::fit(1, n + 1, m) : oracle::Fit{}; // x is one row more
    if (!counts || fit.beyond || (!fit.within && oracle::refused_for_memory(r))) {
        oracle::require_refusal(r, 2, "min_angle");
    } else {
        const std::vector<float> matrix = oracle::elements(in, std::size_t(n) * m + m);
        std::vector<const float*> table;
        for (int i = 0; i < n; ++i)
            table.push_back(matrix.data() + std::size_t(i) * m);
        const int expected = MinUgao(int(n), int(m), table.data(), matrix.data() + std::size_t(n) * m);
        oracle::require_answer(r, std::to_string(expected) + "\n");
        hooks::check(expected >= 0 && (expected < n || expected == 0), "a row's position", r);
    }
    std::fclose(in);
    return 0;
}
