#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon::whisper {
class ComputePool;
}

namespace quillon::whisper::testing {

// The largest normalised difference an optimised kernel may have from its scalar twin: float
// sums in another order, nothing more.
inline constexpr double kKernelTolerance = 1e-5;

// A pool of four threads shared by the kernel tests, so that every product really splits.
ComputePool& kernelPool();

// `count` values drawn uniformly from [-spread, spread), the same for the same seed.
std::vector<float> randomValues(std::size_t count, std::uint64_t seed, float spread = 1.0f);

} // namespace quillon::whisper::testing
