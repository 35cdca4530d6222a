// cosine_series: reads x and a term count n from standard input and prints
// the n-term Taylor sum of cos x with three decimals.
#include <cstdio>

#include "kosinus.h"
#include "output.h"

int main()
{
    float x;
    int n;
    float rezultat;
    if (std::scanf("%f", &x) != 1) {
        std::fprintf(stderr, "cosine_series: expected a real number x\n");
        return 2;
    }
    if (std::scanf("%d", &n) != 1) {
        std::fprintf(stderr, "cosine_series: expected a term count n after x\n");
        return 2;
    }
    if (n < 0) {
        std::fprintf(stderr, "cosine_series: the term count must not be negative\n");
        return 2;
    }
    Kosinus(n, &rezultat, x);
    std::printf("%.3f\n", static_cast<double>(rezultat));
    return finish_output("cosine_series");
}
