// whisper-bench: runs the on-device engine on one model and one audio and prints JSON with the
// decoded tokens and segments, the language probabilities and the speed figures, each beside
// the machine's own limit measured in the same run (oneDNN's sgemm on the encoder's shapes, the
// memory bandwidth for the decoder's weights).
#include "bench/BenchArguments.h"
#include "bench/ProcessMemory.h"
#include "bench/WavFile.h"
#include "bench/WhisperLimits.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Decoder.h"
#include "platform/whisper/DecodingState.h"
#include "platform/whisper/Encoder.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WhisperModel.h"
#include "platform/whisper/WhisperRecognizer.h"
#include "platform/whisper/WindowDecoder.h"

#include "core/Files.h"
#include "core/Json.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace quillon;
using namespace quillon::whisper;
using bench::processMemoryBytes;
using bench::resetPeakResidentMemory;

namespace {

// The error_code overload does not throw; a file whose size cannot be had counts as 0 bytes.
std::uintmax_t fileBytes(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The name the report gives a matrix's stored type. There is no default case, so a compiler that
// checks enum switches can point out a type added later; a value outside the enum gives an empty
// string.
const char* weightTypeName(const WeightMatrix& matrix)
{
    switch (matrix.type) {
    case TensorType::F32:
        return "f32";
    case TensorType::F16:
        return "f16";
    case TensorType::BF16:
        return "bf16";
    case TensorType::Q8:
        return "q8";
    }
    return "";
}

const char* quantisedOriginName(QuantisedOrigin origin)
{
    switch (origin) {
    case QuantisedOrigin::none:
        return "none";
    case QuantisedOrigin::mappedFile:
        return "mapped file";
    case QuantisedOrigin::quantisedAtLoad:
        return "quantised at load";
    }
    return "";
}

// Decoding steps timed on their own, after the forced prefix: one token each, logits over the
// whole vocabulary, the best of a few rounds (the machine is shared).
constexpr int kTimedSteps = 128;
// Odd, so that pairedWithBandwidth has a true middle round; secondsPerDecoderStep takes the
// minimum of as many.
constexpr int kTimedRounds = 3;

// One round: the forced prefix, then kTimedSteps steps; seconds per step.
double decoderRound(const WhisperModel& model, DecodingState& state, ComputePool& pool)
{
    // The state must already hold a window prepared with the same model: this function only runs
    // the decoder.
    const SpecialTokens& special = model.specialTokens();
    const std::vector<int> prefix = {special.startOfTranscript, special.languageToken("en"),
                                     special.transcribe, special.noTimestamps};
    // Prefix and steps together must fit the text cache. With a capacity of 100, the four prefix
    // tokens leave 96 steps, and the division at the end uses that smaller count.
    const int steps = std::min(kTimedSteps, state.cache.capacity - int(prefix.size()));
    const int token = special.endOfText / 2; // an ordinary text token
    // Starts the text over, so that each round covers the same positions; without it a round would
    // go on after the tokens of the previous one.
    state.cache.length = 0;
    decoder::forward(model, prefix.data(), int(prefix.size()), state.cache, state.logits, pool);
    // The clock starts after the prefix, whose pass handles four tokens at once and would distort
    // the figure for single steps.
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < steps; ++step)
        decoder::forward(model, &token, 1, state.cache, state.logits, pool);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / steps;
}

// Other load on the machine can only slow a round down, so the fastest one is nearest to the
// decoder's own cost. The start value is larger than any real time, so the first round replaces
// it.
double secondsPerDecoderStep(const WhisperModel& model, DecodingState& state, ComputePool& pool)
{
    double best = 1e30;
    for (int round = 0; round < kTimedRounds; ++round)
        best = std::min(best, decoderRound(model, state, pool));
    return best;
}

// The decoder's time against the floor of reading `floorBytes` at the bandwidth measured right
// before the same round, the median of a few such pairs: a ratio of two figures taken seconds
// apart drifts with whatever else the machine runs, and the best pair would report the one
// round where the two happened to drift in the flattering direction.
struct PairedFloor
{
    // Step time divided by the time to read floorBytes; 1 would be the floor itself. With 400 MB
    // at 20 GB/s the floor is 0.02 s, so a step of 0.03 s gives 1.5.
    double timesFloor = 0;
    // In bytes per second; the report divides it by 1e9.
    double bandwidth = 0;
    double stepSeconds = 0;
};

// Expects a state whose window is prepared, as decoderRound does, and floorBytes above zero. The
// bandwidth pass and the decoder round share the pool, so both run on the same number of threads.
PairedFloor pairedWithBandwidth(const WhisperModel& model, DecodingState& state,
                                ReadBandwidth& bandwidth, double floorBytes, ComputePool& pool)
{
    std::vector<PairedFloor> pairs;
    for (int round = 0; round < kTimedRounds; ++round) {
        // Measured inside the loop, so that each ratio uses the bandwidth of its own moment
        // instead of one shared figure.
        const double bytesPerSecond = bandwidth.measure();
        const double step = decoderRound(model, state, pool);
        pairs.push_back({step / (floorBytes / bytesPerSecond), bytesPerSecond, step});
    }
    // A measured pair, not an average of two: its three figures stay consistent.
    const auto median = pairs.begin() + std::ptrdiff_t(pairs.size() / 2);
    // Only the middle element has to be in place, so a full sort is not needed: with three pairs
    // this puts the second smallest ratio at index 1.
    std::nth_element(
        pairs.begin(), median, pairs.end(),
        [](const PairedFloor& a, const PairedFloor& b) { return a.timesFloor < b.timesFloor; });
    return *median;
}

// The encoder's throughput against the dense sgemm probe taken right before the same pass, the
// median of a few such pairs, for the same reason as the decoder's: a pass and a probe seconds
// apart each catch a different share of whatever else the machine runs.
constexpr int kPairedEncoderRounds = 5;

// One encoder pass beside its own probe. Here a larger ratio is better, the other way round from
// PairedFloor.
struct PairedSgemm
{
    // Encoder throughput over the probe's: 600 Gflop/s against 800 gives 0.75.
    double fractionOfDense = 0;
    double denseGflops = 0;
    double encoderGflops = 0;
};

// Prepares the window itself in each round, so the state may be handed over fresh. On return it
// holds the encoding and the timings of the last round, not those of the median one.
PairedSgemm encoderPairedWithSgemm(const WhisperModel& model, DecodingState& state,
                                   const std::vector<float>& samples, ComputePool& pool)
{
    // Depends on the model's shape alone, so one count serves all rounds.
    const double flops = encoder::flopCount(model.config());
    std::vector<PairedSgemm> pairs;
    for (int round = 0; round < kPairedEncoderRounds; ++round) {
        const double dense = measureSgemmGflops(model.config(), pool).denseLayers;
        // With the old samples still there, the state could reuse its encoding and the pass would
        // time nothing. Clearing the timings as well makes encoderSeconds stand for this pass
        // alone.
        state.windowSamples.clear();
        state.timings = {};
        state.prepareWindow(model, samples.data(), samples.size(), pool);
        // Operations to Gflop/s: 40e9 operations in 0.05 s are 800.
        const double achieved = flops / 1e9 / state.timings.encoderSeconds;
        pairs.push_back({achieved / dense, dense, achieved});
    }
    const auto median = pairs.begin() + std::ptrdiff_t(pairs.size() / 2);
    std::nth_element(pairs.begin(), median, pairs.end(),
                     [](const PairedSgemm& a, const PairedSgemm& b) {
                         return a.fractionOfDense < b.fractionOfDense;
                     });
    return *median;
}

// The 8-bit step against the stored one, rounds of the two alternating: the median of the
// ratios of neighbouring rounds, which a drift of the machine's load moves least.
constexpr int kPairedStepRounds = 5;

// Below 1 means that the 8-bit decoder is faster: 0.012 s against 0.020 s gives 0.6. Each state
// must have its window prepared with the model it is passed with.
double pairedStepRatio(const WhisperModel& stored, DecodingState& storedState,
                       const WhisperModel& eight, DecodingState& eightState, ComputePool& pool)
{
    std::vector<double> ratios;
    for (int round = 0; round < kPairedStepRounds; ++round) {
        // The stored round is the divisor of the 8-bit round that follows it directly, so both see
        // nearly the same load.
        const double storedStep = decoderRound(stored, storedState, pool);
        ratios.push_back(decoderRound(eight, eightState, pool) / storedStep);
    }
    const auto median = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
    // Puts the third smallest of the five ratios in the middle; the others stay in no particular
    // order.
    std::nth_element(ratios.begin(), median, ratios.end());
    return *median;
}

// 8-bit decoder weights against the stored ones on this model's shapes, one window: the largest
// difference of a language's probability, and the share of steps where both pick the same
// token, both fed the stored model's greedy choice (teacher-forced).
constexpr int kAgreementSteps = 64;

struct Q8Agreement
{
    // An absolute difference of probabilities, not of their logarithms: 0.90 against 0.88 gives
    // 0.02.
    double languageProbabilityDifference = 0;
    // From 0 to 1: 62 equal choices in 64 steps give 0.96875.
    double topOneAgreement = 0;
};

// The index is the token id. On a tie the lowest id wins, for both models alike, so ties are
// settled in the same way on each side.
int largestLogit(const std::vector<float>& logits)
{
    return int(std::max_element(logits.begin(), logits.end()) - logits.begin());
}

// Both states must have been prepared from the same audio, each with its own model, or the figures
// would compare different inputs. The decoder runs here overwrite the text cache and the logits of
// both.
Q8Agreement agreementOfQ8(const WhisperModel& stored, DecodingState& storedState,
                          const WhisperModel& eight, DecodingState& eightState, ComputePool& pool)
{
    Q8Agreement figures;
    const LanguageDetection half = window::detectLanguage(stored, storedState, pool);
    const LanguageDetection quantised = window::detectLanguage(eight, eightState, pool);
    // Entries are paired by position, so both detections have to list the languages in the same
    // order. The logarithms are turned back into probabilities first, or a tiny probability could
    // dominate the maximum.
    for (std::size_t i = 0; i < half.logProbs.size() && i < quantised.logProbs.size(); ++i)
        figures.languageProbabilityDifference =
            std::max(figures.languageProbabilityDifference,
                     std::abs(std::exp(double(half.logProbs[i].second)) -
                              std::exp(double(quantised.logProbs[i].second))));
    const SpecialTokens& special = stored.specialTokens();
    const std::vector<int> prefix = {special.startOfTranscript, special.languageToken("en"),
                                     special.transcribe, special.noTimestamps};
    // Both texts start over at the same position, so that step n means the same place in both
    // models.
    storedState.cache.length = eightState.cache.length = 0;
    decoder::forward(stored, prefix.data(), int(prefix.size()), storedState.cache,
                     storedState.logits, pool);
    decoder::forward(eight, prefix.data(), int(prefix.size()), eightState.cache, eightState.logits,
                     pool);
    // The limit comes from the stored model's cache; both models are loaded from one folder and
    // share their shapes.
    const int steps = std::min(kAgreementSteps, storedState.cache.capacity - int(prefix.size()));
    int agreeing = 0;
    for (int step = 0; step < steps; ++step) {
        // The choice is read before either model moves on, while both sets of logits still belong
        // to the same text. Feeding the stored model's token to both keeps one disagreement from
        // sending the 8-bit model down another text, where every later step would count as a miss.
        const int token = largestLogit(storedState.logits);
        agreeing += largestLogit(eightState.logits) == token;
        decoder::forward(stored, &token, 1, storedState.cache, storedState.logits, pool);
        decoder::forward(eight, &token, 1, eightState.cache, eightState.logits, pool);
    }
    figures.topOneAgreement = double(agreeing) / steps;
    return figures;
}

// A dictation's wait after key-up, on one window: the 30 s window encoded, its language
// detected (on the same encoding), the forced prefix and `tokens` decoding steps.
struct WorkloadFigures
{
    // The audio actually used, which is less than a full window for a short clip. It is the
    // divisor of the workload's real-time factor.
    double windowSeconds = 0;
    // Steps really taken, after the clamp to the cache's capacity; can be lower than what was
    // asked for.
    int tokens = 0;
    double seconds = 0;
};

WorkloadFigures measureWorkload(const WhisperModel& model, DecodingState& state,
                                const std::vector<float>& samples, int tokens, ComputePool& pool)
{
    // Longer audio is cut to one window, shorter audio is passed as it is: ten seconds at 16 kHz
    // are 160000 samples and give windowSeconds 10.
    const std::size_t count = std::min<std::size_t>(samples.size(), LogMel::kWindowSamples);
    const SpecialTokens& special = model.specialTokens();
    // The 4 is the length of the forced prefix below; the two have to change together, or the
    // steps could run past the cache.
    WorkloadFigures figures{double(count) / LogMel::kSampleRate,
                            std::min(tokens, state.cache.capacity - 4), 0};
    const auto start = std::chrono::steady_clock::now();
    // The state may still hold this very window from an earlier measurement. Clearing it forces a
    // new encoding, which is the largest part of the wait to be timed.
    state.windowSamples.clear();
    state.prepareWindow(model, samples.data(), count, pool);
    const LanguageDetection detection = window::detectLanguage(model, state, pool);
    // Uses the detected language, so the prefix has to wait for the detection, as it does in a
    // dictation with no language set.
    const std::vector<int> prefix = {special.startOfTranscript,
                                     special.languageToken(detection.language), special.transcribe,
                                     special.noTimestamps};
    state.cache.length = 0;
    decoder::forward(model, prefix.data(), int(prefix.size()), state.cache, state.logits, pool);
    const int token = special.endOfText / 2; // an ordinary text token
    // The same token is fed each time and the logits are not looked at, so the number of steps is
    // fixed and never depends on when a model would end its text.
    for (int step = 0; step < figures.tokens; ++step)
        decoder::forward(model, &token, 1, state.cache, state.logits, pool);
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return figures;
}

// An empty string means that the option was not given. Exactly one of modelFolder and size is set
// once parseArguments has accepted the line.
struct Arguments
{
    std::string modelFolder;
    std::string size;
    std::string keepModel;
    std::string wav;
    std::string saveAudio;
    // The stored type of a generated model's weights.
    TensorType weights = TensorType::F16;
    // How the decoder's weights are held after loading, whereas weights above sets what is written
    // to a generated file.
    DecoderWeights decoderWeights = DecoderWeights::asStored;
    // Also time the decoder with 8-bit weights made from the same file, for the ratio.
    bool compareQ8 = false;
    // An upper bound: measureWorkload lowers it when the model's text cache is shorter.
    int workloadTokens = 100;
    double seconds = 30;
    int threads = 8;
    // Handed on to the transcription's options only; the language detection and the workload pay
    // no attention to it.
    std::optional<std::string> language;
    bool measureLimits = true;
    bool singleAttempt = false;
    // A generated model that speaks (SpokenScript) rather than random weights.
    bool speaking = false;
    bool help = false;
};

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: whisper-bench (--model FOLDER | --size tiny|base|small|large-v3-turbo|"
                 "tiny-80|tiny-128 [--weights f32|f16|bf16] [--speaking] [--keep FOLDER])\n"
                 "                     [--wav FILE | --seconds N [--save-audio FILE]] [--threads N]"
                 " [--language CODE] [--single-attempt] [--no-limits]\n"
                 "                     [--decoder-weights stored|q8] [--compare-q8]"
                 " [--workload-tokens N]\n"
                 "--single-attempt decodes each window once, without the temperature fallback,\n"
                 "which random weights would otherwise always take.\n"
                 "--speaking generates a model that speaks: English, then the same phrase in\n"
                 "every window, at the random model's cost.\n");
}

