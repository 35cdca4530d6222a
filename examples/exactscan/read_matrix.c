/* Sums a matrix, "n m" and then n*m numbers, read with libexactscan exactly as
 * scanf("%f") reads it: from the file named first, from standard input (a
 * pipe, say) and from a buffer. */
#include <exactscan.h>
#include <stdio.h>
#include <stdlib.h>

static double sum(exactscan_reader *in)
{
    long n = 0, m = 0, k;
    double s = 0;
    exactscan_read_long(in, &n);
    exactscan_read_long(in, &m);
    float *a = n > 0 && m > 0 ? calloc((size_t)(n * m), sizeof *a) : NULL; /* what is not read stays 0 */
    if (a != NULL)
        exactscan_read_array(in, a, (size_t)(n * m), 1, NULL); /* on threads where that pays */
    for (k = 0; a != NULL && k < n * m; ++k)
        s += a[k];
    free(a);
    exactscan_close(in);
    return s;
}

int main(int argc, char **argv)
{
    const char text[] = "2 2\n1.5 -2\n0x1p-2 1e1\n", *p = text, *end = text + sizeof text - 1;
    FILE *file = fopen(argc > 1 ? argv[1] : "in2", "r");
    exactscan_result r;
    float v;
    double s = 0;
    printf("file: %g\n", file != NULL ? sum(exactscan_open_file(file, NULL)) : 0.0);
    printf("pipe: %g\n", sum(exactscan_open_fd(0, NULL)));
    for (int k = 0; (r = exactscan_float(p, end, 1, &v)).status == EXACTSCAN_STORED; ++k, p = r.end)
        s += k >= 2 ? v : 0; /* the buffer: the counts, then the elements */
    printf("buffer: %g\n", s);
    return 0;
}
