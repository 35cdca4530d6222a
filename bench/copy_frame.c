/* The frame of the matrix_frame benchmarks: b becomes a copy of a. */
void frame(float** a, int n, int m, float** b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i][j] = a[i][j];
}
