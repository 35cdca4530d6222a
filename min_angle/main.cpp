// min_angle: reads an n x m matrix and an m-vector from standard input and
// prints which row lies at the smallest angle to the vector, counted from
// the last row.
#include <cstdio>
#include <cstring>

#include "MinUgao.h"
#include "count.h"
#include "output.h"
#include "row_table.h"
#include "scan.h"

int main()
{
    const char* program = "min_angle";
    scan::Reader in(stdin, program);
    long n_read, m_read;
    const bool counted = in.read_long(&n_read) && in.read_long(&m_read);
    const int n = counted ? checked_count(program, "n", n_read) : -1;
    const int m = counted ? checked_count(program, "m", m_read) : -1;
    if (n < 0 || m < 0) {
        if (in.failed())
            std::fprintf(stderr, "%s: cannot read standard input: %s\n", program, std::strerror(in.error()));
        else
            std::fprintf(stderr, "%s: expected two non-negative counts n and m\n", program);
        return 2;
    }
    rows::require_memory(program, "the matrix and the vector",
                         rows::size_sum(rows::table_bytes(n, m), rows::row_bytes(m)));

    float** a = rows::table(program, n, m);
    float* x = rows::floats(program, m);

    // One "%f" conversion per element, a row at a time.
    for (int i = 0; i < n; ++i)
        in.read_floats(a[i], static_cast<std::size_t>(m));
    in.read_floats(x, static_cast<std::size_t>(m));
    // Input that ended is read as far as it goes; input that broke off is
    // not an answer.
    if (in.failed()) {
        std::fprintf(stderr, "%s: cannot read standard input: %s\n", program, std::strerror(in.error()));
        return 2;
    }

    std::printf("%d\n", MinUgao(n, m, a, x));
    return finish_output(program);
}
