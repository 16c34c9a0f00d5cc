/*
 * Cuts pushed audio into segments at pauses and decodes them one by one into a single transcript.
 * A push runs on the queue: it fills capture gaps, measures 20 ms frames, and may cut a segment or
 * start a language detection. Both become links of one chain, whose work moves to the pool and
 * comes back to the queue to store results. Sample positions are absolute, counted from the first
 * push, and m_base is the position of the buffer's first sample. Closing turns the remaining
 * speech into the last segment, and finish waits for the newest link before it reads the results.
 */
#include "speech/LocalStreamTranscriber.h"

#include "core/Clock.h"
#include "platform/Defaults.h"
#include "speech/DebugLine.h"
#include "speech/LocalDecoding.h"
#include "speech/LocalRecognitionError.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr int kRate = 16000;
constexpr long long kFrameLength = 320; // 20 ms
constexpr double kInitialNoiseDB = -60;
// Far enough in the past that a stream without any sound counts as long quiet from frame 0 (quiet
// = 1000), so leading silence is trimmed, and no cut mistakes it for speech.
constexpr long long kNoFrame = -1000;

constexpr double kMinimumGapSeconds = 0.05;
constexpr double kMaximumGapSeconds = 5.0;

constexpr double kSilentFrameDB = -100;
constexpr double kNoiseFallShare = 0.1;
constexpr double kNoiseRisePerFrame = 0.02; // 1 dB per second
constexpr double kLoudFloorDB = -60;
constexpr double kLoudAboveNoiseDB = 15;
constexpr double kSoundFloorDB = -70;
constexpr double kSoundAboveNoiseDB = 6;
constexpr std::size_t kLoudWindow = 6;
constexpr long long kLoudVotesForSpeech = 3; // more than this many

constexpr long long kLongPauseFrames = 60;  // 1.2 s
constexpr long long kShortPauseFrames = 30; // 0.6 s
constexpr double kShortPauseMinimumSeconds = 4.0;
constexpr double kForcedCutSeconds = 15.0;
// A forced cut looks at the last 150 frames except the newest 10, that is from 3 s to 0.2 s before
// the end. With 750 frames pending it searches indices 600 to 739.
constexpr long long kQuietSearchFrames = 150;
constexpr long long kQuietSearchSkipFrames = 10;

constexpr long long kSilenceTrimFrames = 25;
constexpr long long kSilenceTrimMinimumSamples = 16000;
constexpr long long kSilenceKeepSamples = 8000;
constexpr long long kIdleTrimSamples = 160000;
constexpr long long kIdleKeepSamples = 32000;

constexpr std::size_t kMinimumVoicedSamples = 4000;
constexpr std::size_t kLockingVoicedSamples = 48000; // 3 s
constexpr std::size_t kLanguageSamples = 480000;     // 30 s
// A detection while speaking that found too little voiced audio tries again after this much more.
constexpr long long kEarlyDetectionRetrySamples = 8000; // 0.5 s

// The user does not wait for this detection yet: it takes every core at a low priority, so that the
// rest of the desktop goes first. It encodes only the voiced audio so far, not a whole window: a
// few seconds of speech take a small share of a window's time, so it ends while the user speaks
// even on a large model, and key-up has one window to encode, not this one as well.
SpokenLanguageChoice detectInBackground(const LocalRecognizer& recognizer,
                                        const std::vector<float>& voiced)
{
    const whisper::ComputePool::Background whileSpeaking;
    return detectSpokenLanguage(recognizer, voiced, whisper::AudioContext::heardAudio);
}

} // namespace

std::shared_ptr<LocalStreamTranscriber> LocalStreamTranscriber::create(double t0, WhisperHost& host)
{
    // The constructor is private, so make_shared cannot reach it. The object must be owned by a
    // shared_ptr, because the queued work finds it through weak_from_this.
    return std::shared_ptr<LocalStreamTranscriber>(new LocalStreamTranscriber(t0, host));
}

