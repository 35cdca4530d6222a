// Opens the region of a header compiled for AVX2 and the bit instructions
// that come with it, the features that processor_runs(Needs::Avx2) asks
// the processor for (system/processor.h), for GCC and clang alike; only
// functions defined in the region are, under names of their own, and
// system/avx2_end.h closes it.  No include guard: it is meant to be
// included once for each such region.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt,lzcnt")
#endif
