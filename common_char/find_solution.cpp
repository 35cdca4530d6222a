// The common-character kernel: a table of 256 counters in its own frame,
// one per byte value, filled from s and looked up for each byte of t.  It
// calls nothing (the build keeps the compiler from turning the clearing loop
// into a memset call) and writes nothing but its table.
#include "common_char_driver.h"

extern "C" int find_solution(const char* s, const char* t)
{
    int counts[256];

    // clean_loop
    for (int i = 0; i < 256; ++i)
        counts[i] = 0;

    // s_loop: bytes as unsigned values, so 128 to 255 have counters too.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != 0; ++p)
        ++counts[*p];

    // t_loop: stops at the first byte that s has.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p != 0; ++p)
        if (counts[*p] > 0)
            return 1; // done

    return 0; // t_loop_end
}
