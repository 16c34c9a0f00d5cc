// Key-up to final on-device transcript: speech streamed in real time into the streaming
// transcriber over a model of random weights, then the wait for finish() once the last piece is
// in. Prints JSON with the model's load time, the latency, the windows encoded before and after
// key-up and the resident memory.
//
//     build/default/bench/local-stream-bench --size large-v3-turbo --seconds 10 --threads 8
//
// "--single-attempt" decodes each segment once, without the temperature fallback: random
// weights fail every quality check, so without it each segment is decoded six times, which a
// trained model rarely needs.
//
// Random weights never say end of text, so each segment would run to the token cap. Speech
// gives about three tokens a second: "--tokens-per-second R" (3 by default, 0 for the cap) ends
// each segment's decoding after that many tokens per second of its audio, which is what a user
// with trained weights waits for.
//
// "--decoder-weights q8" quantises the decoder's matrices to 8 bits at load.
//
// The settings are the bench's own, not the user's: the spoken languages are automatic, so
// every segment detects its language until one locks; "--spoken-language CODE" sets that one
// spoken language, which leaves the detection out.

#include "bench/ProcessMemory.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/Task.h"
#include "platform/MemoryDefaults.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WhisperModel.h"
#include "platform/whisper/WhisperRecognizer.h"
#include "recording/AudioLoading.h"
#include "speech/LocalRecognizer.h"
#include "speech/LocalStreamTranscriber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <semaphore>
#include <thread>

using namespace quillon;

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Phrases of espeak-ng speech with pauses, about `total` seconds long.
std::vector<float> speech(double total, const QString& folder)
{
    const QStringList phrases{
        QStringLiteral("please open the settings window and check the network"),
        QStringLiteral("then send the report to the whole team before lunch"),
        QStringLiteral("and remind me about the meeting tomorrow morning")};
    std::vector<float> samples;
    for (int i = 0; double(samples.size()) / 16000 < total; ++i) {
        const QString path = folder + QStringLiteral("/phrase%1.wav").arg(i);
        QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-w"), path, phrases[i % phrases.size()]});
        const auto phrase = loadAudioSamples(path);
        if (phrase.empty())
            break;
        samples.insert(samples.end(), phrase.begin(), phrase.end());
        samples.insert(samples.end(), 12000, 0.0f); // a 0.75 s pause
    }
    samples.resize(std::min(samples.size(), std::size_t(total * 16000)));
    return samples;
}

enum class Attempts { withFallback, single };