// Synthetic audio longer than an hour only fills memory; more threads than this only contend.
constexpr double kMaxSeconds = 3600;
// The bounds are checked while parsing, so run can use the numbers without testing them again.
constexpr int kMaxThreads = 256;
constexpr double kMaxWorkloadTokens = 440; // the text context less the prefix

constexpr const char* kProgram = "whisper-bench";

// Returns nothing for a line it cannot accept. Flags without a value are dealt with first, because
// everything after them takes the next argument as its value.
std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Moves i on past the value, so the loop does not read it as an option name; at the end of
        // the line it gives null and leaves i alone.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (name == "--help" || name == "-h") {
            // Returns at once, before the check that a model was named, so --help is accepted on
            // its own.
            arguments.help = true;
            return arguments;
        }
        if (name == "--no-limits") {
            arguments.measureLimits = false;
            continue;
        }
        if (name == "--single-attempt") {
            arguments.singleAttempt = true;
            continue;
        }
        if (name == "--compare-q8") {
            arguments.compareQ8 = true;
            continue;
        }
        if (name == "--speaking") {
            arguments.speaking = true;
            continue;
        }
        // Also reached by unknown names, which are refused here if nothing follows them and at the
        // end of the chain otherwise.
        if (!(value = next()))
            return std::nullopt;
        if (name == "--model")
            arguments.modelFolder = value;
        else if (name == "--size")
            arguments.size = value;
        else if (name == "--weights") {
            const std::string type = value;
            if (type == "f32")
                arguments.weights = TensorType::F32;
            else if (type == "f16")
                arguments.weights = TensorType::F16;
            else if (type == "bf16")
                arguments.weights = TensorType::BF16;
            else
                return std::nullopt;
        } else if (name == "--decoder-weights") {
            const std::string form = value;
            if (form == "stored")
                arguments.decoderWeights = DecoderWeights::asStored;
            else if (form == "q8")
                arguments.decoderWeights = DecoderWeights::q8;
            else
                return std::nullopt;
        } else if (name == "--keep")
            arguments.keepModel = value;
        else if (name == "--save-audio")
            arguments.saveAudio = value;
        else if (name == "--wav")
            arguments.wav = value;
        else if (name == "--seconds") {
            if (!bench::parseNumber(kProgram, name, value, 0.1, kMaxSeconds, arguments.seconds))
                return std::nullopt;
        } else if (name == "--threads") {
            if (!bench::parseWholeNumber(kProgram, name, value, 1, kMaxThreads,
                                         arguments.threads))
                return std::nullopt;
        } else if (name == "--workload-tokens") {
            if (!bench::parseWholeNumber(kProgram, name, value, 1, kMaxWorkloadTokens,
                                         arguments.workloadTokens))
                return std::nullopt;
        } else if (name == "--language")
            arguments.language = value;
        else
            return std::nullopt;
    }
    // Two equal emptiness tests mean that both or neither were given, and either is refused.
    // --speaking needs --size because it shapes the generated model; --weights and --keep are
    // accepted beside --model but have no effect there.
    if (arguments.modelFolder.empty() == arguments.size.empty() ||
        (arguments.speaking && arguments.size.empty()))
        return std::nullopt;
    return arguments;
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

