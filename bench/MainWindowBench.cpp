// The main window over a long history: from show() to the window's first paint and to the first
// paint that lists the history, with 5,000 sessions in the data folder; then one search keystroke
// with 10,000, from the key to the painted list. Goals: first paint 300 ms, keystroke 30 ms.
// With a long run, the newest session's speech is one unbroken run of that many letters (such a
// session once held the launch for minutes in the list's layout). Prints one JSON line; exits 1
// when a goal is missed.
//
//     build/default/bench/main-window-bench [sessions-at-show] [sessions-at-search] [long-run]

#include "account/Account.h"
#include "bench/PaintCounter.h"
#include "bench/ServeUntil.h"
#include "core/BuiltOnUse.h"
#include "core/GeneralPool.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/SessionFiles.h"
#include "ui/components/StandardFields.h"
#include "ui/main/HistoryList.h"
#include "ui/main/HomePage.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/Prefs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace quillon;
using quillon::bench::milliseconds;
using quillon::bench::PaintCounter;
using quillon::bench::serveUntil;

namespace {

constexpr int kSessionsAtShow = 5000;
constexpr int kSessionsAtSearch = 10000;
constexpr double kFirstPaintGoalMs = 300;
constexpr double kKeystrokeGoalMs = 30;

const QStringList kPhrases = {
    QStringLiteral("Budget for March and the travel plans"),
    QStringLiteral("Call the plumber about the kitchen sink"),
    QStringLiteral("Notes from the design review of the new home page"),
    QStringLiteral("Ask Priya whether the invoices went out on Friday"),
};

// Sessions as a dictation leaves them, enough for the history to list them: twenty a day. Written
// plainly (no atomic replace with its sync), as only the reading is measured.
bool seedSessions(int from, int to, int longRun = 0)
{
    constexpr int kPerDay = 20;
    const QDir data(platform::paths::dataFolder());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = from; i < to; ++i) {
        const QString folder = data.filePath(QStringLiteral("s%1").arg(i, 6, 10, QChar(u'0')));
        const QDateTime start = now.addDays(-i / kPerDay).addSecs(-60 * (i % kPerDay));
        QFile session(QDir(folder).filePath(SessionFiles::kSession));
        QFile meta(QDir(folder).filePath(SessionFiles::kMeta));
        if (!QDir().mkpath(folder) || !session.open(QIODevice::WriteOnly) ||
            !meta.open(QIODevice::WriteOnly))
            return false;
        const QString speech = i == 0 && longRun > 0
                                   ? QString(longRun, u'a')
                                   : kPhrases[i % kPhrases.size()] + QStringLiteral(" (%1).").arg(i);
        session.write((speech + u'\n').toUtf8());
        meta.write(QStringLiteral(R"({"startedAt": "%1", "videoWidth": 1920, "videoHeight": 1080})")
                       .arg(start.toString(Qt::ISODate))
                       .toUtf8());
    }
    return true;
}

ui::HistoryColumn* historyColumn(QWidget* window)
{
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* page = dynamic_cast<ui::HomePage*>(child))
            return page->historyColumn();
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ScopedGeneralPool pool;
    const int atShow = argc > 1 ? std::max(1, std::atoi(argv[1])) : kSessionsAtShow;
    const int atSearch = argc > 2 ? std::max(atShow, std::atoi(argv[2])) : kSessionsAtSearch;
    const int longRun = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox(root.path());
    platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());
    account::Account::Scoped account;
    ScopedBuiltOnUse<input::HealthMonitor> healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> microphones;
    ui::Prefs prefs;
    ScopedOverride<ui::Prefs> usePrefs{prefs};
    if (!seedSessions(0, atShow, longRun))
        return 2;

    ui::MainWindow owner;
    QElapsedTimer clock;
    clock.start();
    owner.show(ui::MainPage::home);
    PaintCounter windowPaints(owner.window());
    if (!serveUntil([&] { return windowPaints.paints > 0; }))
        return 2;
    const double firstPaintMs = milliseconds(clock);
    // The home page builds its history column anew when the history arrives.
    const auto listed = [&owner] {
        ui::HistoryColumn* column = historyColumn(owner.window());
        return column && !column->rows().empty() ? column : nullptr;
    };
    if (!serveUntil([&] { return listed() != nullptr; }))
        return 2;
    PaintCounter columnPaints(listed());
    if (!serveUntil([&] { return columnPaints.paints > 0; }))
        return 2;
    const double listedMs = milliseconds(clock);

    if (!seedSessions(atShow, atSearch))
        return 2;
    owner.window()->close();
    owner.show(ui::MainPage::home);
    if (!serveUntil(
            [&] { return history::History::shared().items().size() == std::size_t(atSearch); }))
        return 2;
    serveUntil([&] { return listed() != nullptr; });
    ui::HistoryColumn* column = listed();
    column->searchButton()->click();
    serveUntil([] { return true; });
    PaintCounter searchPaints(column);
    clock.restart();
    column->searchField()->setText(QStringLiteral("p"));
    const int painted = searchPaints.paints;
    if (!serveUntil([&] { return searchPaints.paints > painted; }))
        return 2;
    const double keystrokeMs = milliseconds(clock);

    std::printf("{\"sessions_at_show\": %d, \"long_run\": %d, \"first_paint_ms\": %.1f, "
                "\"history_listed_ms\": %.1f, \"sessions_at_search\": %d, "
                "\"search_keystroke_ms\": %.1f, \"goal_first_paint_ms\": %.0f, "
                "\"goal_keystroke_ms\": %.0f}\n",
                atShow, longRun, firstPaintMs, listedMs, atSearch, keystrokeMs, kFirstPaintGoalMs,
                kKeystrokeGoalMs);
    return firstPaintMs <= kFirstPaintGoalMs && keystrokeMs <= kKeystrokeGoalMs ? 0 : 1;
}
