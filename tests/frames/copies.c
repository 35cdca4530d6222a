/* Copies a into b, so that what was read is what is printed: the frame of
 * the tests and of the benchmarks. */
void frame(float** a, int n, int m, float** b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i][j] = a[i][j];
}
