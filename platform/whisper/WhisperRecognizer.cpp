/*
 * Runs language detection and transcription on a shared model that another thread may unload at
 * any moment. A call copies the model pointer, takes the kept decoding state out of its slot or
 * builds a new one, works without holding the mutex, and then returns the state if the same model
 * is still current. The last detection is remembered apart from that state, keyed by its samples
 * and context, so a transcription that reuses the state does not lose it. The mutex covers only
 * these hand-overs; the counters are atomics outside it.
 */
#include "platform/whisper/WhisperRecognizer.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/DecodingState.h"
#include "platform/whisper/EngineError.h"
#include "platform/whisper/Transcriber.h"
#include "platform/whisper/WhisperModel.h"

#include <algorithm>

namespace quillon::whisper {

Result<std::shared_ptr<WhisperRecognizer>> WhisperRecognizer::create(const std::string& folder,
                                                                     const LoadOptions& options)
{
    auto model = WhisperModel::load(folder, options);
    if (!model)
        return model.error();
    return std::make_shared<WhisperRecognizer>(*model);
}

WhisperRecognizer::WhisperRecognizer(std::shared_ptr<const WhisperModel> model, ComputePool* pool)
    : m_model(std::move(model))
    , m_pool(pool ? *pool : ComputePool::shared())
{
}

WhisperRecognizer::~WhisperRecognizer() = default;

void WhisperRecognizer::unload()
{
    // Declared before the lock so that they are destroyed after it. If these are the last
    // references, the model and the state are freed with the mutex already released, and no other
    // call waits for that.
    std::shared_ptr<const WhisperModel> released;
    std::unique_ptr<DecodingState> state;
    std::lock_guard lock(m_mutex);
    released.swap(m_model);
    state.swap(m_keptState);
    m_keptDetection.reset();
}

std::unique_ptr<DecodingState>
WhisperRecognizer::takeState(const std::shared_ptr<const WhisperModel>& model) const
{
    {
        std::lock_guard lock(m_mutex);
        // Moving the state out empties the slot, so a second call running at the same time builds
        // its own state instead of sharing this one. Building happens after the lock is released.
        if (m_keptState && m_model == model)
            return std::move(m_keptState);
    }
    return std::make_unique<DecodingState>(*model);
}

void WhisperRecognizer::keepState(const std::shared_ptr<const WhisperModel>& model,
                                  std::unique_ptr<DecodingState> state) const
{
    // Adds only this call's work, which is why callers zero the timings before they use a state: 3
    // windows with 1 reused encoding add 2. The work counts even when the state is then dropped.
    m_encodedWindows += std::uint64_t(state->timings.windows - state->timings.reusedEncodings);
    m_encodedPositions += std::uint64_t(state->timings.encodedPositions);
    std::lock_guard lock(m_mutex);
    // After an unload, or a state of a model no longer loaded, nothing is kept.
    if (m_model == model)
        m_keptState = std::move(state);
}

std::optional<LanguageDetection>
WhisperRecognizer::keptDetection(const std::shared_ptr<const WhisperModel>& model,
                                 std::span<const float> window, AudioContext context) const
{
    std::lock_guard lock(m_mutex);
    // The four-iterator form of std::equal compares lengths too, so a window that is merely the
    // start of the kept one is a miss.
    if (!m_keptDetection || m_model != model || m_keptDetection->context != context ||
        !std::equal(window.begin(), window.end(), m_keptDetection->window.begin(),
                    m_keptDetection->window.end()))
        return std::nullopt;
    return m_keptDetection->detection;
}

void WhisperRecognizer::keepDetection(const std::shared_ptr<const WhisperModel>& model,
                                      std::span<const float> window, AudioContext context,
                                      const LanguageDetection& detection) const
{
    std::lock_guard lock(m_mutex);
    // The samples are copied because the span points into the caller's vector, which need not
    // outlive the call.
    if (m_model == model)
        m_keptDetection = KeptDetection{{window.begin(), window.end()}, context, detection};
}

std::uint64_t WhisperRecognizer::encodedWindows() const
{
    return m_encodedWindows;
}

std::uint64_t WhisperRecognizer::encodedPositions() const
{
    return m_encodedPositions;
}

bool WhisperRecognizer::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return m_model != nullptr;
}

std::shared_ptr<const WhisperModel> WhisperRecognizer::model() const
{
    std::lock_guard lock(m_mutex);
    return m_model;
}

std::shared_ptr<const Tokenizer> WhisperRecognizer::tokenizer() const
{
    // The handle shares ownership of the tokenizer itself, so it stays usable after the model has
    // been freed.
    const auto model = this->model();
    return model ? model->tokenizerHandle() : nullptr;
}

Result<std::shared_ptr<const WhisperModel>> WhisperRecognizer::loadedModel() const
{
    auto model = this->model();
    if (!model)
        return engineError(ErrorKind::NotFound, "the Whisper model is not loaded");
    return model;
}

Result<LanguageDetection> WhisperRecognizer::detectLanguage(const std::vector<float>& samples,
                                                            AudioContext context,
                                                            const std::atomic<bool>* cancel) const
{
    const auto model = loadedModel();
    if (!model)
        return model.error();
    // The flag is read only here; a detection that has started runs to its end.
    if (cancel && cancel->load())
        return engineError(ErrorKind::Cancelled, "decoding was cancelled");
    const VoiceChunk chunk =
        transcriber::detectionWindow(samples.data(), samples.size(), DecodingOptions{});
    const std::span<const float> window(samples.data() + chunk.begin, chunk.end - chunk.begin);
    if (auto kept = keptDetection(*model, window, context))
        return std::move(*kept);
    auto state = takeState(*model);
    state->timings = {};
    auto detection =
        transcriber::detectLanguage(**model, window.data(), window.size(), *state, m_pool, context);
    // Only a success is remembered, so a failed detection is computed afresh next time. The state
    // goes back in both cases.
    if (detection)
        keepDetection(*model, window, context, *detection);
    keepState(*model, std::move(state));
    return detection;
}

Result<std::vector<TranscriptionResult>>
WhisperRecognizer::transcribe(const std::vector<float>& samples, const DecodingOptions& options,
                              DecodingTimings* timings) const
{
    const auto model = loadedModel();
    if (!model)
        return model.error();
    auto state = takeState(*model);
    state->timings = {};
    auto results =
        transcriber::transcribe(**model, samples.data(), samples.size(), options, *state, m_pool);
    // Must come before keepState, which takes the state away. The timings are handed out for a
    // failed transcription as well.
    if (timings)
        *timings = state->timings;
    keepState(*model, std::move(state));
    return results;
}

} // namespace quillon::whisper