JsonValue configJson(const ModelConfig& config)
{
    return JsonObject{{"melBins", config.melBins},
                      {"width", config.width},
                      {"encoderLayers", config.encoderLayers},
                      {"decoderLayers", config.decoderLayers},
                      {"heads", config.encoderHeads},
                      {"vocabulary", config.vocabularySize}};
}

// Token ids are kept next to the text, so that two runs can be compared token by token even where
// their text looks the same.
JsonValue resultsJson(const std::vector<TranscriptionResult>& results)
{
    JsonArray array;
    for (const auto& result : results) {
        JsonArray segments;
        for (const auto& segment : result.segments) {
            JsonArray tokens;
            for (int token : segment.tokens)
                tokens.push_back(token);
            segments.push_back(JsonObject{{"start", double(segment.start)},
                                          {"end", double(segment.end)},
                                          {"text", QString::fromStdString(segment.text)},
                                          {"averageLogProb", double(segment.averageLogProb)},
                                          {"temperature", double(segment.temperature)},
                                          {"tokens", tokens}});
        }
        array.push_back(JsonObject{{"language", QString::fromStdString(result.language)},
                                   {"text", QString::fromStdString(result.text)},
                                   {"segments", segments}});
    }
    return array;
}

// The detection holds natural logarithms; the report gives probabilities, so -0.105 is printed as
// about 0.90.
JsonValue languageJson(const LanguageDetection& detection)
{
    JsonObject probabilities;
    for (const auto& [code, logProb] : detection.logProbs)
        probabilities.insert(QString::fromStdString(code), double(std::exp(logProb)));
    return JsonObject{{"detected", QString::fromStdString(detection.language)},
                      {"probabilities", probabilities}};
}

