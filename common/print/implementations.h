// The implementations of the printer's "%.3f " of many values, and the one
// it uses: the widest that this processor runs, chosen once, at the first
// use, by what the processor reports (system/processor.h), or the one
// EXACTSCAN_IMPLEMENTATION names, as the reader chooses its own.
#pragma once

#include <atomic>
#include <cstddef>

#include "print/fixed3.h"
#include "print/fixed3_avx2.h"
#include "print/fixed3_sse2.h"
#include "system/processor.h"

namespace common::print {

struct Implementation {
    const char* name;
    system::Needs needs;
    // Writes each of v[0, count) as "%.3f " prints it at q, within
    // count * (longest + 1) bytes, as print::values does; returns the end.
    char* (*values)(char* q, const float* v, std::size_t count);
};

#if defined(__x86_64__)
inline constexpr Implementation sse2_implementation{"sse2", system::Needs::Baseline, sse2::values};
inline constexpr Implementation avx2_implementation{"avx2", system::Needs::Avx2, avx2::values};
// Every implementation the printer has, from the baseline to the widest.
inline constexpr const Implementation* implementations[] = {&sse2_implementation, &avx2_implementation};
#else
inline constexpr Implementation plain_implementation{"plain", system::Needs::Baseline, print::values};
inline constexpr const Implementation* implementations[] = {&plain_implementation};
#endif

inline std::atomic<const Implementation*> chosen_implementation{nullptr};

inline const Implementation& chosen() { return system::chosen_once(chosen_implementation, implementations); }

} // namespace common::print
