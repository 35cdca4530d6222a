// The end-to-end floor for min_angle in bench/compare.sh: standard input
// read in 1 MiB pieces with read(2) and its tokens counted with SSE2, and
// nothing else; a pipe enlarged first, as the reader enlarges it.  Prints
// the count.
#include <unistd.h>

#include <cstdio>

#include "bytes/input.h"
#include "token_count.h"

int main()
{
    static char buffer[1 << 20];
    exactscan::bytes::Input::enlarge_pipe(0);
    floor_scan::TokenCounter count;
    ssize_t got;
    while ((got = read(0, buffer, sizeof buffer)) > 0)
        count.add(buffer, static_cast<std::size_t>(got));
    std::printf("%zu\n", count.tokens);
    return got < 0;
}