// Measures in a fixed order: load, one window alone, the recogniser's full run, the peak memory,
// and only then the optional comparison and limits, which allocate memory of their own. Returns 2
// for a WAVE file or size name it cannot use, 1 when a later stage fails and 0 after printing the
// report.
int run(const Arguments& arguments)
{
    // The input is checked before any model is written.
    std::vector<float> samples;
    if (!arguments.wav.empty()) {
        auto audio = readWavFile(arguments.wav);
        if (!audio) {
            std::fprintf(stderr, "whisper-bench: %s\n", qPrintable(audio.error().message));
            return 2;
        }
        samples = std::move(*audio);
    } else {
        samples = syntheticAudio(arguments.seconds, 7);
        if (!arguments.saveAudio.empty()) {
            if (Status status = writeWavFile(arguments.saveAudio, samples); !status) {
                std::fprintf(stderr, "whisper-bench: %s\n", qPrintable(status.error().message));
                return 1;
            }
        }
    }
    std::string folder = arguments.modelFolder;
    // Removes its folder when run returns, along with a model generated into it. A folder given
    // with --keep lies outside it and stays. Being declared before the loaded model, it is
    // destroyed after it, so the files outlive their user.
    QTemporaryDir scratch(privateTempRoot() + QStringLiteral("/whisper-bench-XXXXXX"));
    if (!arguments.size.empty()) {
        // An unknown size name ends the run here, before any folder is made for the model.
        auto design = syntheticModelSpec(arguments.size);
        if (!design) {
            std::fprintf(stderr, "whisper-bench: unknown size %s\n", arguments.size.c_str());
            return 2;
        }
        design->storage = arguments.weights;
        if (arguments.speaking)
            design->spokenPhrase = std::string(kSpokenPhrase);
        folder = arguments.keepModel.empty() ? scratch.path().toStdString() : arguments.keepModel;
        QDir().mkpath(QString::fromStdString(folder));
        if (Status status = writeSyntheticModel(*design, folder); !status) {
            std::fprintf(stderr, "whisper-bench: %s\n", qPrintable(status.error().message));
            return 1;
        }
    }

    // Both sources deliver 16 kHz mono, so the division holds for files recorded at any rate.
    const double audioSeconds = double(samples.size()) / 16000;
    const std::string loadAverageAtStart = bench::loadAverage();

    // Declared before the model, the recogniser and the states, which are given this pool: locals
    // are destroyed in reverse order, so it outlives them all.
    ComputePool pool(arguments.threads);
    resetPeakResidentMemory(); // writing a generated model is not the engine's memory
    auto start = std::chrono::steady_clock::now();
    auto loaded = WhisperModel::load(folder, {arguments.decoderWeights, &pool});
    if (!loaded) {
        std::fprintf(stderr, "whisper-bench: %s\n", qPrintable(loaded.error().message));
        return 1;
    }
    const double loadSeconds = since(start);
    const double residentAfterLoad = processMemoryBytes("VmRSS:");
    const WhisperModel& model = **loaded;
    WhisperRecognizer recognizer(*loaded, &pool);

    // One window on its own, warmed up, for the encoder's throughput. This state goes before the
    // recogniser's runs, so that the peak is what one stream needs, not two.
    auto state = std::make_unique<DecodingState>(model);
    // The first pass only warms up and its time is thrown away with the timings below; the second
    // is the one reported.
    state->prepareWindow(model, samples.data(), samples.size(), pool);
    state->timings = {};
    state->windowSamples.clear(); // encode the same window again, warmed up
    state->prepareWindow(model, samples.data(), samples.size(), pool);
    // Copied now, because measureWorkload encodes again with the same state.
    const double encoderSeconds = state->timings.encoderSeconds;
    // Relies on the window prepared just above.
    const double stepSeconds = secondsPerDecoderStep(model, *state, pool);
    // Every weight page a window needs has been read by now (after load, none need be).
    const double residentAfterFirstWindow = processMemoryBytes("VmRSS:");
    const WorkloadFigures workload =
        measureWorkload(model, *state, samples, arguments.workloadTokens, pool);
    const double melSeconds = state->timings.melSeconds;
    state.reset();
    const double encoderFlops = encoder::flopCount(model.config());

    start = std::chrono::steady_clock::now();
    // Timed apart from the transcription, on the recogniser, so it includes whatever preparation a
    // call with bare samples needs.
    auto detection = recognizer.detectLanguage(samples);
    const double detectSeconds = since(start);

    DecodingOptions options;
    options.language = arguments.language;
    // No fallback leaves one attempt per window, so the decoding work no longer depends on how
    // often a result is rejected.
    if (arguments.singleAttempt)
        options.temperatureFallbackCount = 0;
    DecodingTimings timings;
    start = std::chrono::steady_clock::now();
    auto results = recognizer.transcribe(samples, options, &timings);
    const double transcribeSeconds = since(start);
    // Checked after both calls, so that no error handling falls within the timed spans. If both
    // failed, the transcription's error is the one printed.
    if (!results || !detection) {
        std::fprintf(stderr, "whisper-bench: %s\n",
                     qPrintable((results ? detection.error() : results.error()).message));
        return 1;
    }
    // The peak of the engine's own run, before the comparisons and the limits allocate theirs.
    const double residentPeak = processMemoryBytes("VmHWM:");

    // These four stay empty without --compare-q8 and are all filled with it, so the report tests
    // only the first before reading the others.
    std::optional<double> q8StepSeconds;
    std::optional<Q8Agreement> q8Agreement;
    std::optional<double> pairedQ8Ratio;
    std::optional<double> q8Bytes;
    if (arguments.compareQ8) {
        // A second model from the same files, alive beside the first, since the paired rounds
        // alternate between them. It goes at the end of this block, so only plain figures are
        // carried out of it.
        auto eight = WhisperModel::load(folder, {DecoderWeights::q8, &pool});
        if (!eight) {
            std::fprintf(stderr, "whisper-bench: %s\n", qPrintable(eight.error().message));
            return 1;
        }
        q8Bytes =
            decoder::weightBytesPerToken(**eight) + decoder::crossAttentionBytesPerToken(**eight);
        DecodingState eightState(**eight);
        // Encoded with the 8-bit model itself: each decoder reads the encoding held by its own
        // state.
        eightState.prepareWindow(**eight, samples.data(), samples.size(), pool);
        q8StepSeconds = secondsPerDecoderStep(**eight, eightState, pool);
        // The earlier state of the stored model was released before the recogniser ran, so a new
        // one is prepared on the same samples.
        DecodingState storedState(model);
        storedState.prepareWindow(model, samples.data(), samples.size(), pool);
        q8Agreement = agreementOfQ8(model, storedState, **eight, eightState, pool);
        pairedQ8Ratio = pairedStepRatio(model, storedState, **eight, eightState, pool);
    }

    // The decoder's cost in the real transcription, beside stepSeconds from the isolated steps. A
    // run that decoded nothing reports 0 instead of dividing by zero: 2.4 s over 120 tokens gives
    // 0.02.
    const double perToken =
        timings.decodedTokens ? timings.decoderSeconds / timings.decodedTokens : 0.0;
    const double weightFileBytes = double(fileBytes(folder + "/model.safetensors"));
    JsonObject encoderFigures{{"seconds", encoderSeconds},
                              {"gflop", encoderFlops / 1e9},
                              {"gflops", encoderFlops / 1e9 / encoderSeconds}};
    const double weightBytes = decoder::weightBytesPerToken(model);
    // What the weights would take as f16, whatever type they are kept in; needed for the floor
    // further down.
    const double halfWeightBytes = decoder::weightBytesPerToken(model, TensorType::F16);
    const double crossBytes = decoder::crossAttentionBytesPerToken(model);
    // bytesPerSecond is the rate at which a step gets through its weights and cross-attention
    // data: 400 MB in 0.02 s are 20 GB/s, to be held against the measured bandwidth.
    JsonObject decoderFigures{{"secondsPerToken", perToken},
                              {"tokens", timings.decodedTokens},
                              {"stepSecondsPerToken", stepSeconds},
                              {"weightBytesPerToken", weightBytes},
                              {"crossAttentionBytesPerToken", crossBytes},
                              {"bytesPerSecond", (weightBytes + crossBytes) / stepSeconds}};
    // Two ratios are given: q8TimesStoredStep divides the best rounds of two separate
    // measurements, pairedQ8TimesStoredStep is the median of alternating rounds and suffers less
    // from changing load.
    if (q8StepSeconds) {
        decoderFigures.insert("q8StepSecondsPerToken", *q8StepSeconds);
        decoderFigures.insert("q8TimesStoredStep", *q8StepSeconds / stepSeconds);
        decoderFigures.insert("pairedQ8TimesStoredStep", *pairedQ8Ratio);
        decoderFigures.insert("q8BytesPerToken", *q8Bytes);
        decoderFigures.insert("q8LanguageProbabilityDifference",
                              q8Agreement->languageProbabilityDifference);
        decoderFigures.insert("q8TopOneAgreement", q8Agreement->topOneAgreement);
    }
    if (arguments.measureLimits) {
        const SgemmThroughput sgemm = measureSgemmGflops(model.config(), pool);
        // The same single pass is set against both probe figures, all products and the dense
        // layers alone; the paired figures below come from passes of their own.
        const double achieved = encoderFlops / 1e9 / encoderSeconds;
        encoderFigures.insert("sgemmGflops", sgemm.allProducts);
        encoderFigures.insert("fractionOfSgemm", achieved / sgemm.allProducts);
        encoderFigures.insert("sgemmDenseLayersGflops", sgemm.denseLayers);
        encoderFigures.insert("fractionOfDenseSgemm", achieved / sgemm.denseLayers);
        // Needs no prepareWindow here, since encoderPairedWithSgemm prepares the window in every
        // round.
        DecodingState encoderState(model);
        const PairedSgemm pairedEncoder = encoderPairedWithSgemm(model, encoderState, samples, pool);
        encoderFigures.insert("pairedFractionOfDenseSgemm", pairedEncoder.fractionOfDense);
        encoderFigures.insert("pairedSgemmDenseLayersGflops", pairedEncoder.denseGflops);
        encoderFigures.insert("pairedGflops", pairedEncoder.encoderGflops);
        // One reader serves both uses: its best figure for the plain ratios, and a new measurement
        // in each round of pairedWithBandwidth.
        ReadBandwidth reader(pool);
        const double bandwidth = reader.best();
        decoderFigures.insert("bandwidthGBs", bandwidth / 1e9);
        // The share of the memory bandwidth the decoder makes use of: 16 GB/s out of 20 gives 0.8.
        decoderFigures.insert("fractionOfBandwidth",
                              (weightBytes + crossBytes) / stepSeconds / bandwidth);
        // The goal's floor: what one step must read, the weights and the cross-attention's keys
        // and values once as f16 (whatever this model keeps them in), at the measured bandwidth;
        // the ratio from rounds each paired with a bandwidth pass of its own.
        const double floorBytes =
            halfWeightBytes + decoder::crossAttentionBytesPerToken(model, TensorType::F16);
        // The shortest time a step could take if reading were all it did: 400 MB at 20 GB/s are
        // 0.02 s.
        decoderFigures.insert("f16FloorSecondsPerToken", floorBytes / bandwidth);
        DecodingState pairedState(model);
        // Has to come before the paired rounds, which only run the decoder.
        pairedState.prepareWindow(model, samples.data(), samples.size(), pool);
        const PairedFloor paired =
            pairedWithBandwidth(model, pairedState, reader, floorBytes, pool);
        decoderFigures.insert("timesF16Floor", paired.timesFloor);
        decoderFigures.insert("pairedBandwidthGBs", paired.bandwidth / 1e9);
        decoderFigures.insert("pairedStepSecondsPerToken", paired.stepSeconds);
        // Held against the f16 floor too, not one of its own, so it can be compared with
        // timesF16Floor; 8-bit weights are smaller and may bring it below 1.
        if (q8StepSeconds)
            decoderFigures.insert("q8TimesF16Floor", *q8StepSeconds / (floorBytes / bandwidth));
    }

    // The second load average is taken while this object is built, after all measurements, so the
    // two values show whether the machine was busy at either end.
    const JsonObject report{
        {"model", configJson(model.config())},
        {"threads", arguments.threads},
        {"loadAverageAtStart", QString::fromStdString(loadAverageAtStart)},
        {"loadAverageAtEnd", QString::fromStdString(bench::loadAverage())},
        {"audioSeconds", audioSeconds},
        {"language", languageJson(*detection)},
        {"results", resultsJson(*results)},
        {"timings", JsonObject{{"loadSeconds", loadSeconds},
                               {"q8Origin", quantisedOriginName(model.quantisedOrigin())},
                               {"melSeconds", melSeconds},
                               {"encoderSeconds", encoderSeconds},
                               {"detectLanguageSeconds", detectSeconds},
                               {"transcribeSeconds", transcribeSeconds},
                               {"windows", timings.windows},
                               {"fallbacks", timings.fallbacks},
                               {"reusedEncodings", timings.reusedEncodings},
                               {"decoderSecondsPerToken", perToken}}},
        {"encoder", encoderFigures},
        {"decoder", decoderFigures},
        {"memory",
         JsonObject{{"residentBytesAfterLoad", residentAfterLoad},
                    {"residentBytesAfterFirstWindow", residentAfterFirstWindow},
                    {"residentBytesPeak", residentPeak},
                    {"weightFileBytes", weightFileBytes},
                    {"peakTimesWeightFile", residentPeak / weightFileBytes},
                    {"weightType", weightTypeName(model.weights().tokenEmbedding)},
                    {"decoderWeightType", weightTypeName(model.weights().outputProjection)}}},
        {"realTimeFactor", transcribeSeconds / audioSeconds},
        {"workload", JsonObject{{"windowSeconds", workload.windowSeconds},
                                {"tokens", workload.tokens},
                                {"seconds", workload.seconds},
                                {"realTimeFactor", workload.seconds / workload.windowSeconds}}},
    };
    const QByteArray text = writeJson(report, {.pretty = true});
    // Written by length, and to stdout alone; the errors above go to stderr, so the output can be
    // piped straight into a JSON reader.
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

// The parser, the usage text and the run are handed over as functions.
int main(int argc, char** argv)
{
    return quillon::bench::benchMain(argc, argv, parseArguments, usage, run);
}
