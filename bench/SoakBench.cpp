// The tray program's resident memory over many dictations: the real program, started as a user
// starts it with a fresh home folder, against the loopback mock backend and Soniox service; each
// dictation holds Right Ctrl while espeak-ng speech plays into the microphone's sink, and the
// program's VmRSS is printed once its session is finished. The goal: at most 160 MiB after the
// last dictation and at most 5 MiB of growth from the tenth to the last.
//
//     tests/support/desktop-session build/default/bench/soak [dictations]

#include "core/Json.h"
#include "tests/support/MockBackend.h"
#include "tests/support/MockSpeechProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <functional>
#include <optional>

using namespace quillon;
using namespace quillon::testing;

namespace {

constexpr int kDefaultDictations = 50;
constexpr int kHeldMs = 3500;
constexpr int kStartLimitMs = 30000;
constexpr int kFinishLimitMs = 60000;
constexpr int kIdleSettleMs = 3000;
// Once its session is written the program still shows its result for a moment.
constexpr int kAfterDictationMs = 1000;
constexpr int kPollMs = 100;
// The dictation whose memory the growth is measured from.
constexpr int kGrowthFrom = 10;
constexpr double kGoalMiB = 160;
constexpr double kGrowthGoalMiB = 5;

bool waitFor(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > limitMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

// The process's resident memory in MiB, from the kernel's status of it.
std::optional<double> residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return std::nullopt;
}

int finishedSessions(const QDir& data)
{
    int finished = 0;
    // The diagnostics are written last, once the result was delivered.
    for (const QString& session : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        finished += QFileInfo::exists(data.filePath(session + QStringLiteral("/.diag.json")));
    return finished;
}

bool hasWindow(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                  QStringLiteral("^quillon$")});
    search.waitForFinished(kStartLimitMs);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

void setTalkKey(Display* x, bool down)
{
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Control_R), down ? True : False, CurrentTime);
    XFlush(x);
}

// Holds the talk key while the phrase plays into the microphone's sink.
void dictate(Display* x, const QString& phrase)
{
    setTalkKey(x, true);
    QProcess speech;
    speech.start(QStringLiteral("paplay"),
                 {QStringLiteral("-d"), qEnvironmentVariable("QUILLON_TEST_SINK"), phrase});
    QThread::msleep(kHeldMs);
    setTalkKey(x, false);
    speech.waitForFinished(kFinishLimitMs);
}

QProcessEnvironment userEnvironment(const QTemporaryDir& home, const MockBackend& backend,
                                    const MockSpeechProvider& soniox)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // The desktop harness turns accessibility on for its fixtures; a user's program has it off.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "QUILLON_PLATFORM",
                             "QUILLON_DIRECT", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QUILLON_API"), backend.baseAddress());
    environment.insert(QStringLiteral("QUILLON_SONIOX_REALTIME"), soniox.address().toString());
    return environment;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int dictations = argc > 1 ? std::max(kGrowthFrom, atoi(argv[1])) : kDefaultDictations;

    MockBackend backend;
    backend.script("/api/stt-token",
                   MockBackend::Answer{.body = R"({"provider":"soniox","token":"t"})"});
    MockSpeechProvider soniox(MockSpeechProvider::Flavour::soniox);
    soniox.setScript(MockSpeechProvider::speaking(
        MockSpeechProvider::Flavour::soniox,
        {JsonObject{{"text", " Hello"},
                    {"is_final", true},
                    {"start_ms", 200},
                    {"end_ms", 600},
                    {"language", "en"}},
         JsonObject{{"text", "."}, {"is_final", true}, {"start_ms", 600}, {"end_ms", 610}}}));

    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config/quillon"));
    {
        // Signed out, the account would refuse the start: the soak runs with it switched off.
        QFile settings(home.filePath(QStringLiteral(".config/quillon/quillon.mac.json")));
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write(R"({"featureAccount": false})") < 0)
            return std::fprintf(stderr, "soak: cannot write the settings\n"), 1;
    }
    const QString phrase = home.filePath(QStringLiteral("phrase.wav"));
    if (QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-w"), phrase,
                           QStringLiteral("Hello, this is one more dictation of the soak.")}) != 0)
        return std::fprintf(stderr, "soak: espeak-ng failed\n"), 1;

    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return std::fprintf(stderr, "soak: no X display (run it under desktop-session)\n"), 1;

    QProcess quillon;
    quillon.setProcessEnvironment(userEnvironment(home, backend, soniox));
    quillon.setStandardOutputFile(home.filePath(QStringLiteral("quillon.log")));
    quillon.setStandardErrorFile(home.filePath(QStringLiteral("quillon.log")), QIODevice::Append);
    quillon.start(QStringLiteral(QUILLON_EXECUTABLE), {});
    if (!quillon.waitForStarted() ||
        !waitFor([&] { return hasWindow(quillon.processId()); }, kStartLimitMs))
        return std::fprintf(stderr, "soak: the program did not start\n"), 1;
    QThread::msleep(kIdleSettleMs);
    const qint64 pid = quillon.processId();
    std::printf("idle: %.1f MiB\n", residentMiB(pid).value_or(0));
    std::fflush(stdout);

    const QDir data(home.filePath(QStringLiteral(".quillon")));
    double atGrowthFrom = 0;
    double last = 0;
    int finished = 0;
    for (int n = 1; n <= dictations; ++n) {
        dictate(x, phrase);
        if (!waitFor([&] { return finishedSessions(data) >= n; }, kFinishLimitMs)) {
            std::fprintf(stderr, "soak: dictation %d did not finish; log in %s\n", n,
                         qPrintable(home.filePath(QStringLiteral("quillon.log"))));
            home.setAutoRemove(false);
            break;
        }
        QThread::msleep(kAfterDictationMs);
        last = residentMiB(pid).value_or(0);
        finished = n;
        if (n == kGrowthFrom)
            atGrowthFrom = last;
        std::printf("dictation %d: %.1f MiB\n", n, last);
        std::fflush(stdout);
    }
    XCloseDisplay(x);
    quillon.terminate();
    quillon.waitForFinished(kStartLimitMs);
    if (finished < dictations)
        return 1;

    const double growth = last - atGrowthFrom;
    std::printf("after %d: %.1f MiB (goal <= %.0f) %s\n", dictations, last, kGoalMiB,
                last <= kGoalMiB ? "met" : "missed");
    std::printf("growth %d to %d: %.1f MiB (goal <= %.0f) %s\n", kGrowthFrom, dictations, growth,
                kGrowthGoalMiB, growth <= kGrowthGoalMiB ? "met" : "missed");
    return 0;
}
