// The insights page over a long usage log and the share card render. Goals: over 10,000 usage
// entries the page computes its statistics, builds its cards and paints in at most 100 ms; one
// share card rendered and encoded as a 1080 × 1080 PNG takes at most 150 ms.

#include "core/Files.h"
#include "core/GeneralPool.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "history/UsageLog.h"
#include "platform/Paths.h"
#include "ui/insights/InsightsPage.h"
#include "ui/insights/ShareActions.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillon;

namespace {

constexpr int kEntries = 10'000;
const QSize kPageSize(1000, 2000);

// Ten thousand dictations over the last two years, a few a day, into four applications.
std::vector<history::UsageEntry> longLog()
{
    const char* const apps[] = {"Firefox", "Terminal", "Slack", "Mail"};
    const WallTime now = std::chrono::system_clock::now();
    std::vector<history::UsageEntry> log;
    for (int i = 0; i < kEntries; ++i) {
        history::UsageEntry entry;
        entry.key = QStringLiteral("s%1@%2").arg(i).arg(i);
        entry.date = now - std::chrono::minutes(i * 97);
        entry.words = 20 + i % 300;
        entry.duration = 5 + i % 90;
        entry.typingSeconds = entry.words * 1.5;
        entry.shots = i % 3;
        entry.points = i % 5;
        entry.pasted = i % 4 != 0;
        if (*entry.pasted)
            entry.app = QString::fromLatin1(apps[i % 4]);
        if (i % 2 == 0) {
            entry.fillers = i % 7;
            entry.fixes = i % 2;
        }
        log.push_back(entry);
    }
    return log;
}

void InsightsPageOverALongLog(benchmark::State& state)
{
    QTemporaryDir home(privateTempRoot() + QStringLiteral("/insights-bench-XXXXXX"));
    platform::paths::ScopedSandbox sandbox(home.path());
    if (!history::writeUsageLog(history::usageLogPath(), longLog())) {
        state.SkipWithError("the usage log could not be written");
        return;
    }
    history::History store;
    ScopedOverride<history::History> inPlace(store);
    QImage image(kPageSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ui::InsightsPage page;
        page.resize(kPageSize);
        page.render(&image);
    }
    state.counters["entries"] = double(store.usage().size());
}
BENCHMARK(InsightsPageOverALongLog)->Unit(benchmark::kMillisecond);

void ShareCardRenderedAsPng(benchmark::State& state)
{
    const history::InsightStats stats = history::InsightStats::compute(
        longLog(), history::InsightRange::all, std::chrono::system_clock::now());
    const history::ShareCardKind kind = history::kAllShareCardKinds[std::size_t(state.range(0))];
    state.SetLabel(history::rawValue(kind).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::renderCard(kind, stats));
}
// One run per kind, in their order.
BENCHMARK(ShareCardRenderedAsPng)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ScopedGeneralPool pool;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
