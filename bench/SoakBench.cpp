// The tray program's resident memory over many dictations: the real program, started as a user
// starts it with a fresh home folder, against the loopback mock backend and Soniox service; each
// dictation holds Right Ctrl while espeak-ng speech plays into the microphone's sink, and the
// program's VmRSS is printed once its session is finished. The goal: at most 160 MiB after the
// last dictation and at most 5 MiB of growth from the tenth to the last.
//
//     tests/support/desktop-session build/default/bench/soak [dictations]

#include "bench/DesktopDictation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>

#include <cstdio>
#include <optional>

using namespace quillon::bench;

namespace {

constexpr int kDefaultDictations = 50;
constexpr int kIdleSettleMs = 3000;
// Once its session is written the program still shows its result for a moment.
constexpr int kAfterDictationMs = 1000;
// The dictation whose memory the growth is measured from.
constexpr int kGrowthFrom = 10;
constexpr double kGoalMiB = 160;
constexpr double kGrowthGoalMiB = 5;

// A figure of the process's memory in MiB, from the kernel's status of it: "VmRSS:" all that is
// resident, "RssShmem:" the shared memory within it (above all the sound server's pools, whose
// pages stay resident once the server has written them).
std::optional<double> statusMiB(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024;
    }
    return std::nullopt;
}

std::optional<double> residentMiB(qint64 pid)
{
    return statusMiB(pid, "VmRSS:");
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int dictations = argc > 1 ? std::max(kGrowthFrom, atoi(argv[1])) : kDefaultDictations;

    LoopbackServices services;
    services.say(QStringLiteral("Hello"));

    QTemporaryDir home;
    // Signed out, the account would refuse the start: the soak runs with it switched off.
    if (!writeSettings(home, R"({"featureAccount": false})"))
        return std::fprintf(stderr, "soak: cannot write the settings\n"), 1;
    const std::optional<QString> phrase =
        speechFile(home, QStringLiteral("Hello, this is one more dictation of the soak."));
    if (!phrase)
        return std::fprintf(stderr, "soak: espeak-ng failed\n"), 1;

    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return std::fprintf(stderr, "soak: no X display (run it under desktop-session)\n"), 1;

    QProcess quillon;
    if (!startQuillon(quillon, home, services) ||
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
        dictate(x, *phrase);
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
        std::printf("dictation %d: %.1f MiB (shared memory %.1f)\n", n, last,
                    statusMiB(pid, "RssShmem:").value_or(0));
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
