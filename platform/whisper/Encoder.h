#pragma once

#include <vector>

namespace quillon::whisper {

class ComputePool;
class WhisperModel;
struct ModelConfig;

// The audio encoder: two convolutions with GELU (the second halves the time steps), the
// sinusoidal positions, the pre-LayerNorm self-attention blocks and the final LayerNorm.
namespace encoder {

// mel: [3000 × melBins] time-major; out: [1500 × width].
void encode(const WhisperModel& model, const std::vector<float>& mel, std::vector<float>& out,
            ComputePool& pool);

// Floating-point operations of one encoder pass, counting a multiply-add as two.
double flopCount(const ModelConfig& config);

} // namespace encoder
} // namespace quillon::whisper
