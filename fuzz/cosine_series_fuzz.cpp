// cosine_series on arbitrary standard input: refused with status 2 and
// nothing printed exactly when fscanf finds no x, no n, or an n that is
// negative or past int;
// otherwise one line, the kernel's sum of the x and n that fscanf reads,
// as printf prints it; and the same for -x (up to the sign of a NaN).
#include <climits>
#include <cmath>

#include "run/drivers.h"
#include "hooks.h"
#include "oracle.h"
#include "sse_kernels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* in = hooks::open_bytes(data, size);
    float x;
    long n = 0; // as "%d" reads it before narrowing
    const bool usable = std::fscanf(in, "%f", &x) == 1 && std::fscanf(in, "%ld", &n) == 1 && n >= 0 && n <= INT_MAX;
    std::fclose(in);
    if (usable && n > 10000000)
        return 0; // the sum of many terms is the slow test's, not the fuzzer's
    const hooks::Run r = hooks::run(
        [](std::FILE* in, std::FILE* out, std::FILE* err) { return cosine_series(in, out, err, hooks::allowance()); },
        "cosine_series", data, size);
    if (!usable) {
        oracle::require_refusal(r, 2, "cosine_series");
        return 0;
    }
    float sum, mirrored;
    Kosinus(int(n), &sum, x);
    Kosinus(int(n), &mirrored, -x);
    oracle::require_answer(r, oracle::fixed3(sum, "\n"));
    // Even in x, but for the sign of a NaN sum, which x * x carries through
    // from a NaN x.
    const bool both_nan = std::isnan(x) && std::isnan(sum) && std::isnan(mirrored);
    hooks::check(both_nan || oracle::fixed3(mirrored, "\n") == r.out, "the sum is even in x", r);
    return 0;
}