LocalStreamTranscriber::LocalStreamTranscriber(double t0, WhisperHost& host)
    : m_host(host)
    , m_t0(t0)
    , m_noiseDB(kInitialNoiseDB)
    , m_lastSpeechFrame(kNoFrame)
    , m_lastSoundFrame(kNoFrame)
    , m_highPass(HighPass::kSpeechCutoff, HighPass::kSpeechRate)
{
}

LocalStreamTranscriber::~LocalStreamTranscriber() = default;

std::vector<float> LocalStreamTranscriber::toFloats(const QByteArray& pcm16)
{
    std::vector<float> samples(std::size_t(pcm16.size() / 2));
    const auto* bytes = reinterpret_cast<const unsigned char*>(pcm16.constData());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The bytes are joined unsigned and only then read as signed, so the result doesn't depend
        // on the host's byte order: 0x00 0x80 gives 0x8000, which is -32768 and becomes -1.0.
        const auto value = std::int16_t(std::uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        samples[i] = float(value) / 32768.0f;
    }
    return samples;
}

void LocalStreamTranscriber::push(std::vector<float> samples, double time)
{
    // The queued work holds the stream weakly, so pending pushes don't prolong its life and do
    // nothing once it is gone.
    m_queue.post([weak = weak_from_this(), samples = std::move(samples), time] {
        if (auto self = weak.lock())
            self->receive(samples, time);
    });
}

void LocalStreamTranscriber::setT0(double t0)
{
    m_queue.post([weak = weak_from_this(), t0] {
        if (auto self = weak.lock())
            self->m_t0 = t0;
    });
}

void LocalStreamTranscriber::receive(const std::vector<float>& samples, double time)
{
    if (m_closed)
        return;
    if (!m_startT)
        m_startT = time >= 0 ? time : 0;
    // Counted from the first push and all samples since, so lags too small to fill add up until
    // they pass 0.05 s. A gap of 0.2 s then inserts 3200 zeros; one of 5 s or more is left
    // unfilled.
    const double expected = *m_startT + double(m_base + (long long)m_buffer.size()) / kRate;
    const double gap = time - expected;
    // Keeps the buffered audio on the recording's time line across short capture gaps.
    if (gap > kMinimumGapSeconds && gap < kMaximumGapSeconds)
        m_buffer.insert(m_buffer.end(), std::size_t(std::floor(gap * kRate)), 0.0f);
    m_buffer.insert(m_buffer.end(), samples.begin(), samples.end());
    processFrames();
    considerEarlyDetection();
}

void LocalStreamTranscriber::processFrames()
{
    // Only whole frames are analysed: after 800 samples, frames 0 and 1 are done and 160 samples
    // wait for the next push. Frame numbers are absolute and go on counting across trims.
    while (m_base + (long long)m_buffer.size() >= kFrameLength * (m_nextFrame + 1))
        analyseFrame(m_nextFrame++);
}

