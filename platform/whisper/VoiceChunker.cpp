/*
 * Splits audio by measuring the loudness of short frames and then walking over them, choosing one
 * cut at a time. While more than a full chunk remains, the cut goes to the quietest spot near the
 * chunk's far end; what is left at the end becomes the last chunk. The chunks come out in order
 * without overlapping, and gaps between them are stretches judged silent.
 */
#include "platform/whisper/VoiceChunker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon::whisper {

namespace {

// RMS level of each frame. The frame count is rounded up, so a short last frame is kept and
// averaged over its own samples; no frame is empty, which rules out a division by zero.
std::vector<float> frameLevels(const float* samples, std::size_t count, std::size_t frame)
{
    std::vector<float> levels((count + frame - 1) / frame);
    for (std::size_t f = 0; f < levels.size(); ++f) {
        const std::size_t begin = f * frame, end = std::min(count, begin + frame);
        double energy = 0;
        for (std::size_t i = begin; i < end; ++i)
            energy += double(samples[i]) * samples[i];
        levels[f] = static_cast<float>(std::sqrt(energy / double(end - begin)));
    }
    return levels;
}

// chunk.begin lies on a frame boundary, but chunk.end may not, so the end is rounded up to include
// a short last frame.
bool isSilent(const std::vector<float>& levels, std::size_t frame, const VoiceChunk& chunk,
              float silenceLevel)
{
    const std::size_t first = chunk.begin / frame, last = (chunk.end + frame - 1) / frame;
    return std::all_of(levels.begin() + first, levels.begin() + last,
                       [&](float level) { return level < silenceLevel; });
}

} // namespace

std::vector<VoiceChunk> voiceChunks(const float* samples, std::size_t count,
                                    const VoiceChunkerParameters& parameters)
{
    // The defaults give frames of 320 samples, chunks of up to 1500 frames, a search over the last
    // 500 and pauses of 10. The lower limits of 1 prevent division by zero and keep the walk
    // moving.
    const auto frame =
        std::max<std::size_t>(1, std::size_t(parameters.frameSeconds * parameters.sampleRate));
    const auto maxFrames = std::max<std::size_t>(
        1, std::size_t(parameters.maxChunkSeconds * parameters.sampleRate) / frame);
    const auto searchFrames = std::clamp<std::size_t>(
        std::size_t(parameters.searchSeconds * parameters.sampleRate) / frame, 1, maxFrames);
    const auto pauseFrames = std::max<std::size_t>(
        1, std::size_t(parameters.pauseSeconds * parameters.sampleRate) / frame);
    const std::vector<float> levels = frameLevels(samples, count, frame);

    std::vector<VoiceChunk> chunks;
    std::size_t at = 0; // in frames
    while (at < levels.size()) {
        std::size_t cut = levels.size();
        if (levels.size() - at > maxFrames) {
            // The quietest pause, averaged over pauseFrames, among the candidate cut points.
            double best = std::numeric_limits<double>::max();
            // From frame 0 the defaults try cuts 1001 to 1500. The lowest candidate is at + 1 at
            // the least, so every cut moves forward.
            for (std::size_t c = at + maxFrames - searchFrames + 1; c <= at + maxFrames; ++c) {
                // Centres the average on the cut: for c = 1200 and 10 pause frames it covers 1195
                // to 1204.
                const std::size_t from = c >= pauseFrames / 2 ? c - pauseFrames / 2 : 0;
                const std::size_t to = std::min(levels.size(), from + pauseFrames);
                double sum = 0;
                for (std::size_t f = from; f < to; ++f)
                    sum += levels[f];
                const double level = sum / double(to - from);
                // A strict comparison, so the earliest of equally quiet cuts wins.
                if (level < best) {
                    best = level;
                    cut = c;
                }
            }
        }
        // The last frame may be short, so its end is limited to count.
        const VoiceChunk chunk{at * frame, std::min(count, cut * frame)};
        if (!isSilent(levels, frame, chunk, parameters.silenceLevel))
            chunks.push_back(chunk);
        at = cut;
    }
    return chunks;
}

} // namespace quillon::whisper
