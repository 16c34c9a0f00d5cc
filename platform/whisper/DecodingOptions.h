#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon::whisper {

// How much of a 30-s window the encoder runs over. The model was trained on whole windows, and a
// transcription always encodes one. A language detection may encode only the positions of the
// audio it was given (rounded up to whole seconds, silence after it): the encoder's cost falls
// with them, its attention's with their square, so a few seconds of speech take a fraction of a
// window's time, and the decoder's first step reads the same speech.
enum class AudioContext { wholeWindow, heardAudio };

// How to decode, with the values this application uses as defaults.
struct DecodingOptions
{
    std::optional<std::string> language; // absent: detect it per chunk
    float temperature = 0.0f;
    float temperatureIncrement = 0.2f;
    int temperatureFallbackCount = 5;
    int sampleLength = 224;
    int topK = 5;
    bool timestamps = true;
    // Tokens after <|startofprev|>; absent means no prompt. Only ordinary text tokens are used.
    std::optional<std::vector<int>> promptTokens;
    std::optional<float> compressionRatioThreshold = 2.4f;
    std::optional<float> logProbThreshold = -1.0f;
    // A segment that would start this close to the end of a window that does not end its
    // chunk is left to the next window.
    float windowClipTime = 1.0f;
    bool voiceActivityChunking = true;
    std::uint64_t seed = 0;
    // Checked before every decoder step; when set, the decode stops with an error.
    const std::atomic<bool>* cancel = nullptr;
};

// One span of a result, with times in seconds from the first sample of the input.
struct TranscriptionSegment
{
    float start = 0;
    float end = 0;
    std::string text;
    float averageLogProb = 0; // of the window attempt the segment came from
    std::vector<int> tokens;
    float temperature = 0;
    float compressionRatio = 0;
};

// The result of one voice-activity chunk.
struct TranscriptionResult
{
    std::string text;
    std::string language;
    std::vector<TranscriptionSegment> segments;
};

struct LanguageDetection
{
    std::string language;
    std::vector<std::pair<std::string, float>> logProbs; // every language of the model
};

// Where the time of the last decode went; per stream, so concurrent decodes do not mix.
struct DecodingTimings
{
    double melSeconds = 0;
    double encoderSeconds = 0;
    double decoderSeconds = 0;
    int decodedTokens = 0;
    int windows = 0;
    int fallbacks = 0;
    int reusedEncodings = 0; // windows whose encoding an earlier call on the same audio made
    // Encoder positions of the windows encoded afresh (1500 a whole window).
    long long encodedPositions = 0;
};

} // namespace quillon::whisper
