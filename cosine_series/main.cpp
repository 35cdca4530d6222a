// cosine_series: reads x and a term count n from standard input and prints
// the n-term Taylor sum of cos x with three decimals.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "count.h"
#include "kosinus.h"
#include "output.h"

// Input that broke off is not input that ended: say why.
static void refuse_unread(const char* program, const char* expected)
{
    if (std::ferror(stdin))
        std::fprintf(stderr, "%s: cannot read standard input: %s\n", program, std::strerror(errno));
    else
        std::fprintf(stderr, "%s: %s\n", program, expected);
}

int main()
{
    const char* program = "cosine_series";
    float x;
    long n_read;
    float rezultat;
    if (std::scanf("%f", &x) != 1) {
        refuse_unread(program, "expected a real number x");
        return 2;
    }
    // "%ld" reads what "%d" reads, without narrowing it.
    if (std::scanf("%ld", &n_read) != 1) {
        refuse_unread(program, "expected a term count n after x");
        return 2;
    }
    const int n = checked_count(program, "n", n_read);
    if (n < 0) {
        std::fprintf(stderr, "%s: the term count must not be negative\n", program);
        return 2;
    }
    Kosinus(n, &rezultat, x);
    std::printf("%.3f\n", static_cast<double>(rezultat));
    return finish_output(program);
}
