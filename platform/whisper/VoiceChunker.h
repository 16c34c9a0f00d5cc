#pragma once

#include <cstddef>
#include <vector>

namespace quillon::whisper {

struct VoiceChunkerParameters
{
    int sampleRate = 16000;
    double maxChunkSeconds = 30.0;
    double frameSeconds = 0.02;
    // Where to look for a cut: the quietest stretch in the last part of each chunk.
    double searchSeconds = 10.0;
    // Smoothing of the frame energies, so that a cut falls in a pause, not between two
    // syllables.
    double pauseSeconds = 0.2;
    // A chunk whose every frame stays below this level (RMS of full scale) is silence and is
    // not decoded.
    float silenceLevel = 1e-4f;
};

// A stretch of the input, in samples [begin, end).
struct VoiceChunk
{
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Cuts long audio at its quietest pauses into chunks of at most maxChunkSeconds, leaving out
// chunks of silence. Audio no longer than one chunk stays whole.
std::vector<VoiceChunk> voiceChunks(const float* samples, std::size_t count,
                                    const VoiceChunkerParameters& parameters = {});

} // namespace quillon::whisper
