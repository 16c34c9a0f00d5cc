// Key-up to the words in the onboarding's practice field: the real program, started as a user
// starts it with a fresh home folder at the onboarding's dictate step, the desktop's
// accessibility switched on, against the loopback mock backend and Soniox service. Each
// dictation holds Right Ctrl while espeak-ng speech plays into the microphone's sink; from the
// key's release the practice field is read over AT-SPI, as assistive technology reads it, until it
// shows the dictation's words. The page stays on the step and the field keeps what earlier
// dictations put in it (new words join its text), so each dictation has the provider say a word
// of its own, and that word is waited for. The goal: a median of at most 1 s.
//
//     tests/support/desktop-session build/default/bench/practice-bench [dictations]

#include "bench/DesktopDictation.h"
#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "tests/support/AtspiElements.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/PracticeStepSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace quillon;
using namespace quillon::bench;

namespace {

constexpr int kDefaultDictations = 20;
constexpr int kFieldPollMs = 10;
constexpr int kFieldLimitMs = 10000;
// The onboarding window is up a moment before the program listens to the talk key.
constexpr int kSettleAfterStartMs = 1000;
// Once its session is written the program still shows its result for a moment.
constexpr int kAfterDictationMs = 1000;
constexpr double kGoalMs = 1000;

// Words no other dictation of the run says, and none of which holds another.
QString wordsOfDictation(int n)
{
    static const QStringList kWords = {
        QStringLiteral("alpha"),  QStringLiteral("bravo"),    QStringLiteral("charlie"),
        QStringLiteral("delta"),  QStringLiteral("echo"),     QStringLiteral("foxtrot"),
        QStringLiteral("golf"),   QStringLiteral("hotel"),    QStringLiteral("india"),
        QStringLiteral("juliet"), QStringLiteral("kilo"),     QStringLiteral("lima"),
        QStringLiteral("mike"),   QStringLiteral("november"), QStringLiteral("oscar"),
        QStringLiteral("papa"),   QStringLiteral("quebec"),   QStringLiteral("romeo"),
        QStringLiteral("sierra"), QStringLiteral("tango"),    QStringLiteral("uniform"),
        QStringLiteral("victor"), QStringLiteral("whiskey"),  QStringLiteral("yankee"),
        QStringLiteral("zulu")};
    const qsizetype count = kWords.size();
    QString words = kWords[n % count];
    if (n >= count)
        words += u' ' + kWords[n / count % count];
    return words;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds from the talk key's release to the words in the field; none when they did not
// come within the limit.
std::optional<double> keyUpToWords(Display* x, const QString& phrase, const QString& words,
                                   platform::Accessibility& atspi, const platform::AXElement& field)
{
    const QElapsedTimer sinceRelease = dictate(x, phrase);
    QString shown;
    const bool arrived = waitFor(
        [&] {
            shown = testing::textAttribute(atspi, field, "AXValue");
            return shown.contains(words, Qt::CaseInsensitive);
        },
        kFieldLimitMs, kFieldPollMs);
    const double elapsed = double(sinceRelease.nsecsElapsed()) / 1e6;
    if (!arrived) {
        std::fprintf(stderr, "practice-bench: \"%s\" did not reach the field, which holds \"%s\"\n",
                     qPrintable(words), qPrintable(shown));
        return std::nullopt;
    }
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int dictations = argc > 1 ? std::max(1, atoi(argv[1])) : kDefaultDictations;

    LoopbackServices services;
    QTemporaryDir home;
    if (!writeSettings(home, testing::kPracticeStepSettings))
        return std::fprintf(stderr, "practice-bench: cannot write the settings\n"), 1;
    const std::optional<QString> phrase =
        speechFile(home, QStringLiteral("Move the meeting to Friday."));
    if (!phrase)
        return std::fprintf(stderr, "practice-bench: espeak-ng failed\n"), 1;

    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return std::fprintf(stderr,
                            "practice-bench: no X display (run it under desktop-session)\n"),
               1;

    // As a user with assistive technology has it: on before the program starts.
    testing::setDesktopAccessibility(true);
    platform::AtspiAccessibility atspi;
    QProcess quillon;
    std::optional<platform::AXElement> field;
    const bool up =
        startQuillon(quillon, home, services) &&
        waitFor(
            [&] {
                field = testing::firstTitled(atspi, quillon.processId(), L("onb.dict.field"));
                return field.has_value();
            },
            kStartLimitMs);
    if (up)
        QThread::msleep(kSettleAfterStartMs);
    else
        std::fprintf(stderr, "practice-bench: the program showed no practice field\n");

    const QDir data(home.filePath(QStringLiteral(".quillon")));
    std::vector<double> milliseconds;
    for (int n = 1; up && n <= dictations; ++n) {
        const QString words = wordsOfDictation(n - 1);
        services.say(QStringLiteral("Move the meeting to ") + words);
        const std::optional<double> elapsed = keyUpToWords(x, *phrase, words, atspi, *field);
        if (!elapsed)
            break;
        if (!waitFor([&] { return finishedSessions(data) >= n; }, kFinishLimitMs)) {
            std::fprintf(stderr, "practice-bench: dictation %d did not finish\n", n);
            break;
        }
        milliseconds.push_back(*elapsed);
        std::printf("dictation %d: %.0f ms\n", n, *elapsed);
        std::fflush(stdout);
        QThread::msleep(kAfterDictationMs);
    }
    XCloseDisplay(x);
    quillon.terminate();
    quillon.waitForFinished(kStartLimitMs);
    if (int(milliseconds.size()) < dictations) {
        home.setAutoRemove(false);
        std::fprintf(stderr, "practice-bench: the program's log is in %s\n",
                     qPrintable(home.filePath(QStringLiteral("quillon.log"))));
        return 1;
    }

    const double middle = median(milliseconds);
    std::printf("{\"dictations\": %d, \"median_ms\": %.0f, \"max_ms\": %.0f, \"goal_ms\": %.0f}\n",
                dictations, middle, *std::max_element(milliseconds.begin(), milliseconds.end()),
                kGoalMs);
    return middle <= kGoalMs ? 0 : 1;
}
