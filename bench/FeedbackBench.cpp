// Feedback against its goals with 5,000 session folders in the data folder: the diagnostics of
// the ten newest recordings (recentDiagnostics(10), ≤ 50 ms) and the feedback window from the
// menu's click to its first paint (≤ 300 ms), on the offscreen platform unless one is chosen.

#include "core/GeneralPool.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/SessionStore.h"
#include "support/Feedback.h"
#include "ui/feedback/FeedbackWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillon;

namespace {

constexpr int kSessions = 5000;

// A data folder of its own, filled once for the whole run.
class DataFolder
{
public:
    DataFolder()
    {
        QDir().mkpath(sessionsRoot());
        for (int i = 0; i < kSessions; ++i) {
            const QString folder =
                QDir(sessionsRoot())
                    .filePath(QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
            QDir().mkpath(folder);
            write(folder + QStringLiteral("/.diag.json"),
                  R"({"points":3,"words":12,"polish_req_ms":420})");
            write(folder + QStringLiteral("/session.md"), "# Session\n\nhello there\n");
        }
    }

private:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
};

DataFolder& dataFolder()
{
    static DataFolder folder;
    return folder;
}

// Stops the clock at the window's first paint.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void RecentDiagnosticsOfTen(benchmark::State& state)
{
    dataFolder();
    for (auto _ : state)
        benchmark::DoNotOptimize(support::recentDiagnostics(support::kFeedbackDiagnostics));
}
BENCHMARK(RecentDiagnosticsOfTen)->Unit(benchmark::kMillisecond);

void FeedbackWindowToFirstPaint(benchmark::State& state)
{
    dataFolder();
    for (auto _ : state) {
        FirstPaint paint;
        ui::FeedbackWindow::shared().show();
        ui::FeedbackWindow::shared().window()->installEventFilter(&paint);
        while (!paint.painted)
            QCoreApplication::processEvents();
        state.PauseTiming();
        ui::FeedbackWindow::shared().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(FeedbackWindowToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ScopedGeneralPool pool;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
