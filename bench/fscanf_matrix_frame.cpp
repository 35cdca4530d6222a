// The peer that bench/compare.sh measures matrix_frame against: the
// plainest driver, one fscanf call per element of in2 and one
// printf("%.3f ") per element printed, around the same copying frame.
#include <cstdio>
#include <cstdlib>

extern "C" void frame(float** a, int n, int m, float** b);

int main()
{
    std::FILE* in = std::fopen("in2", "r");
    int n, m;
    if (in == nullptr || std::fscanf(in, "%d%d", &n, &m) != 2 || n < 0 || m < 0)
        return 2;
    float** a = static_cast<float**>(std::malloc((n > 0 ? n : 1) * sizeof(float*)));
    float** b = static_cast<float**>(std::malloc((n > 0 ? n : 1) * sizeof(float*)));
    for (int i = 0; i < n; ++i) {
        a[i] = static_cast<float*>(std::calloc(m > 0 ? m : 1, sizeof(float)));
        b[i] = static_cast<float*>(std::calloc(m > 0 ? m : 1, sizeof(float)));
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            (void)std::fscanf(in, "%f", &a[i][j]);
    frame(a, n, m, b);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j)
            std::printf("%.3f ", static_cast<double>(b[i][j]));
        std::printf("\n");
    }
    return 0;
}
