#pragma once

// Writes to *out the sum of the first n terms of the Taylor series of cos x,
// (-1)^k x^(2k) / (2k)! for k = 0 .. n-1, in single precision; a negative n
// counts as no terms.  Ends the process with status 1 on a processor
// without SSE, before *out is written.
extern "C" void Kosinus(int n, float* out, float x);
