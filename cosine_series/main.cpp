// cosine_series: reads x and a term count n from standard input and prints
// the n-term Taylor sum of cos x with three decimals.
#include <cerrno>
#include <cstdio>

#include "count.h"
#include "sse_kernels.h"
#include "output.h"
#include "scan.h"

int main()
{
    // Messages name the program as the C library's assert does.
    const char* program = program_invocation_short_name;
    float x;
    float rezultat;
    // The reader converts as scanf's "%f" and "%d" do, and says where.
    scan::Reader in(stdin);
    int n;
    if (!in.read_float(&x)) {
        counts::refuse_missing(program, in, "standard input", "a real number x");
        return 2;
    }
    if (!counts::read_count(program, in, "standard input", "the term count n", false, &n))
        return 2;
    in.give_back(); // the kernel may end the process
    Kosinus(n, &rezultat, x);
    std::printf("%.3f\n", static_cast<double>(rezultat));
    return finish_output(program);
}