void LocalStreamTranscriber::analyseFrame(long long frame)
{
    const long long offset = kFrameLength * frame - m_base;
    float sum = 0;
    for (long long i = 0; i < kFrameLength; ++i) {
        // The filter carries state from sample to sample, so each one must pass through it once
        // and in order. Only the energy uses the filtered value; the buffer keeps the audio as
        // captured for the decode.
        const float y = m_highPass.step(m_buffer[std::size_t(offset + i)]);
        sum += y * y;
    }
    // The small addend keeps the logarithm finite: an all-zero frame measures -120 dB, below
    // kSilentFrameDB, so digital silence doesn't drag the noise estimate down.
    const double db = 10 * std::log10(double(sum) / kFrameLength + 1e-12);
    m_frameDB.push_back(db);
    if (db > kSilentFrameDB) {
        // The estimate follows quieter frames quickly and louder ones slowly, so speech barely
        // raises it: from -60 dB, a frame at -70 gives -61, while a frame at -30 gives -59.98.
        if (db < m_noiseDB)
            m_noiseDB = (1 - kNoiseFallShare) * m_noiseDB + kNoiseFallShare * db;
        else
            m_noiseDB += kNoiseRisePerFrame;
    }
    m_loud.push_back(db > std::max(kLoudFloorDB, m_noiseDB + kLoudAboveNoiseDB));
    if (m_loud.size() > kLoudWindow)
        m_loud.pop_front();
    // At least four of the last six frames must be loud, so a click of one or two frames doesn't
    // start a segment. With noise at -60 dB, loud means above -45 and sound above -54.
    if (std::count(m_loud.begin(), m_loud.end(), true) > kLoudVotesForSpeech) {
        m_lastSpeechFrame = frame;
        m_speechSinceCut = true;
    }
    if (db > std::max(m_noiseDB + kSoundAboveNoiseDB, kSoundFloorDB))
        m_lastSoundFrame = frame;

    const long long quiet = frame - m_lastSoundFrame;
    const long long end = kFrameLength * (frame + 1);
    const long long pending = end - m_base;
    const double pendingSeconds = double(pending) / kRate;
    if (m_speechSinceCut) {
        if (quiet >= kLongPauseFrames ||
            (quiet >= kShortPauseFrames && pendingSeconds >= kShortPauseMinimumSeconds)) {
            // With the last sound in frame 100 and 60 quiet frames, the cut falls at the start of
            // frame 131, sample 41920. Thirty quiet frames end this segment and thirty stay in
            // front of the next.
            cut(kFrameLength * (m_lastSoundFrame + 1 + quiet / 2)); // the middle of the pause
        } else if (pendingSeconds >= kForcedCutSeconds) {
            const long long count = (long long)m_frameDB.size();
            const long long from = std::max(count - kQuietSearchFrames, 0LL);
            const long long to = count - kQuietSearchSkipFrames;
            if (to > from) {
                const auto quietest =
                    std::min_element(m_frameDB.begin() + from, m_frameDB.begin() + to);
                // m_frameDB starts at m_base, so the index found is relative to it and becomes an
                // absolute sample position here.
                cut(m_base + kFrameLength * (quietest - m_frameDB.begin()));
            }
        }
    } else if (quiet > kSilenceTrimFrames && pending > kSilenceTrimMinimumSamples) {
        // No speech is pending, so old audio is dropped, but the last 0.5 s stays so that the
        // onset of the next word is kept. When there were recent sounds that never counted as
        // speech, the branch below waits for 10 s and keeps 2 s.
        trim(end - kSilenceKeepSamples);
    } else if (pending > kIdleTrimSamples) {
        trim(end - kIdleKeepSamples);
    }
}

void LocalStreamTranscriber::trim(long long index)
{
    const long long count = index - m_base;
    if (count <= 0)
        return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + count);
    // The levels must stay in step with the buffer, one per 320 samples. While frames are being
    // analysed, each trim position is a multiple of 320, so the division loses nothing; only the
    // cut at the close can fall inside a frame.
    const long long frames = std::min(count / kFrameLength, (long long)m_frameDB.size());
    m_frameDB.erase(m_frameDB.begin(), m_frameDB.begin() + frames);
    m_base = index;
}

void LocalStreamTranscriber::cut(long long index)
{
    const long long take = std::min((long long)m_buffer.size(), index - m_base);
    if (take < 1 || !m_startT)
        return;
    // Built before the trim, which moves m_base: with a first push at 0.5 s and m_base at 41920,
    // the segment starts at 3.12 s.
    Segment segment{.samples = std::vector<float>(m_buffer.begin(), m_buffer.begin() + take),
                    .start = *m_startT + double(m_base) / kRate,
                    .noiseAmplitude = noiseAmplitude()};
    trim(m_base + take);
    // After a pause the last speech lies before the new base and the flag clears. After a forced
    // cut at frame 700 with speech in frame 745, it stays set, so the rest is still cut and
    // decoded.
    m_speechSinceCut = kFrameLength * m_lastSpeechFrame >= m_base;
    m_newestSegment = chain([segment = std::move(segment)](LocalStreamTranscriber& self,
                                                           const std::atomic<bool>* cancel) mutable {
        return self.transcribeSegment(std::move(segment), cancel);
    });
    // The new count tells a detection still running for the old segment that its outcome no longer
    // applies, and the next segment may start its own.
    ++m_cuts;
    m_earlyDetection = EarlyDetection::due;
    m_nextEarlyDetectionAt = 0;
}

