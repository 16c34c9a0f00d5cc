/*
 * Supplies the kernel tests with one lazily built pool and repeatable inputs.
 */
#include "KernelTesting.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Sampler.h"

namespace quillon::whisper::testing {

ComputePool& kernelPool()
{
    static ComputePool instance(4);
    return instance;
}

std::vector<float> randomValues(std::size_t count, std::uint64_t seed, float spread)
{
    Random random(seed);
    std::vector<float> values(count);
    // With spread 2, a draw of 0.75 becomes (1.5 - 1) * 2 = 1.
    for (float& value : values)
        value = float((random.uniform() * 2 - 1) * spread);
    return values;
}

} // namespace quillon::whisper::testing
