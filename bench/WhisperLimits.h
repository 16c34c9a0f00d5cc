#pragma once

#include <vector>

namespace quillon::whisper {

class ComputePool;
struct ModelConfig;

// The machine's own limits, against which whisper-bench states the engine's speed.

struct SgemmThroughput
{
    double allProducts = 0; // every product of the encoder, the attention's included
    double denseLayers = 0; // the convolutions, projections and feed-forward layers only
};

// GFLOP/s of sgemm (oneDNN's, the engine's own) on the pool's threads over the matrix products
// of one encoder pass (the convolutions as products, the projections, the feed-forward layers
// and the attention's two products per head), each shape weighted by how often one pass runs it:
// per shape the best of several runs, with oneDNN's own threads or with the pool's.
SgemmThroughput measureSgemmGflops(const ModelConfig& config, ComputePool& pool);

// Bytes per second that the pool's threads read from memory together, over a buffer far larger
// than the caches. It keeps its buffer, so that a bench can measure it again right beside each
// round of the work it compares with it: on a shared machine the bandwidth drifts from one
// second to the next.
class ReadBandwidth
{
public:
    explicit ReadBandwidth(ComputePool& pool);

    // One pass over the buffer.
    double measure();
    // The best of a few passes.
    double best();

private:
    ComputePool& m_pool;
    std::vector<float> m_buffer;
    std::vector<double> m_sums;
};

} // namespace quillon::whisper
