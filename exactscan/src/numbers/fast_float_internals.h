// The one use of fast_float's internals, kept apart: Eisel and Lemire's
// method over digits and an exponent that the reader has already parsed,
// which fast_float's documented from_chars would parse again.  Written
// against fast_float 3.9.0 (Debian's libfast-float-dev in bookworm), whose
// compute_float, adjusted_mantissa and binary_format are not part of its
// documented interface; the configure step checks that the installed
// header still provides them as used here (cmake/fast_float.cmake).
#pragma once

#include <cstdint>

#include <fast_float/fast_float.h>

namespace exactscan::numbers::detail {

// The float nearest to digits × 10^exponent, negated when `negative`, in
// *out; false when the method alone cannot decide (too close to a halfway
// point), and *out is left as it was.
inline bool eisel_lemire(std::int64_t exponent, std::uint64_t digits, bool negative, float* out)
{
    using format = fast_float::binary_format<float>;
    const fast_float::adjusted_mantissa am = fast_float::compute_float<format>(exponent, digits);
    if (am.power2 < 0)
        return false;
    fast_float::to_float(negative, am, *out);
    return true;
}

} // namespace exactscan::numbers::detail
