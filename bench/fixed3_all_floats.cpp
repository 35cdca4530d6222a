// The printer against the C library's "%.3f" of the value widened to double
// on every one of the 2^32 float bit patterns, spread over the machine's
// cores.  Too long for the test suite (about a minute on 15 cores); the
// tests take a stride through the same patterns.  Prints the first
// difference and exits 1, or the count checked and exits 0.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "print/fixed3.h"

int main()
{
    const unsigned threads = std::thread::hardware_concurrency() > 0 ? std::thread::hardware_concurrency() : 1;
    std::atomic<bool> differs{false};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            char expected[common::print::longest + 8], got[common::print::longest + 8];
            for (std::uint64_t b = t; b < (std::uint64_t(1) << 32) && !differs; b += threads) {
                const std::uint32_t bits = static_cast<std::uint32_t>(b);
                float v;
                std::memcpy(&v, &bits, sizeof v);
                std::snprintf(expected, sizeof expected, "%.3f", static_cast<double>(v));
                *common::print::put(got, v) = '\0';
                if (std::strcmp(expected, got) != 0 && !differs.exchange(true))
                    std::printf("bits %08x: printf \"%s\", printer \"%s\"\n", bits, expected, got);
            }
        });
    for (std::thread& t : pool)
        t.join();
    if (differs)
        return 1;
    std::printf("all 4294967296 bit patterns print as printf prints them\n");
    return 0;
}
