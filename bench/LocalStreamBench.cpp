// Key-up to final on-device transcript: speech streamed in real time into the streaming
// transcriber over a synthetic model of the real shapes that speaks (SpokenScript: random blocks,
// so the compute per window and per token is the real engine's, but English beyond doubt and one
// phrase per window, then end of text, with no temperature fallback). So the figures are what a
// user with trained weights waits for: the language locks while the user speaks, the decoder
// stops at end of text, and no segment is decoded twice. Prints JSON with the model's load time,
// the latency, the windows encoded before and after key-up, the transcript, the tokens decoded and
// the fallbacks taken, and the resident memory.
//
//     build/default/bench/local-stream-bench --size large-v3-turbo --seconds 10
//
// "--decoder-weights q8" quantises the decoder's matrices to 8 bits at load.
//
// The engine's threads are the program's: "--threads N" while the user speaks (the program's
// light share by default), "--key-up-threads N" from key-up to the text (every physical core by
// default). Unknown arguments are refused; "--help" prints this usage and runs nothing.
//
// The settings are the bench's own, not the user's: the spoken languages are automatic, so
// the language is detected while the user speaks (or per segment until one locks); "--spoken-
// language CODE" sets that one spoken language, which leaves the detection out. The program's
// decoding options hold, its temperature fallback included.

#include "bench/BenchArguments.h"
#include "bench/ProcessMemory.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/ScopedOverride.h"
#include "core/Task.h"
#include "platform/MemoryDefaults.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WhisperModel.h"
#include "platform/whisper/WhisperRecognizer.h"
#include "recording/AudioLoading.h"
#include "speech/LocalDecoding.h"
#include "speech/LocalRecognizer.h"
#include "speech/LocalStreamTranscriber.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <semaphore>
#include <stdexcept>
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
        const std::vector<float> phrase = loadAudioSamples(path).value();
        if (phrase.empty())
            break;
        samples.insert(samples.end(), phrase.begin(), phrase.end());
        samples.insert(samples.end(), 12000, 0.0f); // a 0.75 s pause
    }
    samples.resize(std::min(samples.size(), std::size_t(total * 16000)));
    return samples;
}

// The engine's recogniser, counting what its transcriptions decoded.
class TallyingRecognizer : public LocalRecognizer
{
public:
    explicit TallyingRecognizer(std::shared_ptr<whisper::WhisperRecognizer> engine)
        : m_engine(engine)
        , m_inner(engineRecognizer(std::move(engine)))
    {
    }
    Result<whisper::LanguageDetection> detectLanguage(const std::vector<float>& samples,
                                                      whisper::AudioContext context) const override
    {
        return m_inner->detectLanguage(samples, context);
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
        whisper::DecodingTimings timings;
        auto results = m_engine->transcribe(samples, options, &timings);
        std::lock_guard guard(m_lock);
        m_tally.decodedTokens += timings.decodedTokens;
        m_tally.windows += timings.windows;
        m_tally.fallbacks += timings.fallbacks;
        return results;
    }
    void unload() override { m_inner->unload(); }

    whisper::DecodingTimings tally() const
    {
        std::lock_guard guard(m_lock);
        return m_tally;
    }

private:
    std::shared_ptr<whisper::WhisperRecognizer> m_engine;
    LocalRecognizerPtr m_inner;
    mutable std::mutex m_lock;
    mutable whisper::DecodingTimings m_tally; // guarded by m_lock
};

constexpr const char* kProgram = "local-stream-bench";
constexpr double kMaxSeconds = 600;
constexpr int kMaxThreads = 256;

struct Arguments
{
    std::string size = "large-v3-turbo";
    double total = 10;
    // While the user speaks, and from key-up to the text: the program's own widths.
    int threads = whisper::ComputePool::defaultThreadCount();
    int keyUpThreads = std::max(whisper::ComputePool::defaultThreadCount(),
                                whisper::ComputePool::physicalCoreCount());
    QString storage = QStringLiteral("f16");
    whisper::DecoderWeights decoderWeights = whisper::DecoderWeights::asStored;
    QString spokenLanguage;
    bool help = false;
};

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: local-stream-bench [--size tiny|base|small|large-v3-turbo|tiny-80|"
                 "tiny-128] [--seconds N]\n"
                 "                          [--threads N] [--key-up-threads N] [--storage f16|f32]"
                 " [--decoder-weights stored|q8]\n"
                 "                          [--spoken-language CODE]\n"
                 "--threads: the engine's threads while the user speaks (the program's %d by"
                 " default);\n"
                 "--key-up-threads: from key-up to the text (the machine's %d cores by default).\n",
                 whisper::ComputePool::defaultThreadCount(),
                 whisper::ComputePool::physicalCoreCount());
}

// One of the allowed words, or a refusal.
bool parseChoice(const std::string& name, const char* value, std::initializer_list<const char*> allowed)
{
    std::string list;
    for (const char* word : allowed) {
        if (std::string(word) == value)
            return true;
        list += (list.empty() ? "" : ", ") + std::string(word);
    }
    return bench::refuseArgument(kProgram, name, value, "must be one of " + list);
}