// The engine's recogniser, decoding as many tokens as speech of a segment's length gives, and
// with the temperature fallback switched off when asked.
class SpeechLikeRecognizer : public LocalRecognizer
{
public:
    SpeechLikeRecognizer(LocalRecognizerPtr inner, double tokensPerSecond, Attempts attempts)
        : m_inner(std::move(inner))
        , m_tokensPerSecond(tokensPerSecond)
        , m_attempts(attempts)
    {
    }
    Result<whisper::LanguageDetection>
    detectLanguage(const std::vector<float>& samples) const override
    {
        return m_inner->detectLanguage(samples);
    }
    std::optional<std::vector<int>> promptTokens(const QString& prompt,
                                                 std::size_t limit) const override
    {
        return m_inner->promptTokens(prompt, limit);
    }
    Result<std::vector<whisper::TranscriptionResult>>
    transcribe(const std::vector<float>& samples,
               const whisper::DecodingOptions& options) const override
    {
        whisper::DecodingOptions speechLike = options;
        if (m_attempts == Attempts::single)
            speechLike.temperatureFallbackCount = 0;
        if (m_tokensPerSecond > 0) {
            const double audioSeconds = double(samples.size()) / 16000;
            speechLike.sampleLength = std::clamp(int(std::ceil(m_tokensPerSecond * audioSeconds)),
                                                 1, options.sampleLength);
        }
        return m_inner->transcribe(samples, speechLike);
    }
    void unload() override { m_inner->unload(); }

private:
    LocalRecognizerPtr m_inner;
    double m_tokensPerSecond;
    Attempts m_attempts;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::string size = "large-v3-turbo";
    double total = 10;
    int threads = 8;
    QString storage = QStringLiteral("f16");
    bool singleAttempt = false;
    double tokensPerSecond = 3;
    auto decoderWeights = whisper::DecoderWeights::asStored;
    QString spokenLanguage;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--single-attempt") {
            singleAttempt = true;
            continue;
        }
        if (i + 1 >= argc)
            break;
        ++i;
        if (name == "--size")
            size = argv[i];
        else if (name == "--seconds")
            total = std::atof(argv[i]);
        else if (name == "--threads")
            threads = std::max(1, std::atoi(argv[i]));
        else if (name == "--storage")
            storage = QString::fromLatin1(argv[i]);
        else if (name == "--tokens-per-second")
            tokensPerSecond = std::max(0.0, std::atof(argv[i]));
        else if (name == "--spoken-language")
            spokenLanguage = QString::fromLatin1(argv[i]);
        else if (name == "--decoder-weights")
            decoderWeights = std::string(argv[i]) == "q8" ? whisper::DecoderWeights::q8
                                                          : whisper::DecoderWeights::asStored;
    }
    const auto store = std::make_shared<platform::MemoryDefaults>();
    if (!spokenLanguage.isEmpty())
        store->setStringArray(QStringLiteral("spokenLanguages"), {spokenLanguage});
    platform::ScopedSettings settings(store);
    QTemporaryDir scratch(privateTempRoot() + QStringLiteral("/local-stream-bench-XXXXXX"));
    auto design = whisper::syntheticModelSpec(size);
    if (!design) {
        std::fprintf(stderr, "local-stream-bench: unknown size %s\n", size.c_str());
        return 2;
    }
    design->storage = storage == u"f32" ? whisper::TensorType::F32 : whisper::TensorType::F16;
    if (!whisper::writeSyntheticModel(*design, scratch.path().toStdString())) {
        std::fprintf(stderr, "local-stream-bench: cannot write the model\n");
        return 1;
    }
    const std::vector<float> samples = speech(total, scratch.path());

    whisper::ComputePool computePool(threads);
    const auto loadStart = std::chrono::steady_clock::now();
    double loadSeconds = 0;
    std::shared_ptr<whisper::WhisperRecognizer> engine;
    WhisperHost host([&](const QString&) -> Result<LocalRecognizerPtr> {
        auto model = whisper::WhisperModel::load(scratch.path().toStdString(),
                                                 {decoderWeights, &computePool});
        if (!model)
            return model.error();
        loadSeconds = seconds(loadStart);
        engine = std::make_shared<whisper::WhisperRecognizer>(*model, &computePool);
        return LocalRecognizerPtr(std::make_shared<SpeechLikeRecognizer>(
            engineRecognizer(engine), tokensPerSecond,
            singleAttempt ? Attempts::single : Attempts::withFallback));
    });

    std::binary_semaphore finished(0);
    JsonObject report;
    spawn(pool(), [&]() -> Task<void> {
        co_await host.load();
        const auto stream = LocalStreamTranscriber::create(0, host);
        const auto streamStart = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at < samples.size(); at += 1600) {
            const auto end = samples.begin() + long(std::min(samples.size(), at + 1600));
            stream->push(std::vector<float>(samples.begin() + long(at), end), double(at) / 16000);
            // Real time: the next piece when the clock has reached its time.
            const double due = double(at + 1600) / 16000;
            const double wait = due - seconds(streamStart);
            if (wait > 0)
                co_await after(Seconds(wait));
        }
        const auto keyUp = std::chrono::steady_clock::now();
        // Windows encoded so far; a decode still running at key-up counts after it.
        const std::uint64_t encodedBefore = engine->encodedWindows();
        const auto output = co_await stream->finish([](const QString&) {});
        report = JsonObject{
            {"model", QString::fromStdString(size)},
            {"storage", storage},
            {"decoderWeights", decoderWeights == whisper::DecoderWeights::q8 ? "q8" : "stored"},
            {"singleAttempt", singleAttempt},
            {"spokenLanguage",
             spokenLanguage.isEmpty() ? QStringLiteral("automatic") : spokenLanguage},
            {"tokensPerSecond", tokensPerSecond},
            {"threads", threads},
            {"audioSeconds", double(samples.size()) / 16000},
            {"loadSeconds", loadSeconds},
            {"keyUpToTranscriptSeconds", seconds(keyUp)},
            {"windowsEncodedWhileSpeaking", int(encodedBefore)},
            {"windowsEncodedAfterKeyUp", int(engine->encodedWindows() - encodedBefore)},
            {"segments", output ? int(output->segments.size()) : -1},
            {"residentMegabytes", bench::processMemoryBytes("VmRSS:") / (1024 * 1024)}};
        finished.release();
    }());
    finished.acquire();
    std::fputs(writeJson(report, {.sortedKeys = true, .pretty = true}).append('\n').constData(),
               stdout);
    return 0;
}