float LocalStreamTranscriber::noiseAmplitude() const
{
    // The level is a power in decibels, so dividing by 20 gives an amplitude: -60 dB is 0.001.
    return float(std::pow(10.0, m_noiseDB / 20));
}

template<typename Work> std::shared_ptr<LocalStreamTranscriber::Link>
LocalStreamTranscriber::chain(Work work)
{
    auto link = std::make_shared<Link>();
    // The lambda captures nothing and takes everything as parameters, because a coroutine copies
    // its parameters into its frame, while captures would die with the lambda object. The frame
    // also keeps the link, and so the cancel flag that the work points to, alive.
    spawn(pool(),
          [](std::weak_ptr<LocalStreamTranscriber> stream, std::shared_ptr<Link> previous,
             std::shared_ptr<Link> link, Work work) -> Task<void> {
              if (previous)
                  co_await previous->done.wait();
              previous.reset();
              if (auto self = stream.lock())
                  co_await work(*self, &link->cancel);
              // Reached even when the stream is gone and the work was skipped; otherwise the links
              // behind this one would wait forever.
              link->done.succeed();
          }(weak_from_this(), m_chain, link, std::move(work)));
    m_chain = link;
    return link;
}

// The language is detected on the voiced audio so far as soon as it reaches the three seconds
// that lock it, instead of waiting for the segment to end (at key-up, for speech without a
// pause): the segment then decodes in the locked language with one encoding. It runs in the
// chain like a segment, off this queue, so the frame analysis of the pushes never waits for it,
// and at a low priority, so capture does not either.
void LocalStreamTranscriber::considerEarlyDetection()
{
    const long long end = m_base + (long long)m_buffer.size();
    if (!m_speechSinceCut || m_earlyDetection != EarlyDetection::due ||
        end < m_nextEarlyDetectionAt || m_languageLocked.load())
        return;
    const std::size_t voicedSoFar = m_voicedSoFarSize.load();
    // With thirty seconds voiced, the window is the one the last segment detected on already.
    if (voicedSoFar >= kLanguageSamples || voicedSoFar + m_buffer.size() < kLockingVoicedSamples)
        return;
    m_earlyDetection = EarlyDetection::running;
    chain([pending = Segment{.samples = m_buffer, .noiseAmplitude = noiseAmplitude()},
           cuts = m_cuts](LocalStreamTranscriber& self, const std::atomic<bool>*) mutable {
        return self.detectWhileSpeaking(std::move(pending), cuts);
    });
}

Task<void> LocalStreamTranscriber::detectWhileSpeaking(Segment pending, long long cuts)
{
    co_await on(m_queue);
    if (m_cancelled)
        co_return; // no segment will read the language
    // A failed load is left to the segment's own load, which meets it too and records it.
    const LocalResult<LocalRecognizerPtr> recognizer = co_await m_host.load();
    EarlyDetection outcome = EarlyDetection::ran;
    if (recognizer && !m_lockedLanguage) {
        co_await on(pool());
        const std::vector<float> voiced = voicing(pending).voiced;
        // Works on a copy, since the open segment adds its own voiced audio to m_voicedSoFar when
        // it is decoded and would otherwise be counted twice.
        std::vector<float> soFar = m_voicedSoFar;
        appendVoiced(soFar, voiced);
        if (soFar.size() < kLockingVoicedSamples) {
            outcome = EarlyDetection::due;
        } else if (const SpokenLanguageChoice choice = detectInBackground(**recognizer, soFar);
                   choice.forced && choice.forced == choice.detected) {
            // Only a sure detection locks on this shorter encoding. A listed language taken
            // as the likeliest of those when the detection found another is left to the
            // segment's own detection over the whole window.
            lockLanguage(*choice.forced);
        }
    }
    co_await on(m_queue);
    if (cuts != m_cuts || m_earlyDetection != EarlyDetection::running)
        co_return; // the segment ended meanwhile; the next one has its own attempt
    m_earlyDetection = outcome;
    m_nextEarlyDetectionAt = m_base + (long long)m_buffer.size() + kEarlyDetectionRetrySamples;
}

