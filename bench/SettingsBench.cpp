// The settings pages' two interactive costs, against their goals: a change of settings tab lays
// out and paints the new page (goal: 100 ms at most), and a keystroke in the dictionary's search
// at the full 300 terms lists the matching terms anew and paints them (goal: 16 ms at most, one
// frame).

#include "core/BuiltOnUse.h"
#include "core/GeneralPool.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "ui/components/StandardFields.h"
#include "ui/dictionary/DictionaryPage.h"
#include "ui/main/MainPage.h"
#include "ui/main/MainView.h"
#include "ui/settings/Prefs.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillon;

namespace {

constexpr int kTerms = 300;

// Objects given to deleteLater go only when their deferred delete events are delivered. The
// benchmark loops never return to an event loop, so without this call replaced widgets could pile
// up and weigh on later iterations.
void dropDeleted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The container is built and shown outside the timed loop, so an iteration holds only the page
// change and the painting that follows.
void TabChangePaintsTheNewPage(benchmark::State& state)
{
    ui::MainNav nav;
    nav.setPage(ui::MainPage::general);
    ui::SettingsContainer container(nav, ui::NavWidth::full);
    container.resize(1200, 800);
    container.show();
    const ui::MainPage tabs[] = {ui::MainPage::general, ui::MainPage::recording,
                                 ui::MainPage::privacy};
    // The general page is already showing, so the first change goes to index 1. The order is then
    // recording, privacy, general and round again, and no iteration selects the page it is already
    // on.
    std::size_t next = 1;
    for (auto _ : state) {
        nav.setPage(tabs[next++ % std::size(tabs)]);
        // The grab renders the widget at once, with any pending layout, instead of leaving the
        // paint to a later event. Without it the iteration could end before the new page was
        // drawn.
        benchmark::DoNotOptimize(container.grab());
        state.PauseTiming();
        dropDeleted();
        state.ResumeTiming();
    }
}
BENCHMARK(TabChangePaintsTheNewPage)->Unit(benchmark::kMillisecond);

// Runs on a store of its own in a temporary folder, filled once before the page is built; the
// locals are destroyed in reverse, so the page goes before the store and the folder.
void DictionarySearchKeystrokeAtTheFullList(benchmark::State& state)
{
    QTemporaryDir folder;
    auto settings = std::make_shared<platform::MemoryDefaults>();
    auto store = std::make_shared<VocabularyStore>(
        folder.filePath("v.enc"), VocabularyKeySource::file(folder.filePath("v.key")), settings);
    Vocabulary::ScopedReferences references{store, settings};
    VocabularyStore::Lists lists;
    // Numbered from 0 to 299, so 111 of them begin with "Term 1": 1 itself, 10 to 19 and 100 to
    // 199.
    for (int i = 0; i < kTerms; ++i)
        lists.terms.append(QStringLiteral("Term %1").arg(i));
    store->replaceForTesting(lists);
    ui::Prefs prefs;
    ui::DictionaryPage page(prefs);
    page.resize(1000, 800);
    page.show();
    // Neighbouring queries differ, also where the list wraps round, so each iteration changes the
    // text left by the one before. The empty one clears the search.
    const QString queries[] = {QStringLiteral("t"), QStringLiteral("te"), QStringLiteral("term 1"),
                               QStringLiteral("")};
    std::size_t next = 0;
    for (auto _ : state) {
        page.search()->setText(queries[next++ % std::size(queries)]);
        benchmark::DoNotOptimize(page.grab());
        if (state.range(0) == 0) {
        }
        // Clearing away old widgets is not part of a keystroke's cost, so the clock stands still
        // meanwhile.
        state.PauseTiming();
        dropDeleted();
        state.ResumeTiming();
    }
}
BENCHMARK(DictionarySearchKeystrokeAtTheFullList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin as it is
    // constructed; with this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ScopedGeneralPool pool;
    // Declared before the sandbox that uses its path, so the folder is removed only after the
    // sandbox has ended.
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox(root.path());
    platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());
    ScopedBuiltOnUse<input::HealthMonitor> healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> microphones;
    // Takes the library's own flags, such as --benchmark_filter, out of the arguments before the
    // run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
