#pragma once
// Sums of counts and durations read from files, which may hold any number: a count stops at the
// largest (or smallest) 64-bit integer instead of wrapping, and a duration stays finite.

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillon {

inline void addSaturating(std::int64_t& total, std::int64_t amount)
{
    if (__builtin_add_overflow(total, amount, &total))
        total = amount > 0 ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
}

inline void addFinite(double& total, double amount)
{
    const double sum = total + amount;
    if (std::isfinite(sum))
        total = sum;
    else if (sum > 0)
        total = std::numeric_limits<double>::max();
    else if (sum < 0)
        total = std::numeric_limits<double>::lowest();
}

} // namespace quillon
