// A frame written in C++, declared by the installed header alone (no
// extern "C" of its own): it doubles a into b.
#include <matrix_frame.h>

void frame(float** a, int n, int m, float** b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i][j] = 2 * a[i][j];
}