LocalStreamTranscriber::Voicing LocalStreamTranscriber::voicing(const Segment& segment)
{
    Voicing heard;
    heard.mask = speechMask(segment.samples, segment.noiseAmplitude);
    heard.gained = applyGain(segment.samples, speechGain(heard.mask));
    heard.voiced = voicedAudio(heard.gained, heard.mask);
    return heard;
}

void LocalStreamTranscriber::appendVoiced(std::vector<float>& soFar,
                                          const std::vector<float>& voiced)
{
    // The inner minimum keeps the unsigned subtraction from wrapping. With 470000 samples held and
    // 20000 new, the first 10000 are added; once 30 s are held, nothing more is.
    const std::size_t room = kLanguageSamples - std::min(soFar.size(), kLanguageSamples);
    soFar.insert(soFar.end(), voiced.begin(), voiced.begin() + long(std::min(room, voiced.size())));
}

void LocalStreamTranscriber::lockLanguage(const QString& language)
{
    m_lockedLanguage = language;
    // The queue reads only this flag, as the string itself belongs to the chain's links. Nothing
    // clears the lock for the rest of the stream.
    m_languageLocked = true;
}

Task<void> LocalStreamTranscriber::transcribeSegment(Segment segment,
                                                     const std::atomic<bool>* cancel)
{
    // Taken before the load, so the logged duration includes any wait for the model.
    const double started = currentClock().hostTime();
    const LocalResult<LocalRecognizerPtr> loaded = co_await m_host.load();
    if (!loaded) {
        // m_failure belongs to the queue, so each failure path moves there before recording.
        co_await on(m_queue);
        recordFailure(loaded.error().description());
        co_return;
    }
    const LocalRecognizerPtr& recognizer = *loaded;
    co_await on(pool());
    const Voicing heard = voicing(segment);
    const SpeechMask& mask = heard.mask;
    const std::vector<float>& gained = heard.gained;
    const std::vector<float>& voiced = heard.voiced;
    // A segment with 0.25 s of voiced audio or less adds nothing to the transcript, nor to the
    // audio used for language detection.
    if (voiced.size() <= kMinimumVoicedSamples)
        co_return;

    std::optional<QString> detected;
    const std::optional<QString> language = chooseLanguage(*recognizer, voiced, detected);
    const LocalResult<DecodedAudio> decodedOrFailure =
        decodeAudio(*recognizer, gained, mask, language, QString(), segment.start, cancel);
    if (!decodedOrFailure) {
        co_await on(m_queue);
        recordFailure(decodedOrFailure.error().description());
        co_return;
    }
    const DecodedAudio& decoded = *decodedOrFailure;
    std::vector<std::vector<double>> regions;
    for (const auto& [from, to] : speechSpans(mask))
        regions.push_back(
            {roundedSpeechBound(segment.start + from), roundedSpeechBound(segment.start + to)});

    co_await on(m_queue);
    QStringList texts;
    for (const SpeechSegment& decodedSegment : decoded.segments)
        texts << decodedSegment.text;
    m_segments.insert(m_segments.end(), decoded.segments.begin(), decoded.segments.end());
    m_speech.insert(m_speech.end(), regions.begin(), regions.end());
    // The forced language comes first, then the detected one, then the decoder's own. Each segment
    // that has one overwrites the last, so the transcript carries the language of the latest such
    // segment.
    if (language)
        m_language = language;
    else if (detected)
        m_language = detected;
    else if (decoded.language)
        m_language = decoded.language;
    debugLine(QStringLiteral("[local] %1-%2s 转写用了 %3s：%4")
                  .arg(segment.start, 0, 'f', 1)
                  .arg(segment.start + double(segment.samples.size()) / kRate, 0, 'f', 1)
                  .arg(currentClock().hostTime() - started, 0, 'f', 2)
                  .arg(texts.join(u' ')));
}

