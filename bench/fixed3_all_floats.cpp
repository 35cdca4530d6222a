// The printer against the C library's "%.3f" of the value widened to double
// on every one of the 2^32 float bit patterns, spread over the machine's
// cores: the plain printer and each implementation this processor runs,
// a block of 64 consecutive patterns at a time, so that every value goes
// through each implementation's vector steps among its neighbours.  Too
// long for the test suite (about a minute on 15 cores); the tests take a
// stride through the same patterns.  Prints the first difference and exits
// 1, or the count checked and exits 0.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "print/fixed3.h"
#include "print/implementations.h"

using namespace common;

int main()
{
    std::vector<const print::Implementation*> with;
    for (const print::Implementation* i : print::implementations)
        if (system::processor_runs(i->needs))
            with.push_back(i);
    const unsigned threads = std::thread::hardware_concurrency() > 0 ? std::thread::hardware_concurrency() : 1;
    constexpr unsigned block = 64;
    std::atomic<bool> differs{false};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            float v[block];
            char one[print::longest + 8];
            std::string expected;
            std::vector<char> got(block * (print::longest + 1));
            for (std::uint64_t first = std::uint64_t(t) * block; first < (std::uint64_t(1) << 32) && !differs;
                 first += std::uint64_t(threads) * block) {
                expected.clear();
                for (unsigned k = 0; k < block; ++k) {
                    const std::uint32_t bits = static_cast<std::uint32_t>(first + k);
                    std::memcpy(&v[k], &bits, sizeof v[k]);
                    std::snprintf(one, sizeof one, "%.3f ", static_cast<double>(v[k]));
                    expected += one;
                }
                const auto check = [&](const char* name, char* (*values)(char*, const float*, std::size_t)) {
                    const std::string text(got.data(), values(got.data(), v, block));
                    if (text == expected || differs.exchange(true))
                        return;
                    std::size_t at = 0;
                    while (expected[at] == text[at])
                        ++at;
                    std::printf("bits %08llx to %08llx, %s: printf \"%s\", printer \"%s\" (from byte %zu)\n",
                                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + block - 1),
                                name, expected.c_str(), text.c_str(), at);
                };
                check("plain", print::values);
                for (const print::Implementation* i : with)
                    check(i->name, i->values);
            }
        });
    for (std::thread& t : pool)
        t.join();
    if (differs)
        return 1;
    std::printf("all 4294967296 bit patterns print as printf prints them, by the plain printer");
    for (const print::Implementation* i : with)
        std::printf(" and %s", i->name);
    std::printf("\n");
    return 0;
}
