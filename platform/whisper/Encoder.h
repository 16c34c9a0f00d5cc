#pragma once

#include <vector>

namespace quillon::whisper {

class ComputePool;
class WhisperModel;
struct ModelConfig;

// The audio encoder: two convolutions with GELU (the second halves the time steps), the
// sinusoidal positions, the pre-LayerNorm self-attention blocks and the final LayerNorm.
namespace encoder {

// mel: [3000 × melBins] time-major; out: [positions × width], from the first 2 × positions mel
// frames (positions at most the model's 1500: the whole window).
void encode(const WhisperModel& model, const std::vector<float>& mel, int positions,
            std::vector<float>& out, ComputePool& pool);

// Floating-point operations of one encoder pass, counting a multiply-add as two.
double flopCount(const ModelConfig& config);

} // namespace encoder
} // namespace quillon::whisper
