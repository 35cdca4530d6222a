/* Copies a into b, as the copies frame does, and leaves the processor
 * rounding upward, as a frame of the caller's may: what is printed must
 * not follow it. */
#include <fenv.h>

void frame(float** a, int n, int m, float** b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i][j] = a[i][j];
    fesetround(FE_UPWARD);
}
