// min_angle: reads an n x m matrix and an m-vector from standard input and
// prints which row lies at the smallest angle to the vector, counted from
// the last row.
#include <cstdio>
#include <cstring>

#include "exactscan.h"
#include "rows/table.h"
#include "run/counts.h"
#include "run/drivers.h"
#include "run/input.h"
#include "run/memory.h"
#include "run/output.h"
#include "run/refusal.h"
#include "sse_kernels.h"
#include "system/limits.h"

using namespace common;
using namespace common::run;

namespace {

// The rows of a and x as one table, x as its last row, as the input holds
// them.  Left to the process's exit, or freed when the run ends if it is
// asked to.
struct Elements {
    rows::Table table;
    bool free_memory;

    ~Elements()
    {
        if (free_memory)
            rows::release(table);
    }
};

// Every way out returns here, so that the reader gives a file on its input
// back just past what it consumed.
Refusal find_min_angle(std::FILE* in, std::FILE* out, const system::Allowance& may)
{
    const run::Input input(in);
    exactscan_reader* const reader = input.reader();
    if (reader == nullptr)
        return run::not_allocated(exactscan_reader_bytes());
    int n = 0, m = 0;
    if (Refusal r = run::read_shape(reader, "standard input", false, &n, &m))
        return r;
    // Everything the run must have: the rows, x, the reader's buffer and
    // what the allocator keeps for itself.  Threads take what is left.
    const unsigned long long need = run::run_bytes(rows::size_sum(rows::table_bytes(n, m), rows::row_bytes(m)));
    if (Refusal r = run::beyond(may.memory, "the matrix and the vector", need))
        return r;
    const long threads = system::threads_within(may.memory, need, exactscan_thread_bytes(), may.processors);

    // One "%f" conversion per element, in the input's order: the rows of a,
    // then x as one row more.  Where no conversion stores, 0.0.
    unsigned long long missing = 0;
    const Elements elements{
        rows::table(static_cast<std::size_t>(n) + 1, static_cast<std::size_t>(m), false, threads, &missing),
        may.free_memory};
    if (elements.table.rows == nullptr)
        return run::not_allocated(missing);
    const rows::Table& t = elements.table;
    const exactscan_options options = run::Input::on_threads(threads);
    const exactscan_many read = exactscan_read_rows(reader, t.rows, t.n, t.m, t.zeroed, &options);
    // Input that ended is read as far as it goes; input that broke off is
    // not an answer.
    if (read.error != 0)
        return refusal("cannot read standard input: %s", std::strerror(read.error));

    exactscan_give_back(reader); // the kernel may end the process
    std::fprintf(out, "%d\n", MinUgao(n, m, elements.table.rows, elements.table.rows[n]));
    return flushed(out);
}

} // namespace

// The run of min_angle (drivers.h).
int min_angle(std::FILE* in, std::FILE* out, std::FILE* err, const system::Allowance& may)
{
    return exit_status(err, find_min_angle(in, out, may));
}

int main() { return min_angle(stdin, stdout, stderr, system::this_process()); }
