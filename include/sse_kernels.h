/* The two SSE kernels of min_angle and cosine_series, in libsse_kernels.a.
 * Each queries the processor first and ends the process with exit status 1
 * when it lacks SSE; each leaves the caller's floating-point and vector
 * registers, control and status words as they were.  Every single-precision
 * operation is rounded on its own, in a fixed order, so the results are the
 * same bits on every run on one processor.
 *
 * MinUgao: the position, counted from the last row (the last row is 0), of
 * the row of the n x m row table a that lies at the smallest angle to the
 * m-vector x; 0 when no row makes an acute angle with x.  A negative count
 * counts as zero.
 *
 * Kosinus: writes to *out the sum of the first n terms of the Taylor series
 * of cos x, (-1)^k x^(2k) / (2k)! for k = 0 .. n-1, in single precision; a
 * negative n counts as no terms. */
#ifndef SSE_KERNELS_H
#define SSE_KERNELS_H

#ifdef __cplusplus
extern "C" {
#endif

int MinUgao(int n, int m, const float* const* a, const float* x);
void Kosinus(int n, float* out, float x);

#ifdef __cplusplus
}
#endif

#endif
