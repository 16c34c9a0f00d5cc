#pragma once

namespace quillon::whisper {

class ComputePool;

// The form the decoder's matrices take in memory.
enum class DecoderWeights {
    asStored, // as the file stores them
    // 8-bit, mapped from the file beside the weights or else quantised at load; a decoding step
    // reads half the bytes of f16. The encoder keeps the stored type: its products are bound by
    // arithmetic, not by memory.
    q8,
};

struct LoadOptions
{
    DecoderWeights decoderWeights = DecoderWeights::asStored;
    ComputePool* pool = nullptr; // for the quantisation; the shared pool when absent
};

} // namespace quillon::whisper
