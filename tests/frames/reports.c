/* Tells on standard error what it was handed: the counts, every element of
 * a (exactly, in hex), and whether b is all +0.0.  Then copies a into b
 * and spoils a, which must not show in the output. */
#include <stdio.h>
#include <string.h>

void frame(float** a, int n, int m, float** b)
{
    int zero = 1;
    fprintf(stderr, "n=%d m=%d a=", n, m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const float plus_zero = 0.0f;
            fprintf(stderr, "%a,", (double)a[i][j]);
            zero = zero && memcmp(&b[i][j], &plus_zero, sizeof plus_zero) == 0;
        }
    fprintf(stderr, " b=%s\n", zero ? "zero" : "not zero");
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            b[i][j] = a[i][j];
            a[i][j] = 999.0f;
        }
}
