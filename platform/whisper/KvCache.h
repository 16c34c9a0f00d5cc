#pragma once

#include "platform/whisper/ModelConfig.h"

#include <vector>

namespace quillon::whisper {

// The decoder's memory for one window: per layer, the keys and values of every text position
// decoded so far, and the keys and values of the encoder output that cross-attention reads
// (computed once per window).
struct KvCache
{
    struct Layer
    {
        std::vector<float> selfKeys;    // [textPositions × width]
        std::vector<float> selfValues;  // [textPositions × width]
        std::vector<float> crossKeys;   // [audioPositions × width]
        std::vector<float> crossValues; // [audioPositions × width]
    };

    explicit KvCache(const ModelConfig& config);

    std::vector<Layer> layers;
    int capacity = 0; // text positions
    int length = 0;   // positions held; rewinding is setting it lower
};

} // namespace quillon::whisper
