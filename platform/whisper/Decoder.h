#pragma once

#include "platform/whisper/WeightMatrix.h"

#include <span>
#include <vector>

namespace quillon::whisper {

class ComputePool;
class WhisperModel;
struct KvCache;
struct ModelConfig;

// The text decoder: token and learned position embeddings, blocks of causal self-attention
// (over the key/value cache), cross-attention (over the encoder output) and feed-forward, each
// pre-LayerNorm, then the final LayerNorm and the output projection onto the vocabulary.
namespace decoder {

// The type the cross-attention keys and values are kept in for this model.
TensorType crossAttentionType(const WhisperModel& model);

// Fills the cross-attention keys and values of every layer from the encoder output, of as many
// positions as it holds.
void prepareCrossAttention(const WhisperModel& model, const std::vector<float>& encoded,
                           KvCache& cache, ComputePool& pool);

// Runs `count` tokens at the positions after the cache's length, appends their keys and
// values to the cache, and writes the logits of the last of them into `logits`.
// The caller keeps cache.length + count within the cache's capacity.
void forward(const WhisperModel& model, const int* tokens, int count, KvCache& cache,
             std::vector<float>& logits, ComputePool& pool);

// Where the decoder reads the output projection rounded (8-bit weights), rewrites the logits of
// `tokens` for the step `forward` last ran from its rows as the file stores them: a choice among
// a few tokens, such as the spoken language's, that the rounding would sway.
void useStoredLogits(const WhisperModel& model, const KvCache& cache, std::span<const int> tokens,
                     std::vector<float>& logits);

// Bytes of weights one decoded token reads (the layers and the output projection), in the
// model's stored types, or as if every matrix were stored in `matrixType`.
double weightBytesPerToken(const WhisperModel& model);
double weightBytesPerToken(const WhisperModel& model, TensorType matrixType);

// Bytes of cross-attention keys and values one decoded token reads, in the type the model keeps
// them in, or as if they were kept in `type`.
double crossAttentionBytesPerToken(const WhisperModel& model);
double crossAttentionBytesPerToken(const WhisperModel& model, TensorType type);

} // namespace decoder
} // namespace quillon::whisper
