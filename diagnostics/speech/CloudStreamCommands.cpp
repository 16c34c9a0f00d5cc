/*
 * Sends recorded audio to cloud transcription in two ways: runReplay hands over a whole recording,
 * while runCloudStream feeds a file to a live session in paced chunks and measures how long the
 * result takes after the last one. The stream's options are parsed first and installed as session
 * hooks before the session is created. A screen text, if given, goes to the session before it
 * starts, and its backstop words are applied to the finished transcript. Results go to standard
 * output, notes on vocabulary and screen terms to standard error, and a JSON report to a file on
 * request.
 */
#include "diagnostics/speech/CloudStreamCommands.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "diagnostics/speech/SegmentLine.h"
#include "diagnostics/speech/StreamPace.h"
#include "recording/AudioLoading.h"
#include "session/ScreenTerms.h"
#include "speech/CloudFailure.h"
#include "speech/CloudReplay.h"
#include "speech/CloudSessionHooks.h"
#include "speech/CloudTranscriber.h"
#include "text/PinyinBackstop.h"
#include "vocabulary/Vocabulary.h"

#include <QFile>

#include <cstdio>

namespace quillon::diagnostics {

namespace {

constexpr double kFinishLimit = 3.0;

// Flushed after each line, because standard output is held back in a buffer when it goes to a pipe
// or a file, and would then appear long after the notes on standard error.
void printLine(const QString& line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

// Adds no line end, unlike printLine; a text that needs one must bring it along.
void printError(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// The screen read of a text file: its text as the one line of the column.
std::shared_ptr<const ScreenContextRead> screenReadOf(const QString& path)
{
    // A screen's worth of text, with room to spare.
    constexpr qint64 kScreenTextLimitBytes = 4 << 20;
    // A file that cannot be read is reported and then counts as an empty text, so the stream still
    // runs, with a column that holds one empty line.
    const Result<QByteArray> bytes = readRegularFile(path, kScreenTextLimitBytes);
    if (!bytes)
        printError(bytes.error().message);
    const QString text = bytes ? QString::fromUtf8(*bytes) : QString();
    ScreenContext::Read read;
    read.source = QStringLiteral("file");
    read.column = QStringList{text};
    const ScreenContext::Read extracted = ScreenContext::extractTerms(read);
    // The closure holds its own copy of the finished read, since it runs on the pool and must not
    // depend on this function's locals.
    const auto holder =
        ScreenContextRead::start([extracted] { return extracted; }, currentClock().uptime());
    // The read is done at once; wait for its one step on the pool.
    holder->waitValue(currentClock().uptime() + 1);
    return holder;
}

// The "unsure" key is written only when the segment has such a list, so a reader can tell a
// segment without the list from one whose list is empty.
JsonArray segmentObjects(const std::vector<SpeechSegment>& segments, bool withUnsure)
{
    JsonArray list;
    for (const SpeechSegment& segment : segments) {
        JsonObject object{{"text", segment.text}, {"start", segment.start}, {"end", segment.end}};
        if (withUnsure && segment.unsure) {
            JsonArray unsure;
            for (const int position : *segment.unsure)
                unsure.emplace_back(position);
            object.insert(QStringLiteral("unsure"), unsure);
        }
        list.emplace_back(object);
    }
    return list;
}

} // namespace

// The QString alternative is the message for the user. Parsing stops at the first bad option, so
// only one is reported at a time.
std::variant<CloudStreamOptions, QString> parseCloudStreamOptions(const Arguments& arguments)
{
    CloudStreamOptions options;
    options.file = arguments.value(2);
    options.pace = streamPace(arguments);
    options.reportPath = arguments.option(QStringLiteral("--json"));
    if (const auto soniox = arguments.option(QStringLiteral("--soniox"))) {
        // Text that is not JSON and JSON of another kind, such as [1], are refused with the same
        // message, before any audio is loaded.
        const Result<JsonValue> parsed = parseJson(soniox->toUtf8());
        if (!parsed || !parsed->isObject())
            return QStringLiteral("--soniox 后面要跟一个 JSON 对象");
        options.sonioxOverrides = parsed->toObject();
    }
    options.keepTokens = arguments.list().contains(QStringLiteral("--tokens"));
    // Without the option the provider stays empty and nothing is forced; only a name that
    // providerFromName does not know is an error.
    if (const auto provider = arguments.option(QStringLiteral("--provider"))) {
        options.provider = providerFromName(*provider);
        if (!options.provider)
            return QStringLiteral("--provider 只能是 soniox 或 elevenlabs");
    }
    options.screenTextPath = arguments.option(QStringLiteral("--screen-text"));
    return options;
}

QString vocabularyLine(const Arguments& arguments)
{
    if (!arguments.useVocabulary())
        return QStringLiteral(
            "词表：空（调试命令默认不带；要带调试版的词表加 --use-vocabulary）\n");
    return QStringLiteral("词表：调试版自己的（%1 个词，--use-vocabulary）\n")
        .arg(Vocabulary::terms().size());
}

// The arguments are taken by value because a coroutine can outlive the call that started it; a
// reference could dangle once it resumes after co_await. A failed replay is printed as a result
// and still gives status 0.
Task<int> runReplay(Arguments arguments)
{
    const double start = currentClock().hostTime();
    const CloudResult<TranscriptOutput> output =
        co_await replayRecording(arguments.value(2), std::nullopt);
    if (!output) {
        printLine(QString::asprintf("重推失败（%.1f 秒）：", currentClock().hostTime() - start) +
                  describeCloudError(output.error()));
        co_return 0;
    }
    printLine(QString::asprintf("重推完成，耗时 %.1f 秒，%d 句", currentClock().hostTime() - start,
                                int(output->segments.size())));
    for (const SpeechSegment& segment : output->segments)
        printLine(segmentLine(segment));
    co_return 0;
}

// Status 1 is for options that do not parse. A failed load, a failed transcription and an
// unwritten report all end with 0, so a script has to look at the output, or at "ok" in the
// report.
Task<int> runCloudStream(Arguments arguments)
{
    printError(vocabularyLine(arguments));
    auto parsed = parseCloudStreamOptions(arguments);
    if (const QString* message = std::get_if<QString>(&parsed)) {
        printLine(*message);
        co_return 1;
    }
    const CloudStreamOptions options = std::get<CloudStreamOptions>(std::move(parsed));
    CloudSessionHooks hooks{.forcedProvider = options.provider,
                            .sonioxOverrides = options.sonioxOverrides,
                            .keepFinalTokens = options.keepTokens};
    // A named local, so the hooks stay in force across each co_await until the coroutine ends; an
    // unnamed temporary would be undone at the end of this statement.
    const ScopedOverride<CloudSessionHooks> useHooks(hooks);

    const AudioSamples loaded = loadAudioSamples(options.file);
    // Ends before a session exists, so no JSON report is written in this case, even when one was
    // asked for.
    if (!loaded) {
        printLine(QStringLiteral("失败: ") + withoutQueryStrings(loaded.error().description()));
        co_return 0;
    }
    const QByteArray pcm = pcm16FromSamples(*loaded);
    const auto session = CloudTranscriber::create(0);
    std::shared_ptr<const ScreenContextRead> screen;
    std::optional<ScreenContext::Read> screenRead;
    if (options.screenTextPath) {
        screen = screenReadOf(*options.screenTextPath);
        // screenReadOf has already waited for the read, so a deadline of 0 fetches the value
        // without further waiting.
        screenRead = screen->waitValue(0);
        session->setScreenContext(screen);
        printError(QStringLiteral("屏幕词（%1 个）：").arg(screenRead->terms.size()) +
                   screenRead->terms.join(u' ') + u'\n');
    }
    session->start();
    // mid() returns a shorter piece at the end, so the last bytes are sent even when the size is
    // no multiple of the chunk. The time passed along is the chunk's place in the audio, which
    // does not change with the pace.
    for (qsizetype at = 0; at < pcm.size(); at += CloudAudioPath::kChunkBytes) {
        session->push(pcm.mid(at, CloudAudioPath::kChunkBytes),
                      double(at) / CloudAudioPath::kBytesPerSecond);
        // At pace 1 the pause is 0.1 s, at pace 2 it is 0.05 s. It comes on top of the time push()
        // takes, so the real rate lies a little below the pace asked for.
        co_await after(Seconds(0.1 / options.pace));
    }
    // Taken after the last chunk's pause, so the latency covers finish() alone.
    const double stop = currentClock().hostTime();
    const std::optional<TranscriptOutput> output = co_await session->finish(kFinishLimit);
    const double latency = currentClock().hostTime() - stop;
    const double audioSeconds = double(pcm.size()) / CloudAudioPath::kBytesPerSecond;
    // Fetched in either case, but printed and reported only when there is no transcript.
    const QString error = describeCloudError(session->failure());
    printLine(QString::asprintf("音频 %.1f 秒，实际上传 %.1f 秒，%.1f 倍速；停止后 %.2f 秒拿到结果",
                                audioSeconds, session->sentSeconds(), options.pace, latency) +
              (output ? QString() : QStringLiteral("（失败：") + error + QStringLiteral("）")));
    if (output) {
        for (const SpeechSegment& segment : output->segments)
            printLine(segmentLine(segment));
    }
    printLine(QStringLiteral("语言: ") +
              (output ? output->language.value_or(QStringLiteral("-")) : QStringLiteral("-")) +
              QStringLiteral(" 模型: ") + (output ? output->model : QStringLiteral("-")));
    // Stays empty unless there are both a screen text and a transcript. The segments printed above
    // are the ones from before the swaps.
    std::optional<PinyinBackstop::ApplyResult> backstop;
    if (screenRead && output) {
        backstop = PinyinBackstop::apply(*output, screenRead->backstopWords);
        if (!backstop->swaps.empty()) {
            QStringList swaps;
            for (const PinyinBackstop::Swap& swap : backstop->swaps)
                swaps.append(swap.from + QStringLiteral("→") + swap.to);
            printLine(QStringLiteral("拼音兜底: ") + swaps.join(u' '));
        }
    }
    if (!options.reportPath)
        co_return 0;
    // A failed run has the same keys as a good one: language and model then hold an empty
    // JsonValue, and "segments" an empty list.
    JsonObject report{
        {"ok", bool(output)},
        {"error", output ? JsonValue() : JsonValue(error)},
        {"latency", latency},
        {"audioSeconds", audioSeconds},
        {"speed", options.pace},
        {"uploadedSeconds", session->sentSeconds()},
        {"language", output && output->language ? JsonValue(*output->language) : JsonValue()},
        {"model", output ? JsonValue(output->model) : JsonValue()},
        {"segments",
         segmentObjects(output ? output->segments : std::vector<SpeechSegment>{}, true)}};
    // backstop is set only when screenRead is, so screenRead needs no check of its own here.
    if (backstop) {
        JsonArray terms;
        for (const QString& term : screenRead->terms)
            terms.emplace_back(term);
        JsonArray swaps;
        for (const PinyinBackstop::Swap& swap : backstop->swaps)
            swaps.emplace_back(swap.toJson());
        report.insert(QStringLiteral("screenTerms"), terms);
        report.insert(QStringLiteral("screenTermsSent"), session->screenTermsSent());
        report.insert(QStringLiteral("backstopSwaps"), swaps);
        // The transcript after the swaps, next to "segments" with the text as it was received, so
        // that the two can be compared.
        report.insert(QStringLiteral("backstopSegments"),
                      segmentObjects(backstop->output.segments, false));
    }
    if (options.keepTokens)
        report.insert(QStringLiteral("tokens"), session->debugFinal());
    QFile out(*options.reportPath);
    // An earlier report at this path is replaced. Sorted keys keep the order the same from run to
    // run, so two reports can be compared as text.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(writeJson(report, {.sortedKeys = true})) < 0)
        printLine(QStringLiteral("失败: ") + out.errorString());
    co_return 0;
}

} // namespace quillon::diagnostics
