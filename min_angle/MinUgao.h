#pragma once

// Position, counted from the last row, of the row of the n x m row table `a`
// at the smallest angle to the m-vector `x`; 0 when no row makes an acute
// angle with `x`.  Ends the process with status 1 on a processor without SSE.
extern "C" int MinUgao(int n, int m, const float* const* a, const float* x);
