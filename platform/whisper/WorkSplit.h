#pragma once
// How the kernels cut a product into pieces for the compute pool.

#include <algorithm>

namespace quillon::whisper::kernels {

// Below this many multiply-adds a piece of work is not worth handing to another thread.
inline constexpr double kMinimumWorkPerPart = 32768;

// Where the pieces of a pass change what a value sums in which order (the tiles of a dense
// product, the key spans of attention), they are cut for this many threads whatever the pool
// has: the same bits, and so the same tokens, on any machine. It is the pool's default size.
inline constexpr int kThreadsCutFor = 8;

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
