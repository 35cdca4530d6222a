/* An example frame: copies the border of a (first and last row, first and
 * last column) into b and leaves the inside of b at 0.0. */
void frame(float** a, int n, int m, float** b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            if (i == 0 || i == n - 1 || j == 0 || j == m - 1)
                b[i][j] = a[i][j];
}
