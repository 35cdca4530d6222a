// The min-angle kernel.  Every row value approximates the cosine of the
// angle between a row and x as  Sdot * rsqrt(Srow * Svec),  with the three
// sums built four lanes at a time.  The lane assignment, the order of the
// additions and the reduction below fix the result down to the last bit, so
// they are written out exactly; the file is compiled without contraction.
#include "sse_kernels.h"

#include <xmmintrin.h>

#include "kernel/guard.h"
#include "kernel/lanes.h"

using namespace common;

extern "C" int MinUgao(int n, int m, const float* const* a, const float* x)
{
    kernel::require_sse();
    kernel::SaveArea area;
    kernel::save(area);

    float best = 0.0f;
    int result = 0;

    // next_row: rows from the top; `remaining` counts the rows not yet done.
    for (int remaining = n; remaining > 0;) {
        const float* r = *a++;
        const float* v = x;
        __m128 dot = _mm_setzero_ps();
        __m128 row_sq = _mm_setzero_ps();
        __m128 vec_sq = _mm_setzero_ps();
        int left = m;

        // next_four: element j goes to lane j mod 4.
        for (; left >= 4; left -= 4, r += 4, v += 4) {
            __m128 rv = _mm_loadu_ps(r);
            __m128 xv = _mm_loadu_ps(v);
            dot = _mm_add_ps(dot, _mm_mul_ps(rv, xv));
            row_sq = _mm_add_ps(row_sq, _mm_mul_ps(rv, rv));
            vec_sq = _mm_add_ps(vec_sq, _mm_mul_ps(xv, xv));
        }
        // next_one: the last m mod 4 elements all go to lane 0.
        for (; left > 0; --left, ++r, ++v) {
            __m128 rs = _mm_load_ss(r);
            __m128 xs = _mm_load_ss(v);
            dot = _mm_add_ss(dot, _mm_mul_ss(rs, xs));
            row_sq = _mm_add_ss(row_sq, _mm_mul_ss(rs, rs));
            vec_sq = _mm_add_ss(vec_sq, _mm_mul_ss(xs, xs));
        }

        // continue: one rsqrt of the product, not a product of two rsqrts,
        // so that P's overflow and underflow decide as they should.
        --remaining;
        __m128 p = _mm_mul_ss(kernel::sum_lanes(row_sq), kernel::sum_lanes(vec_sq));
        float value = _mm_cvtss_f32(_mm_mul_ss(kernel::sum_lanes(dot), _mm_rsqrt_ss(p)));

        // Ordered and strict: NaN never wins, and a tie keeps the upper row.
        if (best < value) { // swap
            best = value;
            result = remaining;
        }
    }

    // kraj
    return kernel::restore(area, result);
}
