// How long a whole contribution check takes: the real program's "--contrib-check" run a number
// of times, each in a private runtime folder. The goal: every run at most 60 s on this machine
// (the vocabulary isolation check allows its child 240 s).
//
//     build/default/bench/contrib-check-bench [runs]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalSeconds = 60;
constexpr int kLimitMilliseconds = 240'000;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    double slowest = 0;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir runtime;
        QProcess check;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        check.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        check.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--contrib-check")});
        const bool ended = check.waitForFinished(kLimitMilliseconds);
        const double seconds = double(timer.elapsed()) / 1000;
        if (!ended || check.exitCode() != 0) {
            std::printf("run %d: failed (%s)\n", run + 1,
                        check.readAllStandardOutput().trimmed().constData());
            return 1;
        }
        slowest = std::max(slowest, seconds);
        std::printf("run %d: %.1f s\n", run + 1, seconds);
    }
    std::printf("slowest %.1f s, goal %.0f s: %s\n", slowest, kGoalSeconds,
                slowest <= kGoalSeconds ? "met" : "missed");
    return slowest <= kGoalSeconds ? 0 : 1;
}
