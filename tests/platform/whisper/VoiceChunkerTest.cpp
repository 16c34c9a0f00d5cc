/*
 * Checks how audio is divided into sample ranges for decoding, using synthetic speech with regular
 * pauses at 16,000 samples a second. A range runs from begin up to but not including end; ranges
 * meet without gaps unless silence between them is dropped.
 */
#include "platform/whisper/VoiceChunker.h"
#include "platform/whisper/SyntheticModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillon::whisper {
namespace {

TEST(VoiceChunker, ShortAudioStaysWhole)
{
    const auto audio = syntheticAudio(12, 1);
    const auto chunks = voiceChunks(audio.data(), audio.size());
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].begin, 0u);
    EXPECT_EQ(chunks[0].end, audio.size());
}

TEST(VoiceChunker, LongAudioIsCutInPausesIntoChunksOfAtMostThirtySeconds)
{
    const auto audio = syntheticAudio(95, 2);
    const auto chunks = voiceChunks(audio.data(), audio.size());
    // 95 s in pieces of at most 30 s needs four or more.
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks.front().begin, 0u);
    EXPECT_EQ(chunks.back().end, audio.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // 480,000 samples are 30 s.
        EXPECT_LE(chunks[i].end - chunks[i].begin, 480000u);
        if (i == 0)
            continue;
        EXPECT_EQ(chunks[i].begin, chunks[i - 1].end);
        // The synthetic voice pauses for 0.5 s after every 1.2 s burst: cuts fall in pauses.
        const double cut = double(chunks[i].begin) / 16000;
        // A cycle is 1.2 + 0.5 = 1.7 s. A cut at 28.5 s lies 1.3 s into its cycle, inside the
        // pause.
        const double inCycle = std::fmod(cut, 1.7);
        EXPECT_GE(inCycle, 1.2 - 0.02) << "cut at " << cut;
    }
}

TEST(VoiceChunker, SilentChunksAreLeftOut)
{
    auto audio = syntheticAudio(40, 3);
    // 35 s of silence goes in at 20 s, longer than a whole chunk can be.
    std::vector<float> silence(16000 * 35, 0.0f);
    audio.insert(audio.begin() + 16000 * 20, silence.begin(), silence.end());
    const auto chunks = voiceChunks(audio.data(), audio.size());
    for (const auto& chunk : chunks) {
        double energy = 0;
        for (std::size_t i = chunk.begin; i < chunk.end; ++i)
            energy += double(audio[i]) * audio[i];
        EXPECT_GT(energy, 0.0);
    }
    std::size_t covered = 0;
    for (const auto& chunk : chunks)
        covered += chunk.end - chunk.begin;
    EXPECT_LT(covered, audio.size());
    EXPECT_TRUE(voiceChunks(silence.data(), silence.size()).empty());
}

} // namespace
} // namespace quillon::whisper
