/*
 * Turns one encoded window into tokens, or into a language with its probabilities, by driving the
 * decoder over the cache in the decoding state. The forced prefix runs through the decoder first;
 * sampling then extends it token by token, and an attempt judged poor is thrown away and repeated
 * at a higher temperature. Attempts share the prefix part of the cache and its logits, so each
 * must rewind the cache length and work on its own copy of the logits. Language detection uses the
 * same cache from position zero, so it and a decode must not run on one state at the same time.
 */
#include "platform/whisper/WindowDecoder.h"

#include "platform/whisper/Decoder.h"
#include "platform/whisper/DecodingState.h"
#include "platform/whisper/EngineError.h"
#include "platform/whisper/Sampler.h"
#include "platform/whisper/WhisperModel.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace quillon::whisper::window {

namespace {

constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();

bool cancelled(const DecodingOptions& options)
{
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

Error cancelledError()
{
    return engineError(ErrorKind::Cancelled, "decoding was cancelled");
}

// A model whose weights hold NaN or infinity gives such logits: nothing can be read from them.
bool allFinite(const std::vector<float>& logits)
{
    return std::all_of(logits.begin(), logits.end(), [](float v) { return std::isfinite(v); });
}

Error nonFiniteError()
{
    return engineError(
        ErrorKind::Malformed,
        "the model gave logits that are not finite numbers (are its weights damaged?)");
}

// An unset threshold switches its test off, and a value equal to the threshold passes. With limits
// of 2.4 and -1.0, a ratio of 5 fails as repetitive text, and an average of -1.2 fails as unsure.
bool needsFallback(const WindowAttempt& attempt, const DecodingOptions& options)
{
    if (options.compressionRatioThreshold &&
        attempt.compressionRatio > *options.compressionRatioThreshold)
        return true;
    return options.logProbThreshold && attempt.averageLogProb < *options.logProbThreshold;
}

Result<WindowAttempt> sampleAttempt(const WhisperModel& model, DecodingState& state,
                                    int prefixLength, const std::vector<float>& prefixLogits,
                                    float temperature, const DecodingOptions& options,
                                    Random& random, ComputePool& pool)
{
    const SpecialTokens& special = model.specialTokens();
    // The prefix and the sampled tokens share the cache. With a capacity of 448 and a sample
    // length of 224, a prefix of 4 leaves the limit at 224, while a prefix of 230 lowers it to
    // 218.
    const int limit = std::min(options.sampleLength, state.cache.capacity - prefixLength);
    WindowAttempt attempt;
    attempt.temperature = temperature;
    // Cuts the cache back to the prefix, so the tokens of an earlier attempt are no longer seen.
    state.cache.length = prefixLength;
    // A copy, because the rules and the decoder both write into the logits and the next attempt
    // needs the originals.
    std::vector<float> logits = prefixLogits;
    int sampledCount = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < limit; ++step) {
        if (cancelled(options))
            return cancelledError();
        sampler::applyRules(logits, attempt.tokens, special, options.timestamps);
        const int token = sampler::choose(logits, temperature, options.topK, random);
        // Read after the rules have been applied, so the score is relative to the tokens that were
        // still allowed. The closing token is scored and counted too: three tokens and an end of
        // text summing to -2.0 average -0.5.
        attempt.sumLogProb += sampler::logProbability(logits, token);
        ++sampledCount;
        if (token == special.endOfText)
            break;
        attempt.tokens.push_back(token);
        // The last permitted token is not fed back, since its logits would never be sampled.
        if (step + 1 < limit) {
            decoder::forward(model, &token, 1, state.cache, logits, pool);
            if (!allFinite(logits))
                return nonFiniteError();
        }
    }
    state.timings.decoderSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.timings.decodedTokens += sampledCount;
    attempt.averageLogProb = sampledCount ? attempt.sumLogProb / float(sampledCount) : 0.0f;
    attempt.compressionRatio = compressionRatio(model.tokenizer().decode(attempt.tokens));
    return attempt;
}

} // namespace

