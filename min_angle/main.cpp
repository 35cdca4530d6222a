// min_angle: reads an n x m matrix and an m-vector from standard input and
// prints which row lies at the smallest angle to the vector, counted from
// the last row.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sse_kernels.h"
#include "count.h"
#include "output.h"
#include "row_table.h"
#include "scan.h"

int main()
{
    // Messages name the program as the C library's assert does.  Every way
    // out returns here, so that the reader gives a file on standard input
    // back just past what it consumed.
    const char* program = program_invocation_short_name;
    scan::Reader in(stdin);
    int n, m;
    if (!counts::read_count(program, in, "standard input", "the row count n", false, &n) ||
        !counts::read_count(program, in, "standard input", "the column count m", false, &m) ||
        !rows::fits_memory(program, "the matrix and the vector",
                           rows::size_sum(rows::table_bytes(n, m), rows::row_bytes(m))))
        return 2;

    // read_rows stores 0.0 where no conversion stores.
    float** a = rows::table(program, n, m, false);
    float* x = a != nullptr ? rows::floats(program, m, false) : nullptr;
    // One "%f" conversion per element, in the input's order: the rows of a,
    // then x as one row more.
    float** elements = x != nullptr ? rows::references(program, static_cast<std::size_t>(n) + 1) : nullptr;
    if (elements == nullptr)
        return 2;
    for (int i = 0; i < n; ++i)
        elements[i] = a[i];
    elements[n] = x;
    in.read_rows(elements, static_cast<std::size_t>(n) + 1, static_cast<std::size_t>(m), rows::comes_zeroed(m));
    // Input that ended is read as far as it goes; input that broke off is
    // not an answer.
    if (in.failed()) {
        std::fprintf(stderr, "%s: cannot read standard input: %s\n", program, std::strerror(in.error()));
        return 2;
    }

    in.give_back(); // the kernel may end the process
    std::printf("%d\n", MinUgao(n, m, a, x));
    return finish_output(program);
}
