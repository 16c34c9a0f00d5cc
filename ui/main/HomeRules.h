#pragma once
// The rules of the home page, apart from its views: which recordings the history column lists for
// a search and how they fall into days, the steps of the start checklist (done once, done for
// good), and when the welcome banner has done its work.

#include "core/Clock.h"
#include "history/HistoryItem.h"
#include "history/UsageEntry.h"
#include "history/UsageTotals.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::ui {

// The items with speech or a screenshot, in the history's order; with a query (spaces and tabs
// trimmed, root-locale lower case) only those whose speech, raw text or application holds it.
std::vector<HistoryItem> filteredItems(const std::vector<HistoryItem>& items, const QString& query);

struct DayGroup
{
    WallTime day; // the start of the day
    std::vector<HistoryItem> items;
};
// Neighbouring items of one calendar day, in order.
std::vector<DayGroup> groupByDay(const std::vector<HistoryItem>& items);

struct StartStep
{
    QString id;
    QString text;
    bool done = false;
    std::function<void()> action; // none for "talk" and "paste"
};
inline const QString kStartDoneKey = QStringLiteral("home.startDone");

enum class StepMemory { persistent, transient };
struct StepActions
{
    std::function<void()> openPointer;
    std::function<void()> openDictionary;
};
// "talk", "point", "paste", "word". Persistent: a step once done stays done, recorded under
// home.startDone (written only when a step is newly done); transient reads and writes nothing.
std::vector<StartStep> startSteps(bool talked, const history::UsageTotals& totals, bool hasTerms,
                                  StepMemory memory, const StepActions& actions);

// The home page names the talk shortcut while the Fn key serves and accessibility is granted,
// else the toggle shortcut.
bool namesTheTalkShortcut();

// Three dictations with words since the start, or three days after a stored start.
bool homeWelcomeDone(const std::vector<history::UsageEntry>& usage,
                     std::optional<double> startSeconds, WallTime now);
inline constexpr double kWelcomeSeconds = 259200;
inline constexpr int kWelcomeDictations = 3;

// A user who never dictated: zeros and seven empty days ending today.
history::UsageTotals newUserTotals(WallTime now);

} // namespace quillon::ui