std::vector<int> prefix(const WhisperModel& model, const DecodingOptions& options,
                        int languageToken)
{
    const SpecialTokens& special = model.specialTokens();
    std::vector<int> tokens;
    if (options.promptTokens) {
        std::vector<int> prompt;
        // Keeps ordinary text tokens only; ids from the end-of-text token upwards are dropped so
        // that a prompt cannot slip control tokens into the prefix.
        for (int token : *options.promptTokens)
            if (token >= 0 && token < special.endOfText)
                prompt.push_back(token);
        // Leave room for the sampled tokens: at most half the context goes to the prompt.
        const int room =
            std::max(0, std::min(model.config().textPositions / 2 - 1,
                                 model.config().textPositions - options.sampleLength - 4));
        // With 448 positions and a sample length of 224, room is min(223, 220) = 220, so a prompt
        // of 300 loses its oldest 80 tokens. When room is 0 the whole prompt goes.
        if (int(prompt.size()) > room)
            prompt.erase(prompt.begin(), prompt.end() - room);
        tokens.push_back(special.startOfPrevious);
        tokens.insert(tokens.end(), prompt.begin(), prompt.end());
    }
    tokens.push_back(special.startOfTranscript);
    // A negative language token means none is forced.
    if (languageToken >= 0)
        tokens.push_back(languageToken);
    tokens.push_back(special.transcribe);
    if (!options.timestamps)
        tokens.push_back(special.noTimestamps);
    return tokens;
}

Result<WindowAttempt> decode(const WhisperModel& model, DecodingState& state,
                             const std::vector<int>& prefix, const DecodingOptions& options,
                             std::uint64_t seed, ComputePool& pool)
{
    if (cancelled(options))
        return cancelledError();
    const auto start = std::chrono::steady_clock::now();
    state.cache.length = 0;
    std::vector<float> prefixLogits;
    decoder::forward(model, prefix.data(), int(prefix.size()), state.cache, prefixLogits, pool);
    if (!allFinite(prefixLogits))
        return nonFiniteError();
    state.timings.decoderSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (int attemptIndex = 0;; ++attemptIndex) {
        // Starting at 0 with an increment of 0.2, the attempts use 0, 0.2, 0.4 and so on; a
        // fallback count of 5 allows six in all.
        const float temperature =
            options.temperature + options.temperatureIncrement * float(attemptIndex);
        // Each attempt gets its own generator, so the same seed repeats the same draws however
        // many numbers earlier attempts used.
        Random random(seed + std::uint64_t(attemptIndex));
        auto attempt = sampleAttempt(model, state, int(prefix.size()), prefixLogits, temperature,
                                     options, random, pool);
        // The failure test must come first, because needsFallback reads the attempt's value. An
        // error ends the loop at once instead of causing a retry.
        if (!attempt || attemptIndex >= options.temperatureFallbackCount ||
            !needsFallback(*attempt, options))
            return attempt;
        ++state.timings.fallbacks;
    }
}

LanguageDetection detectLanguage(const WhisperModel& model, DecodingState& state, ComputePool& pool)
{
    const SpecialTokens& special = model.specialTokens();
    state.cache.length = 0;
    decoder::forward(model, &special.startOfTranscript, 1, state.cache, state.logits, pool);
    std::vector<int> languageTokens;
    for (const auto& language : special.languages)
        languageTokens.push_back(language.token);
    decoder::useStoredLogits(model, state.cache, languageTokens, state.logits);
    float highest = kNegativeInfinity;
    for (const auto& language : special.languages)
        highest = std::max(highest, state.logits[language.token]);
    // Subtracting the highest logit before exp keeps the largest term at 1, so large logits cannot
    // overflow. Logits 100 and 99 sum to about 1.368, logSum is about 100.313, and the
    // log-probabilities are about -0.313 and -1.313.
    double sum = 0;
    for (const auto& language : special.languages)
        sum += std::exp(double(state.logits[language.token]) - highest);
    const float logSum = highest + float(std::log(sum));

    LanguageDetection detection;
    float best = kNegativeInfinity;
    for (const auto& language : special.languages) {
        const float logProb = state.logits[language.token] - logSum;
        detection.logProbs.emplace_back(language.code, logProb);
        // The strict comparison gives a tie to the language listed first.
        if (logProb > best) {
            best = logProb;
            detection.language = language.code;
        }
    }
    return detection;
}

float compressionRatio(const std::string& text)
{
    if (text.empty())
        return 0.0f;
    const QByteArray bytes = QByteArray::fromStdString(text);
    // qCompress puts a four-byte length before the zlib stream.
    const QByteArray compressed = qCompress(bytes);
    // Text of 300 bytes that qCompress turns into 64 has a 60-byte stream and a ratio of 5. The
    // lower bound of 1 keeps the divisor positive.
    return float(bytes.size()) / float(std::max<qsizetype>(1, compressed.size() - 4));
}

} // namespace quillon::whisper::window
