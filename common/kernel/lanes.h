// The one way the SSE kernels fold a four-lane vector into a single value.
#pragma once

#include <xmmintrin.h>

namespace common::kernel {

// (lane 0 + lane 2) + (lane 1 + lane 3): the two inner sums first, each
// rounded on its own.  The result is in lane 0.
inline __m128 sum_lanes(__m128 v)
{
    __m128 inner = _mm_add_ps(v, _mm_movehl_ps(v, v)); // lane 0: 0+2, lane 1: 1+3
    return _mm_add_ss(inner, _mm_shuffle_ps(inner, inner, _MM_SHUFFLE(1, 1, 1, 1)));
}

} // namespace common::kernel
