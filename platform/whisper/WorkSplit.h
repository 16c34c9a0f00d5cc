#pragma once
// How the kernels cut a product into pieces for the compute pool.

#include <algorithm>

namespace quillon::whisper::kernels {

// Below this many multiply-adds a piece of work is not worth handing to another thread.
inline constexpr double kMinimumWorkPerPart = 32768;

inline int partsFor(double work, int available)
{
    return int(std::clamp(work / kMinimumWorkPerPart, 1.0, double(std::max(1, available))));
}

// Splits [0, total) into `parts` nearly equal ranges, each a multiple of `granule` long
// except the last.
struct Split
{
    int total;
    int parts;
    int granule;

    int begin(int index) const
    {
        const int units = (total + granule - 1) / granule;
        return std::min(total, int((long(units) * index / parts)) * granule);
    }
    int end(int index) const { return begin(index + 1); }
};

} // namespace quillon::whisper::kernels
