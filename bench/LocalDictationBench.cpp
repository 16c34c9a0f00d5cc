// The road a user takes on the device, timed: the real program, started as a user starts it with
// a fresh home folder, in on-device mode, its model downloaded from a loopback hub by the program
// itself on the first dictation. The model is synthetic, of the real shapes, and speaks
// (SpokenScript): the compute per window and per token is the real engine's, and each window
// gives English beyond doubt and one phrase, then end of text, so the program locks the language
// while the user speaks, stops decoding where a trained model would and pastes words. Then each
// dictation holds Right Ctrl while espeak-ng speech of about 5 s and then 10 s plays into the
// microphone's sink, with a text editor (Mousepad) in front, and prints as JSON beside the
// machine's load: the time from the key's release to the phrase in the editor (its text read
// over AT-SPI, which a GTK application serves on a user's desktop as well) and to the end of the
// session (its diagnostics written once the paste is sent, a few milliseconds before the editor
// shows the text). A dictation after the download and before the timed ones loads the model, as
// a user's first one does. The program's "[local]" debug lines, printed with the figures, say how
// long each segment's transcription took.
//
// Beside each time, the pill's frames while the key was held and from its release to the
// session's end, as the X server saw them painted: how smoothly the pill moved while the engine
// had every core.
//
// The program's compute threads follow the processors it may run on (a light share of at most 8
// while the user speaks, every core from key-up): "--cores N" starts it on the first N
// processors, as on a machine of N cores, which with N = 8 gives 8 threads after key-up too; the
// program has no switch of its own for that width.
//
//     QUILLON_DESKTOP=as-user tests/support/desktop-session
//         build/default/bench/local-dictation-bench [--size small|large-v3-turbo]
//         [--spoken-language CODE] [--dictations N] [--cores N]

#include "bench/BenchArguments.h"
#include "bench/DesktopDictation.h"
#include "bench/EditorField.h"
#include "bench/WindowFrames.h"
#include "core/Json.h"
#include "platform/whisper/SyntheticModel.h"
#include "tests/support/MockModelHub.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>

#include <cstdio>
#include <optional>

#include <sched.h>

using namespace quillon;
using namespace quillon::bench;

namespace {

constexpr const char* kProgram = "local-dictation-bench";
constexpr int kMaxDictations = 20;
// The model's download and first load, turbo's included, on a busy machine.
constexpr int kInstallLimitMs = 600000;
// While the text and the session's end are awaited, the editor and the sessions are read this
// often.
constexpr int kPollTogetherMs = 5;
constexpr int kSettleAfterStartMs = 2000;
constexpr int kAfterDictationMs = 1000;
const char* const kOwner = "quillon-bench";
const char* const kModelFiles[] = {"config.json", "model.safetensors", "tokenizer.json"};
// The pill's window and its tick (pill/PillWindow), which moves its animations on.
const char* const kPillTitle = "Quillon pill";
constexpr double kPillTickMs = 1000.0 / 30;

struct Arguments
{
    std::string size = "large-v3-turbo";
    QString spokenLanguage; // automatic when empty
    int dictations = 2;
    int cores = 0; // every processor the bench may run on
    bool help = false;
};

void usage(std::FILE* to)
{
    std::fprintf(to, "usage: %s [--size small|large-v3-turbo|tiny-80] [--spoken-language CODE]"
                     " [--dictations N] [--cores N]\n"
                     "Run it under QUILLON_DESKTOP=as-user tests/support/desktop-session.\n"
                     "--cores: the program runs on the first N processors (all by default).\n",
                 kProgram);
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
        if (name != "--size" && name != "--spoken-language" && name != "--dictations" &&
            name != "--cores") {
            std::fprintf(stderr, "%s: unknown argument %s\n", kProgram, name.c_str());
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs a value\n", kProgram, name.c_str());
            return std::nullopt;
        }
        const char* value = argv[++i];
        if (name == "--size")
            arguments.size = value;
        else if (name == "--spoken-language")
            arguments.spokenLanguage = QString::fromLatin1(value);
        else if (name == "--cores") {
            if (!bench::parseWholeNumber(kProgram, name, value, 1, CPU_SETSIZE, arguments.cores))
                return std::nullopt;
        } else if (!bench::parseWholeNumber(kProgram, name, value, 1, kMaxDictations,
                                            arguments.dictations))
            return std::nullopt;
    }
    return arguments;
}

