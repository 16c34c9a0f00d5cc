#pragma once

namespace quillon::whisper {

class ComputePool;
struct ModelConfig;

// The machine's own limits, against which whisper-bench states the engine's speed.

struct SgemmThroughput
{
    double allProducts = 0; // every product of the encoder, the attention's included
    double denseLayers = 0; // the convolutions, projections and feed-forward layers only
};

// GFLOP/s of multi-threaded cblas_sgemm over the matrix products of one encoder pass (the
// convolutions as products, the projections, the feed-forward layers and the attention's two
// products per head), each shape weighted by how often one pass runs it.
SgemmThroughput measureSgemmGflops(const ModelConfig& config, int threads);

// Bytes per second that the pool's threads read from memory together (best of a few passes
// over a buffer far larger than the caches).
double measureReadBandwidth(ComputePool& pool);

} // namespace quillon::whisper