std::optional<QString> LocalStreamTranscriber::chooseLanguage(const LocalRecognizer& recognizer,
                                                              const std::vector<float>& voiced,
                                                              std::optional<QString>& detected)
{
    if (m_lockedLanguage)
        return m_lockedLanguage;
    appendVoiced(m_voicedSoFar, voiced);
    m_voicedSoFarSize = m_voicedSoFar.size();
    // Detects on the voiced audio of all segments so far, up to 30 s, not on this one alone.
    // Segments with 1.5 s and 2 s voiced detect on 24000 and then 56000 samples, and only the
    // second passes the 48000 needed to lock. A single configured spoken language locks without
    // that minimum.
    const SpokenLanguageChoice choice = detectSpokenLanguage(recognizer, m_voicedSoFar);
    detected = choice.detected;
    const bool oneSpokenLanguage = platform::settings()
                                       ->stringArray(QStringLiteral("spokenLanguages"))
                                       .value_or(QStringList{})
                                       .size() == 1;
    if (choice.forced && (oneSpokenLanguage || m_voicedSoFar.size() >= kLockingVoicedSamples))
        lockLanguage(*choice.forced);
    return choice.forced;
}

void LocalStreamTranscriber::endOfAudio()
{
    m_queue.post([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->close();
    });
}

void LocalStreamTranscriber::close()
{
    // Both endOfAudio and finish come here, and a cancel sets the flag too, so the last cut and
    // the full-width request happen at most once.
    if (m_closed)
        return;
    m_closed = true;
    // Takes everything left, including a partial frame. Without speech since the last cut, the
    // remainder is not decoded.
    if (m_speechSinceCut)
        cut(m_base + (long long)m_buffer.size());
    // The user waits for nothing else now.
    if (m_startT)
        m_keyUp.emplace(whisper::ComputePool::shared());
}

Task<std::optional<TranscriptOutput>> LocalStreamTranscriber::finish(TranscriptionProgress progress)
{
    Executor& caller = Executor::current();
    // Keeps the stream alive through the suspensions, so the links can still lock it and do their
    // work.
    auto self = shared_from_this();
    co_await on(m_queue);
    close();
    const bool anyAudio = m_startT.has_value();
    // Read after the close, when no push can add a link. Waiting for this last link covers all the
    // earlier ones, as each waits for its predecessor.
    const std::shared_ptr<Link> chain = m_chain;
    if (!anyAudio) {
        co_await on(caller);
        co_return std::nullopt;
    }
    if (!m_host.hasRecognizer())
        progress(WhisperHost::progressLabel());
    if (chain)
        co_await chain->done.wait();
    co_await on(m_queue);
    m_keyUp.reset();
    std::optional<TranscriptOutput> output;
    if (!m_failure) {
        output = TranscriptOutput{.language = m_language, .model = QStringLiteral("local")};
        output->segments = m_segments;
        // Sorted by start time; segments with equal starts keep the order in which they were
        // decoded.
        std::stable_sort(output->segments.begin(), output->segments.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        output->speech = m_speech;
    }
    co_await on(caller);
    co_return output;
}

void LocalStreamTranscriber::cancel()
{
    m_queue.post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_closed = true;
        self->m_cancelled = true;
        self->m_keyUp.reset();
        // The flag goes to the newest segment's link, not to m_chain, which may be a language
        // detection that ignores its flag; that one checks m_cancelled when it starts.
        if (self->m_newestSegment)
            self->m_newestSegment->cancel = true;
    });
}

void LocalStreamTranscriber::recordFailure(const QString& description)
{
    // The first failure is kept and later ones are only logged. One is enough for finish to return
    // no transcript, even if other segments succeeded.
    if (!m_failure)
        m_failure = description;
    debugLine(QStringLiteral("[local] failed: ") + description);
}

} // namespace quillon
