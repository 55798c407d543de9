#pragma once

#include <cmath>

namespace foundation {

// A non-finite number (an overflowing product, a NaN from a zero division) as 0, for values that are drawn or
// stored, where 0 is the safe stand-in.
inline double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace foundation