std::optional<QByteArray> fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Serves the model folder's files on the hub and gives the manifest that names them.
std::optional<QByteArray> publish(const QString& folder, const QString& name,
                                  testing::MockModelHub& hub)
{
    JsonArray files;
    for (const char* file : kModelFiles) {
        auto bytes = fileBytes(folder + u'/' + QLatin1String(file));
        if (!bytes)
            return std::nullopt;
        files.push_back(JsonObject{
            {"path", QString::fromLatin1(file)},
            {"size", std::int64_t(bytes->size())},
            {"sha256",
             QString::fromLatin1(
                 QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex())}});
        hub.serve("/" + std::string(kOwner) + "/" + name.toStdString() + "/resolve/main/" + file,
                  std::move(*bytes));
    }
    const JsonObject variant{{"name", name},
                             {"owner", QString::fromLatin1(kOwner)},
                             {"repository", name},
                             {"revision", "main"},
                             {"files", files}};
    return writeJson(JsonObject{{"variants", JsonArray{variant}}});
}

// Whether the program's copy of the weights is in place: a model.safetensors of that size
// anywhere in its data folders.
bool installed(const QTemporaryDir& home, qint64 weightBytes)
{
    QDirIterator files(home.filePath(QStringLiteral(".local")),
                       {QStringLiteral("model.safetensors")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (QFileInfo(files.next()).size() == weightBytes)
            return true;
    }
    return false;
}

// The recogniser named in the newest finished session's transcript ("local" on the device).
QString newestTranscriptModel(const QDir& data)
{
    const QStringList sessions =
        data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (auto session = sessions.rbegin(); session != sessions.rend(); ++session) {
        const auto bytes = fileBytes(data.filePath(*session + QStringLiteral("/transcript.json")));
        if (!bytes)
            continue;
        const Result<JsonValue> parsed = parseJson(*bytes);
        return parsed ? (*parsed)["model"].toString() : QString();
    }
    return {};
}

// Seconds of a 16-bit mono WAV file with the canonical 44-byte header espeak-ng writes.
double wavSeconds(const QString& path)
{
    const auto bytes = fileBytes(path);
    if (!bytes || bytes->size() <= 44)
        return 0;
    const auto* header = reinterpret_cast<const unsigned char*>(bytes->constData());
    const unsigned rate = header[24] | header[25] << 8 | header[26] << 16 | unsigned(header[27]) << 24;
    return rate ? double(bytes->size() - 44) / 2 / rate : 0;
}

// The first `count` processors this process may run on; none when it may run on fewer.
std::optional<cpu_set_t> firstProcessors(int count)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return std::nullopt;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    if (taken < count)
        return std::nullopt;
    return chosen;
}

JsonValue framesJson(const FrameFigures& figures)
{
    return JsonObject{{"frames", figures.frames},
                      {"medianIntervalMs", figures.medianMs},
                      {"p95IntervalMs", figures.p95Ms},
                      {"longestIntervalMs", figures.longestMs},
                      {"intervalsOverTwoTicks", figures.missed}};
}

struct Utterance
{
    const char* label;
    QString sentence;
};

