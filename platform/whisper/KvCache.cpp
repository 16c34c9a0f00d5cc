#include "platform/whisper/KvCache.h"

namespace quillon::whisper {

KvCache::KvCache(const ModelConfig& config)
    : layers(config.decoderLayers)
    , capacity(config.textPositions)
{
    const std::size_t text = std::size_t(config.textPositions) * config.width;
    const std::size_t audio = std::size_t(config.audioPositions) * config.width;
    for (Layer& layer : layers) {
        layer.selfKeys.resize(text);
        layer.selfValues.resize(text);
        layer.crossKeys.resize(audio);
        layer.crossValues.resize(audio);
    }
}

} // namespace quillon::whisper
