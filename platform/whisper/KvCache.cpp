#include "platform/whisper/KvCache.h"

#include <algorithm>

namespace quillon::whisper {

HeadMajorStore::HeadMajorStore(TensorType type, int heads, int positions, int headDim)
    : type_(type)
    , heads_(heads)
    , positions_(positions)
    , headDim_(headDim)
{
    const std::size_t elements = std::size_t(heads) * positions * headDim;
    if (type == TensorType::F16)
        halves_.resize(elements);
    else
        floats_.resize(elements);
}

void HeadMajorStore::write(const float* rows, int stride, int first, int count)
{
    for (int p = 0; p < count; ++p) {
        const float* row = rows + std::size_t(p) * stride;
        for (int h = 0; h < heads_; ++h) {
            const std::size_t at = (std::size_t(h) * positions_ + first + p) * headDim_;
            if (type_ == TensorType::F16)
                kernels::narrowToHalf(row + h * headDim_, std::size_t(headDim_),
                                      halves_.data() + at);
            else
                std::copy_n(row + h * headDim_, headDim_, floats_.data() + at);
        }
    }
}

kernels::AttentionSource HeadMajorStore::source() const
{
    const void* data = type_ == TensorType::F16 ? static_cast<const void*>(halves_.data())
                                                : static_cast<const void*>(floats_.data());
    return {data, type_, std::size_t(positions_) * headDim_, std::size_t(headDim_)};
}

namespace {

KvCache::Layer makeLayer(const ModelConfig& config, TensorType crossType)
{
    const int heads = config.decoderHeads, headDim = config.width / config.decoderHeads;
    return {
        HeadMajorStore(TensorType::F32, heads, config.textPositions, headDim),
        HeadMajorStore(TensorType::F32, heads, config.textPositions, headDim),
        HeadMajorStore(crossType, heads, config.audioPositions, headDim),
        HeadMajorStore(crossType, heads, config.audioPositions, headDim),
    };
}

} // namespace

KvCache::KvCache(const ModelConfig& config, TensorType crossAttentionType)
    : capacity(config.textPositions)
{
    layers.reserve(std::size_t(config.decoderLayers));
    for (int i = 0; i < config.decoderLayers; ++i)
        layers.push_back(makeLayer(config, crossAttentionType));
}

} // namespace quillon::whisper
