/* The frame that the README's link command names: doubles every element. */
#include "matrix_frame.h"

void frame(float **a, int n, int m, float **b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i][j] = 2 * a[i][j];
}
