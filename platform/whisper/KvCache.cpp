/*
 * Keeps the decoder's attention keys and values in page mappings, four stores per layer. Rows
 * arrive as floats in position order; write() converts them to the store's element type and
 * scatters them by head, and source() describes the same layout to the attention kernels through
 * pointers and strides. Both must agree on that layout. Releasing a window empties the stores but
 * keeps them for the next one.
 */
#include "platform/whisper/KvCache.h"

#include "platform/whisper/QuantisedKernels.h"

#include <algorithm>

namespace quillon::whisper {

HeadMajorStore::HeadMajorStore(TensorType type, int heads, int positions, int headDim)
    : m_type(type)
    , m_heads(heads)
    , m_positions(positions)
    , m_headDim(headDim)
    , m_values(std::size_t(heads) * positions * headDim * elementBytes(type))
{
    // Only Q8 has scales; for other types m_scales stays empty and source() does not set its scale
    // fields.
    if (type == TensorType::Q8)
        m_scales = PageMapping(std::size_t(heads) * positions * groups() * sizeof(std::uint16_t));
}

// The caller keeps first + count within m_positions; beyond it, a row would land in the next
// head's block.
void HeadMajorStore::write(const float* rows, int stride, int first, int count)
{
    for (int p = 0; p < count; ++p) {
        const float* row = rows + std::size_t(p) * stride;
        for (int h = 0; h < m_heads; ++h) {
            // Row number across all heads: with 448 positions of 64 values, head 2 at position 5
            // is row 2 · 448 + 5 = 901, starting at element 57664.
            const std::size_t position = std::size_t(h) * m_positions + first + p;
            const std::size_t at = position * m_headDim;
            // Offsets count elements, not bytes, so each branch casts the mapping to its element
            // type before adding them.
            if (m_type == TensorType::Q8)
                kernels::quantiseRow(
                    row + h * m_headDim, m_headDim, static_cast<std::int8_t*>(m_values.data()) + at,
                    static_cast<std::uint16_t*>(m_scales.data()) + position * groups());
            else if (m_type == TensorType::F16)
                kernels::narrowToHalf(row + h * m_headDim, std::size_t(m_headDim),
                                      static_cast<std::uint16_t*>(m_values.data()) + at);
            else
                std::copy_n(row + h * m_headDim, m_headDim,
                            static_cast<float*>(m_values.data()) + at);
        }
    }
}

kernels::AttentionSource HeadMajorStore::source() const
{
    // The source points into this store's mappings and owns nothing, so it must not outlive the
    // store. Strides are in elements.
    kernels::AttentionSource source{m_values.data(), m_type, std::size_t(m_positions) * m_headDim,
                                    std::size_t(m_headDim)};
    if (m_type == TensorType::Q8) {
        source.scales = static_cast<const std::uint16_t*>(m_scales.data());
        source.scaleHeadStride = std::size_t(m_positions) * groups();
        source.scaleRowStride = std::size_t(groups());
    }
    return source;
}

void HeadMajorStore::release()
{
    m_values.release();
    m_scales.release();
}

namespace {

KvCache::Layer makeLayer(const ModelConfig& config, TensorType crossType)
{
    const int heads = config.decoderHeads, headDim = config.width / config.decoderHeads;
    // The order must follow Layer's members: self keys, self values, cross keys, cross values.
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

void KvCache::releaseWindow()
{
    for (Layer& layer : layers)
        for (HeadMajorStore* store :
             {&layer.selfKeys, &layer.selfValues, &layer.crossKeys, &layer.crossValues})
            store->release();
    // The stored rows are gone, so no position may count as held. Capacity, audioLength and the
    // step buffers stay as they are.
    length = 0;
}

} // namespace quillon::whisper
