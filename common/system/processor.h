// What the processor a program runs on can do beyond the baseline it is
// built for, as the processor itself reports it (CPUID) and as the system
// keeps its registers (XGETBV): asked once, when the reader or the printer
// chooses an implementation, never assumed from the build.
#pragma once

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace common::system {

// What an implementation needs of the processor beyond the baseline: the
// baseline, SSE2 on every amd64 processor (or nothing at all, where the
// library is built for a processor without it); AVX2 with the bit
// instructions that come with it on every processor that has it (BMI1,
// BMI2, POPCNT, LZCNT), and the system saving the 256-bit registers: what
// the code between system/avx2_begin.h and system/avx2_end.h is compiled
// for.
enum class Needs { Baseline, Avx2 };

inline bool processor_runs(Needs needs)
{
    if (needs == Needs::Baseline)
        return true;
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return false;
    const unsigned leaf1 = c;
    if ((leaf1 & bit_OSXSAVE) == 0 || (leaf1 & bit_AVX) == 0 || (leaf1 & bit_POPCNT) == 0)
        return false;
    // The system saves and restores the 128- and 256-bit halves of the
    // vector registers (XCR0 bits 1 and 2), or they are not to be used.
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6)
        return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    const unsigned leaf7 = b;
    if ((leaf7 & bit_AVX2) == 0 || (leaf7 & bit_BMI) == 0 || (leaf7 & bit_BMI2) == 0)
        return false;
    if (__get_cpuid(0x80000001, &a, &b, &c, &d) == 0)
        return false;
    return (c & bit_LZCNT) != 0;
#else
    return false;
#endif
}

// Of `list`, each with a `name` and the `needs` it has, the baseline first:
// the widest this processor runs, or the one that EXACTSCAN_IMPLEMENTATION
// in the environment names ("sse2", "avx2"), so that tests and benchmarks
// measure each on a processor that has a wider one.  A name this
// processor cannot run, or none on the list, leaves the widest.
template <class Implementation, unsigned long N>
const Implementation& widest_or_named(const Implementation* const (&list)[N])
{
    const Implementation* choice = list[0];
    for (const Implementation* i : list)
        if (processor_runs(i->needs))
            choice = i;
    if (const char* named = std::getenv("EXACTSCAN_IMPLEMENTATION"); named != nullptr)
        for (const Implementation* i : list)
            if (std::strcmp(named, i->name) == 0 && processor_runs(i->needs))
                choice = i;
    return *choice;
}

// widest_or_named(list), chosen at the first call and kept in `slot`, a
// constant-initialized atomic, so that no guard of the C++ runtime is
// needed; threads that choose at once all choose the same.
template <class Implementation, unsigned long N>
const Implementation& chosen_once(std::atomic<const Implementation*>& slot, const Implementation* const (&list)[N])
{
    const Implementation* choice = slot.load(std::memory_order_relaxed);
    if (choice == nullptr) {
        choice = &widest_or_named(list);
        slot.store(choice, std::memory_order_relaxed);
    }
    return *choice;
}

} // namespace common::system
