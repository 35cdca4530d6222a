// The peer that bench/compare.sh measures min_angle against: the same
// kernel behind the plainest driver, one scanf call per element.
#include <cstdio>
#include <cstdlib>

#include "sse_kernels.h"

int main()
{
    int n, m;
    if (std::scanf("%d %d", &n, &m) != 2 || n < 0 || m < 0)
        return 2;
    float** a = static_cast<float**>(std::malloc((n > 0 ? n : 1) * sizeof(float*)));
    for (int i = 0; i < n; ++i)
        a[i] = static_cast<float*>(std::calloc(m > 0 ? m : 1, sizeof(float)));
    float* x = static_cast<float*>(std::calloc(m > 0 ? m : 1, sizeof(float)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            (void)std::scanf("%f", &a[i][j]);
    for (int j = 0; j < m; ++j)
        (void)std::scanf("%f", &x[j]);
    std::printf("%d\n", MinUgao(n, m, a, x));
    return 0;
}
