// min_angle: reads an n x m matrix and an m-vector from standard input and
// prints which row lies at the smallest angle to the vector, counted from
// the last row.
#include <cstdio>

#include "MinUgao.h"
#include "row_table.h"

int main()
{
    const char* program = "min_angle";
    int n, m;
    if (std::scanf("%d %d", &n, &m) != 2 || n < 0 || m < 0) {
        std::fprintf(stderr, "%s: expected two non-negative counts n and m\n", program);
        return 2;
    }
    rows::require_memory(program, "the matrix and the vector",
                         rows::size_sum(rows::table_bytes(n, m), rows::row_bytes(m)));

    float** a = rows::table(program, n, m);
    float* x = rows::floats(program, m);

    rows::FloatReader elements(stdin);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            elements.read(&a[i][j]);
    for (int j = 0; j < m; ++j)
        elements.read(&x[j]);

    std::printf("%d\n", MinUgao(n, m, a, x));
    return 0;
}
