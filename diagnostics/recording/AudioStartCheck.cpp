/*
 * Measures how long a real recording takes to begin after a simulated key press, and how soon its
 * first audio arrives. The runner walks a fixed plan of labelled series, hands each trial the
 * series to append to, and prints one line when a series is done. A trial that gets to its end
 * listens for a second, stores its figures, stops the recorder, ends the screen read and only then
 * removes its temporary folder.
 */
#include "diagnostics/recording/AudioStartCheck.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "platform/Displays.h"
#include "platform/Microphone.h"
#include "recording/ScreenRecorder.h"

#include <QDir>
#include <QUuid>

#include <cmath>
#include <mutex>
#include <optional>

namespace quillon {

namespace {

constexpr double kListenSeconds = 1.0;

QString listText(const std::vector<long>& values)
{
    QStringList parts;
    for (long value : values)
        parts << QString::number(value);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

long wholeMilliseconds(double seconds)
{
    // Truncates toward zero: 0.0129 s gives 12, and -0.0005 s gives 0.
    return long(std::trunc(seconds * 1000));
}

Task<void> runTrial(AudioStartSeries& series, bool withRead, const ScreenContextStarter& startRead,
                    const LineSink& print)
{
    const QString folder = QDir(privateTempRoot())
                               .filePath(QStringLiteral("quillon-audio-start-")
                                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QDir().mkpath(folder);
    // Taken after the folder exists, so disk work is not counted, and before the read starts, so
    // the cost of launching it is.
    const double press = currentClock().hostTime();
    std::function<void()> finishRead;
    if (withRead && startRead)
        finishRead = startRead();
    ScreenRecorder recorder;
    const RecordingStatus begun =
        co_await recorder.start(QDir(folder).filePath(QStringLiteral("rec.mp4")));
    if (!begun) {
        print(QStringLiteral("开始失败：") + begun.error().description());
        co_return;
    }
    const double started = currentClock().hostTime();
    // What an attached recogniser would see: the moment the first buffer reaches it.
    auto firstHandled = std::make_shared<std::pair<std::mutex, std::optional<double>>>();
    recorder.setOnAudio([firstHandled](const platform::AudioBuffer&) {
        std::lock_guard guard(firstHandled->first);
        if (!firstHandled->second)
            firstHandled->second = currentClock().hostTime();
    });
    co_await after(Seconds(kListenSeconds));
    series.toStart.push_back(wholeMilliseconds(recorder.t0() - press));
    // A trial with no buffer by now adds to toStart only, so the three lists can differ in length
    // and their positions need not match.
    if (const auto firstAudio = recorder.firstAudioAt()) {
        series.toFirstAudio.push_back(wholeMilliseconds(*firstAudio - press));
        // Press at 10.0, first audio at 10.12 and start returning at 10.3 give 180. Audio that
        // arrives after the return gives a negative difference, clamped to 0.
        series.beforeAttach.push_back(std::max(0L, wholeMilliseconds(started - *firstAudio)));
    }
    // A stop failure does not end the check.
    (void)co_await recorder.stop();
    if (finishRead)
        finishRead();
    removeTree(folder);
}

} // namespace

bool canMeasureAudioStart()
{
    return !platform::displays().list().empty() && platform::microphone().defaultDevice();
}

int audioStartTrials(const std::optional<QString>& argument)
{
    if (!argument)
        return 4;
    bool whole = false;
    // "12x" fails to parse and gives 4, while "0" and "-3" are returned as they are; the runner
    // then makes no trial and prints empty brackets.
    const int count = argument->toInt(&whole, 10);
    return whole ? count : 4;
}

QString audioStartLine(const QString& label, const AudioStartSeries& series)
{
    return label + QStringLiteral(" 按下→录屏开始 ") + listText(series.toStart)
           + QStringLiteral(" ms；按下→第一段声音 ") + listText(series.toFirstAudio)
           + QStringLiteral(" ms；接上转写之前已录到的 ") + listText(series.beforeAttach)
           + QStringLiteral(" ms");
}

Task<int> runAudioStartCheck(int trials, ScreenContextStarter startRead, LineSink print)
{
    const QString withoutRead = QStringLiteral("不读屏    ");
    const QString withRead = QStringLiteral("读屏同时跑");
    // The two variants alternate, so a slow drift of the machine during the run touches both.
    const std::pair<QString, bool> plan[] = {
        {withoutRead, false}, {withRead, true}, {withoutRead, false}, {withRead, true}};
    for (const auto& [label, read] : plan) {
        AudioStartSeries series;
        for (int trial = 0; trial < trials; ++trial)
            co_await runTrial(series, read, startRead, print);
        print(audioStartLine(label, series));
    }
    co_return 0;
}

} // namespace quillon
