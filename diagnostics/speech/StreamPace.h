#pragma once
// How fast the streaming commands push their audio: the number after the file, as a multiple of
// real time. A pause between pieces of 0.1 s / pace never ends at a pace of 0 or NaN, so only a
// positive finite number counts; anything else streams in real time.

#include "diagnostics/support/Arguments.h"

#include <cmath>

namespace quillon::diagnostics {

inline double streamPace(const Arguments& arguments)
{
    const double pace = arguments.numericArgument(2).value_or(1.0);
    return std::isfinite(pace) && pace > 0 ? pace : 1.0;
}

} // namespace quillon::diagnostics