int run(const Arguments& arguments)
{
    auto design = whisper::syntheticModelSpec(arguments.size);
    if (!design)
        return std::fprintf(stderr, "%s: unknown size %s\n", kProgram, arguments.size.c_str()), 2;
    design->storage = whisper::TensorType::F16;
    design->spokenPhrase = std::string(whisper::kSpokenPhrase);
    const QString phrase =
        QString::fromUtf8(whisper::kSpokenPhrase.data(), qsizetype(whisper::kSpokenPhrase.size()))
            .trimmed();

    LoopbackServices services;
    testing::MockModelHub hub;
    QTemporaryDir home;
    QTemporaryDir modelFolder;
    if (!whisper::writeSyntheticModel(*design, modelFolder.path().toStdString()))
        return std::fprintf(stderr, "%s: cannot write the model\n", kProgram), 1;
    const QString name = QStringLiteral("bench-") + QString::fromStdString(arguments.size);
    const auto manifest = publish(modelFolder.path(), name, hub);
    const qint64 weightBytes =
        QFileInfo(modelFolder.filePath(QStringLiteral("model.safetensors"))).size();
    const QString manifestPath = home.filePath(QStringLiteral("manifest.json"));
    QFile manifestFile(manifestPath);
    if (!manifest || !manifestFile.open(QIODevice::WriteOnly) ||
        manifestFile.write(*manifest) != manifest->size())
        return std::fprintf(stderr, "%s: cannot publish the model\n", kProgram), 1;
    manifestFile.close();

    // The desktop's microphone is the monitor of its one output, which the program would lower
    // or mute while it records as soon as it hears the speech playing there; a user's
    // microphone hears the room, not the output.
    JsonObject settings{{"featureAccount", false},
                        {"transcriptionMode", "local"},
                        {"whisperModel", name},
                        {"duckOtherAudio", "off"}};
    if (!arguments.spokenLanguage.isEmpty())
        settings.insert("spokenLanguages", JsonArray{arguments.spokenLanguage});
    if (!writeSettings(home, writeJson(settings)))
        return std::fprintf(stderr, "%s: cannot write the settings\n", kProgram), 1;

    const Utterance utterances[] = {
        {"5s", QStringLiteral("Please open the settings window and check the network, then send "
                              "the report to the team.")},
        {"10s", QStringLiteral("Please open the settings window and check the network, then send "
                               "the report to the whole team before lunch, and remind me about "
                               "the meeting tomorrow morning in the large room upstairs.")},
    };

    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return std::fprintf(stderr, "%s: no X display (run it under desktop-session)\n", kProgram),
               1;
    // The program reads the hub and the manifest from its environment: the bench's stand-in for
    // the public hub and its published list.
    qputenv("QUILLON_HUB", hub.address().toUtf8());
    qputenv("QUILLON_MODEL_MANIFEST", manifestPath.toUtf8());
    // Its debug lines say what each segment's transcription took; they change nothing else.
    qputenv("QUILLON_DEBUG", "1");
    QProcess quillon;
    if (arguments.cores > 0) {
        const std::optional<cpu_set_t> processors = firstProcessors(arguments.cores);
        if (!processors)
            return std::fprintf(stderr, "%s: fewer than %d processors to run on\n", kProgram,
                                arguments.cores),
                   2;
        quillon.setChildProcessModifier(
            [processors = *processors] { sched_setaffinity(0, sizeof processors, &processors); });
    }
    if (!startQuillon(quillon, home, services))
        return std::fprintf(stderr, "%s: the program did not start\n", kProgram), 1;
    QThread::msleep(kSettleAfterStartMs);
    // In front of the program, as the application a user dictates into.
    const QString notes = home.filePath(QStringLiteral("notes.txt"));
    QFile emptyNotes(notes);
    if (!emptyNotes.open(QIODevice::WriteOnly))
        return std::fprintf(stderr, "%s: cannot write the editor's file\n", kProgram), 1;
    emptyNotes.close();
    const std::unique_ptr<EditorField> editor =
        EditorField::open(notes, userEnvironment(home, services));
    if (!editor)
        return std::fprintf(stderr, "%s: the editor's text did not take the keyboard\n", kProgram),
               1;
    const auto phrasesInEditor = [&]() -> qsizetype {
        const std::optional<QString> text = editor->text();
        return text ? text->count(phrase) : 0;
    };

    const QDir data(home.filePath(QStringLiteral(".quillon")));
    const auto warmUp = speechFile(home, QStringLiteral("Hello."));
    // The first dictation in on-device mode without the model starts its download.
    if (!warmUp)
        return std::fprintf(stderr, "%s: espeak-ng failed\n", kProgram), 1;
    dictate(x, *warmUp, kHeldMs);
    if (!waitFor([&] { return installed(home, weightBytes); }, kInstallLimitMs)) {
        home.setAutoRemove(false);
        return std::fprintf(stderr, "%s: the model was not installed; log in %s\n", kProgram,
                            qPrintable(home.filePath(QStringLiteral("quillon.log")))),
               1;
    }
    waitFor([&] { return finishedSessions(data) >= 1; }, kFinishLimitMs);
    QThread::msleep(kAfterDictationMs);
    // The first dictation with the model in place loads it, as a user's first after the download.
    dictate(x, *warmUp, kHeldMs);
    waitFor([&] { return finishedSessions(data) >= 2; }, kFinishLimitMs);
    QThread::msleep(kAfterDictationMs);

    // The pill's window is there once a dictation has shown it.
    std::unique_ptr<WindowFrames> pillFrames = WindowFrames::watch(x, kPillTitle);
    if (!pillFrames)
        return std::fprintf(stderr, "%s: no pill window to watch, or no Damage extension\n",
                            kProgram),
               1;

    JsonObject figures;
    int sessions = finishedSessions(data);
    for (const Utterance& utterance : utterances) {
        const auto speech = speechFile(home, utterance.sentence);
        if (!speech)
            return std::fprintf(stderr, "%s: espeak-ng failed\n", kProgram), 1;
        JsonArray times;
        for (int n = 0; n < arguments.dictations; ++n) {
            const std::string loadBefore = bench::loadAverage();
            const qsizetype phrasesBefore = phrasesInEditor();
            const unsigned long pressed = pillFrames->serverTime();
            const QElapsedTimer sinceRelease = dictate(x, *speech, kHeldWhileSpeaking);
            const unsigned long released = pillFrames->serverTime();
            // Both watched at once: each time is when its poll first saw it.
            std::optional<double> toText, toSessionEnd;
            waitFor(
                [&] {
                    if (!toText && phrasesInEditor() > phrasesBefore)
                        toText = double(sinceRelease.nsecsElapsed()) / 1e9;
                    if (!toSessionEnd && finishedSessions(data) > sessions)
                        toSessionEnd = double(sinceRelease.nsecsElapsed()) / 1e9;
                    return toText && toSessionEnd;
                },
                kFinishLimitMs, kPollTogetherMs);
            const unsigned long ended = pillFrames->serverTime();
            if (!toText) {
                home.setAutoRemove(false);
                return std::fprintf(stderr, "%s: the phrase did not reach the editor; log in %s\n",
                                    kProgram,
                                    qPrintable(home.filePath(QStringLiteral("quillon.log")))),
                       1;
            }
            if (!toSessionEnd) {
                home.setAutoRemove(false);
                return std::fprintf(stderr, "%s: a dictation did not finish; log in %s\n",
                                    kProgram,
                                    qPrintable(home.filePath(QStringLiteral("quillon.log")))),
                       1;
            }
            sessions = finishedSessions(data);
            times.push_back(
                JsonObject{{"keyUpToTextSeconds", *toText},
                           {"keyUpToSessionEndSeconds", *toSessionEnd},
                           {"phrasesPasted", int(phrasesInEditor() - phrasesBefore)},
                           {"speechSeconds", wavSeconds(*speech)},
                           {"recogniser", newestTranscriptModel(data)},
                           {"pillFramesWhileHeld",
                            framesJson(pillFrames->between(pressed, released, kPillTickMs))},
                           {"pillFramesAfterKeyUp",
                            framesJson(pillFrames->between(released, ended, kPillTickMs))},
                           {"loadAverageBefore", QString::fromStdString(loadBefore)},
                           {"loadAverageAfter", QString::fromStdString(bench::loadAverage())}});
            QThread::msleep(kAfterDictationMs);
        }
        figures.insert(QString::fromLatin1(utterance.label), times);
    }
    pillFrames.reset(); // it speaks through the display
    XCloseDisplay(x);
    quillon.terminate();
    quillon.waitForFinished(kStartLimitMs);

    JsonArray segmentLines;
    if (const auto log = fileBytes(home.filePath(QStringLiteral("quillon.log")))) {
        for (const QByteArray& line : log->split('\n'))
            if (line.startsWith("[local]"))
                segmentLines.push_back(QString::fromUtf8(line));
    }
    const JsonObject report{
        {"model", QString::fromStdString(arguments.size)},
        {"segmentLines", segmentLines},
        {"spokenLanguage", arguments.spokenLanguage.isEmpty() ? QStringLiteral("automatic")
                                                              : arguments.spokenLanguage},
        {"cores", arguments.cores > 0 ? JsonValue(arguments.cores) : JsonValue("all")},
        {"dictations", figures}};
    std::fputs(writeJson(report, {.sortedKeys = true, .pretty = true}).append('\n').constData(),
               stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return quillon::bench::benchMain(argc, argv, parseArguments, usage, run);
}
