/*
 * Runs on-device speech recognition on an audio file and prints the result. runTranscribe passes
 * the file on whole, while runLocalStream feeds it in timed pieces, as live audio would arrive,
 * and measures how long the result takes once feeding ends. Both end with status 0 even on
 * failure, so only the printed text tells the two apart.
 */
#include "diagnostics/speech/TranscriptionChecks.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "diagnostics/speech/SegmentLine.h"
#include "diagnostics/speech/StreamPace.h"
#include "recording/AudioLoading.h"
#include "speech/FileTranscription.h"
#include "speech/LocalRecognitionError.h"
#include "speech/LocalStreamTranscriber.h"

#include <QFile>

#include <cstdio>

namespace quillon::diagnostics {

namespace {

constexpr std::size_t kPieceSamples = 1600; // 100 ms
// Must stay kPieceSamples / 16000, or pace 1 would no longer feed the audio in real time.
constexpr double kPieceSeconds = 0.1;

void printLine(const QString& line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    // Flushed per line, since piped output is otherwise block buffered and progress would show
    // late.
    std::fflush(stdout);
}

} // namespace

Task<int> runTranscribe(Arguments arguments)
{
    const QStringList& list = arguments.list();
    // Needs at least three arguments: the file stands at 2 and everything after it is a word; with
    // none left the list is empty.
    std::vector<QString> words(list.begin() + 3, list.end());
    const LocalResult<TranscriptOutput> output = co_await transcribeFile(
        list.at(2), words, [](const QString& text) { printLine(QStringLiteral("… ") + text); });
    if (!output) {
        printLine(QStringLiteral("失败: ") + output.error().description());
        co_return 0;
    }
    printLine(QStringLiteral("language: ") + output->language.value_or(QStringLiteral("-")));
    for (const SpeechSegment& segment : output->segments)
        printLine(QString::asprintf("[%.1f-%.1f] ", segment.start, segment.end) + segment.text);
    co_return 0;
}

Task<int> runLocalStream(Arguments arguments)
{
    const QString file = arguments.value(2);
    const double pace = streamPace(arguments);
    const std::optional<QString> reportPath = arguments.option(QStringLiteral("--json"));
    const AudioSamples loaded = loadAudioSamples(file);
    if (!loaded) {
        printLine(QStringLiteral("失败: ") + loaded.error().description());
        co_return 0;
    }
    const std::vector<float>& samples = *loaded;
    // The load is timed on its own and finished before the first push, so it does not count in the
    // latency below.
    const double loadStart = currentClock().hostTime();
    if (const LocalResult<LocalRecognizerPtr> loaded = co_await WhisperHost::shared().load();
        !loaded) {
        printLine(QStringLiteral("失败: ") + loaded.error().description());
        co_return 0;
    }
    printLine(QString::asprintf("模型加载 %.1f 秒", currentClock().hostTime() - loadStart));

    const auto stream = LocalStreamTranscriber::create(0);
    for (std::size_t at = 0; at < samples.size(); at += kPieceSamples) {
        // The last piece may be shorter: 4000 samples go out as 1600, 1600 and 800, the last
        // stamped 3200 / 16000 = 0.2 s.
        const auto end = samples.begin() + long(std::min(samples.size(), at + kPieceSamples));
        stream->push(std::vector<float>(samples.begin() + long(at), end), double(at) / 16000);
        // Pace 2 waits 0.05 s per piece, twice as fast as real time.
        co_await after(Seconds(kPieceSeconds / pace));
    }
    // Taken after the wait that follows the last piece, so the latency covers finish() alone.
    const double stop = currentClock().hostTime();
    const auto output = co_await stream->finish(
        [](const QString& label) { printLine(QStringLiteral("… ") + label); });
    const double latency = currentClock().hostTime() - stop;

    printLine(QString::asprintf("音频 %.1f 秒，%.1f 倍速；停止后 %.2f 秒拿到结果",
                                double(samples.size()) / 16000, pace, latency) +
              (output ? QString() : QStringLiteral("（失败）")));
    if (output) {
        for (const SpeechSegment& segment : output->segments)
            printLine(segmentLine(segment));
    }
    printLine(QStringLiteral("语言: ") +
              (output ? output->language.value_or(QStringLiteral("-")) : QStringLiteral("-")));
    // A failed run writes no report, and an absent language becomes JSON null here, not the
    // printed dash.
    if (reportPath && output) {
        JsonArray segments;
        for (const SpeechSegment& segment : output->segments)
            segments.emplace_back(
                JsonObject{{"text", segment.text}, {"start", segment.start}, {"end", segment.end}});
        const JsonObject report{
            {"latency", latency},
            {"language", output->language ? JsonValue(*output->language) : JsonValue()},
            {"segments", segments}};
        QFile out(*reportPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(writeJson(report)) < 0)
            printLine(QStringLiteral("失败: ") + out.errorString());
    }
    co_return 0;
}

} // namespace quillon::diagnostics
