// The floor of a pixel coordinate, as line drawing takes it many times per line.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/FastPaths.h"

namespace pz {

// std::floor (the plain version), worked out without the library's care for
// rounding modes and the sign of zero: the same value for every double, though
// -0.0 may come back as 0.0. Whole values of 2^52 and beyond (and infinities
// and NaN) are their own floor; below that, truncation towards zero is exact
// and is one too high for a negative value that is not whole.
// Lines of about 430 pixels draw 5-15% faster with it (10% fewer instructions).
inline double FloorOf(double x) {
  if constexpr (IsPlain(FastPath::pixelFloor)) return std::floor(x);
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  double t = double(std::int64_t(x));
  return t > x ? t - 1 : t;
}

}  // namespace pz
