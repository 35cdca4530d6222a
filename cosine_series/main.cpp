// cosine_series: reads x and a term count n from standard input and prints
// the n-term Taylor sum of cos x with three decimals.
#include <cstdio>

#include "exactscan.h"
#include "run/counts.h"
#include "run/drivers.h"
#include "run/input.h"
#include "run/memory.h"
#include "run/output.h"
#include "run/refusal.h"
#include "sse_kernels.h"

using namespace common;
using namespace common::run;

namespace {

Refusal sum_series(std::FILE* in, std::FILE* out)
{
    float x;
    float rezultat;
    int n = 0;
    // The reader converts as scanf's "%f" and "%d" do, and says where.
    const run::Input input(in);
    exactscan_reader* const reader = input.reader();
    if (reader == nullptr)
        return run::not_allocated(exactscan_reader_bytes());
    if (exactscan_read_float(reader, &x) != EXACTSCAN_STORED)
        return run::missing(reader, "standard input", "a real number x");
    if (Refusal r = run::read_count(reader, "standard input", "the term count n", false, &n))
        return r;
    exactscan_give_back(reader); // the kernel may end the process
    Kosinus(n, &rezultat, x);
    std::fprintf(out, "%.3f\n", static_cast<double>(rezultat));
    return flushed(out);
}

} // namespace

// The run of cosine_series (drivers.h); it allocates only the reader's
// buffer, and starts no thread.
int cosine_series(std::FILE* in, std::FILE* out, std::FILE* err, const system::Allowance&)
{
    return exit_status(err, sum_series(in, out));
}

// The run uses none of the process's limits, which are not looked up.
int main() { return cosine_series(stdin, stdout, stderr, system::Allowance{}); }