std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            arguments.help = true;
            return arguments;
        }
        const bool known = name == "--size" || name == "--seconds" || name == "--threads" ||
                           name == "--key-up-threads" || name == "--storage" ||
                           name == "--spoken-language" || name == "--decoder-weights";
        if (!known) {
            std::fprintf(stderr, "%s: unknown argument %s\n", kProgram, name.c_str());
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs a value\n", kProgram, name.c_str());
            return std::nullopt;
        }
        const char* value = argv[++i];
        bool valid = true;
        if (name == "--size")
            arguments.size = value;
        else if (name == "--seconds")
            valid = bench::parseNumber(kProgram, name, value, 0.5, kMaxSeconds, arguments.total);
        else if (name == "--threads")
            valid = bench::parseWholeNumber(kProgram, name, value, 1, kMaxThreads,
                                            arguments.threads);
        else if (name == "--key-up-threads")
            valid = bench::parseWholeNumber(kProgram, name, value, 1, kMaxThreads,
                                            arguments.keyUpThreads);
        else if (name == "--storage") {
            valid = parseChoice(name, value, {"f16", "f32"});
            arguments.storage = QString::fromLatin1(value);
        } else if (name == "--spoken-language")
            arguments.spokenLanguage = QString::fromLatin1(value);
        else if (name == "--decoder-weights") {
            valid = parseChoice(name, value, {"stored", "q8"});
            arguments.decoderWeights = std::string(value) == "q8"
                                           ? whisper::DecoderWeights::q8
                                           : whisper::DecoderWeights::asStored;
        }
        if (!valid)
            return std::nullopt;
    }
    arguments.keyUpThreads = std::max(arguments.keyUpThreads, arguments.threads);
    return arguments;
}

int run(const Arguments& arguments)
{
    const std::string& size = arguments.size;
    const double total = arguments.total;
    const QString& storage = arguments.storage;
    const auto decoderWeights = arguments.decoderWeights;
    const QString& spokenLanguage = arguments.spokenLanguage;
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
    design->spokenPhrase = std::string(whisper::kSpokenPhrase);
    if (!whisper::writeSyntheticModel(*design, scratch.path().toStdString())) {
        std::fprintf(stderr, "local-stream-bench: cannot write the model\n");
        return 1;
    }
    const std::vector<float> samples = speech(total, scratch.path());
    const std::string loadAtStart = bench::loadAverage();
    const int fallbacks = localDecodingOptions(std::nullopt, std::nullopt).temperatureFallbackCount;

    // In place as the program's is, so that key-up widens it as it does there.
    whisper::ComputePool computePool(arguments.threads, arguments.keyUpThreads);
    ScopedOverride<whisper::ComputePool> computePoolInPlace(computePool);
    const auto loadStart = std::chrono::steady_clock::now();
    double loadSeconds = 0;
    std::shared_ptr<whisper::WhisperRecognizer> engine;
    std::shared_ptr<TallyingRecognizer> tallying;
    WhisperHost host([&](const QString&) -> Result<LocalRecognizerPtr> {
        auto model = whisper::WhisperModel::load(scratch.path().toStdString(),
                                                 {decoderWeights, &computePool});
        if (!model)
            return model.error();
        loadSeconds = seconds(loadStart);
        engine = std::make_shared<whisper::WhisperRecognizer>(*model, &computePool);
        tallying = std::make_shared<TallyingRecognizer>(engine);
        return LocalRecognizerPtr(tallying);
    });

    std::binary_semaphore finished(0);
    JsonObject report;
    spawn(pool(), [&]() -> Task<void> {
        if (const LocalResult<LocalRecognizerPtr> loaded = co_await host.load(); !loaded)
            throw std::runtime_error(loaded.error().description().toStdString());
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
        const double keyUpToTranscript = seconds(keyUp);
        const std::uint64_t encodedAfter = engine->encodedWindows();
        // What the detection at key-up would have chosen without the early lock: the whole
        // utterance's voiced audio, untimed.
        const LocalRecognizerPtr recognizer = (co_await host.load()).value();
        const SpeechMask mask = speechMask(samples);
        const SpokenLanguageChoice atKeyUp = detectSpokenLanguage(
            *recognizer, voicedAudio(applyGain(samples, speechGain(mask)), mask));
        const QString streamLanguage = output && output->language ? *output->language : QString();
        const whisper::DecodingTimings decoded = tallying->tally();
        QStringList texts;
        if (output)
            for (const SpeechSegment& segment : output->segments)
                texts << segment.text;
        report = JsonObject{
            {"model", QString::fromStdString(size)},
            {"storage", storage},
            {"decoderWeights", decoderWeights == whisper::DecoderWeights::q8 ? "q8" : "stored"},
            {"spokenLanguage",
             spokenLanguage.isEmpty() ? QStringLiteral("automatic") : spokenLanguage},
            {"threads", arguments.threads},
            {"keyUpThreads", arguments.keyUpThreads},
            {"temperatureFallbacksAllowed", fallbacks},
            {"temperatureFallbacksTaken", decoded.fallbacks},
            {"decodedWindows", decoded.windows},
            {"decodedTokens", decoded.decodedTokens},
            {"transcript", texts.join(u' ')},
            {"loadAverageAtStart", QString::fromStdString(loadAtStart)},
            {"loadAverageAtEnd", QString::fromStdString(bench::loadAverage())},
            {"audioSeconds", double(samples.size()) / 16000},
            {"loadSeconds", loadSeconds},
            {"keyUpToTranscriptSeconds", keyUpToTranscript},
            {"windowsEncodedWhileSpeaking", int(encodedBefore)},
            {"windowsEncodedAfterKeyUp", int(encodedAfter - encodedBefore)},
            {"language", streamLanguage},
            {"languageDetectedAtKeyUp", atKeyUp.forced.value_or(QString())},
            {"languagesDiffer", streamLanguage != atKeyUp.forced.value_or(QString())},
            {"segments", output ? int(output->segments.size()) : -1},
            {"residentMegabytes", bench::processMemoryBytes("VmRSS:") / (1024 * 1024)}};
        finished.release();
    }());
    finished.acquire();
    std::fputs(writeJson(report, {.sortedKeys = true, .pretty = true}).append('\n').constData(),
               stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return quillon::bench::benchMain(argc, argv, parseArguments, usage, run);
}
