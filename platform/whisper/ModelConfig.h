#pragma once

#include "core/Result.h"

#include <QByteArrayView>

namespace quillon::whisper {

// The shape of a Whisper model, from the keys of its config.json.
struct ModelConfig
{
    int melBins = 80;              // num_mel_bins
    int width = 384;               // d_model
    int encoderLayers = 4;         // encoder_layers
    int encoderHeads = 6;          // encoder_attention_heads
    int encoderFeedForward = 1536; // encoder_ffn_dim
    int decoderLayers = 4;         // decoder_layers
    int decoderHeads = 6;          // decoder_attention_heads
    int decoderFeedForward = 1536; // decoder_ffn_dim
    int vocabularySize = 51865;    // vocab_size
    int audioPositions = 1500;     // max_source_positions
    int textPositions = 448;       // max_target_positions

    // Reads and checks config.json: every size positive and within the limits this engine
    // accepts, widths divisible by the head counts, 80 or 128 mel bins.
    static Result<ModelConfig> parse(QByteArrayView json);
};

} // namespace quillon::whisper
