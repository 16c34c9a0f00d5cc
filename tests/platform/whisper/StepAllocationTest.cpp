// A decoding step allocates nothing once the window's first steps have run: every allocation
// of this test program is counted while a step runs, on the calling thread and the workers.
// The replaced allocation functions are this program's alone (its own executable), and come as
// a complete set, so that every new meets its own delete.
#include "TestModels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Decoder.h"
#include "platform/whisper/DecodingState.h"
#include "platform/whisper/SyntheticModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace quillon::whisper {
namespace {

// Steps before counting: the buffers grow to a window's widest step on the first ones.
constexpr int kWarmSteps = 3;
constexpr int kCountedSteps = 20;

TEST(DecoderStep, AllocatesNothingAfterTheFirstSteps)
{
    ComputePool pool(4);
    const auto audio = syntheticAudio(2, 11);
    for (const DecoderWeights form : {DecoderWeights::asStored, DecoderWeights::q8}) {
        for (const TensorType storage : {TensorType::F32, TensorType::F16}) {
            SCOPED_TRACE(::testing::Message()
                         << "storage " << int(storage) << " q8 " << (form == DecoderWeights::q8));
            auto model = WhisperModel::load(testing::syntheticModelFolder("tiny-80", storage),
                                            {form, &pool});
            ASSERT_TRUE(model.ok());
            DecodingState state(**model);
            state.prepareWindow(**model, audio.data(), audio.size(), pool);
            const SpecialTokens& special = (*model)->specialTokens();
            const int prefix[] = {special.startOfTranscript, special.transcribe};
            decoder::forward(**model, prefix, 2, state.cache, state.logits, pool);
            const int token = 300;
            for (int step = 0; step < kWarmSteps; ++step)
                decoder::forward(**model, &token, 1, state.cache, state.logits, pool);
            allocations = 0;
            counting = true;
            for (int step = 0; step < kCountedSteps; ++step)
                decoder::forward(**model, &token, 1, state.cache, state.logits, pool);
            counting = false;
            EXPECT_EQ(allocations.load(), 0);
        }
    }
}

} // namespace
} // namespace quillon::whisper
