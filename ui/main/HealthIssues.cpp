/*
 * Turns a health report into what the main window can show: missing permissions with their fixes,
 * shortcut conflicts with a message, and the application that holds a key. shortcutConflicts()
 * makes the list that conflictKey(), conflictMessage() and talkConflictTaker() work from. The
 * functions keep no state of their own; permissionHooks() gives access to the one shared object.
 */
#include "ui/main/HealthIssues.h"

#include "input/FnKey.h"
#include "input/Shortcuts.h"
#include "services/L.h"
#include "ui/settings/RecordingNotices.h"

#include <algorithm>

namespace quillon::ui {

// Returns a reference to a single object created at the first call, so a change made through it is
// seen by later callers.
PermissionHooks& permissionHooks()
{
    static PermissionHooks hooks;
    return hooks;
}

std::vector<HealthIssue> healthIssues(const input::HealthReport& report, const HealthFixes& fixes)
{
    const QString fix = L(QStringLiteral("main.health.fix"));
    std::vector<HealthIssue> issues;
    // The issues always come in the order microphone, screen, accessibility, and a report with
    // nothing missing gives an empty list.
    if (!report.mic)
        issues.push_back(
            {QStringLiteral("mic"), L(QStringLiteral("main.health.mic")), fix, fixes.microphone});
    if (!report.screen)
        issues.push_back(
            {QStringLiteral("screen"), L(QStringLiteral("main.health.screen")), fix, fixes.screen});
    if (!report.ax)
        issues.push_back(
            {QStringLiteral("ax"), L(QStringLiteral("main.health.ax")), fix, fixes.accessibility});
    return issues;
}

std::vector<ShortcutConflict> shortcutConflicts(const input::HealthReport& report,
                                                input::Shortcuts& shortcuts)
{
    // While a new shortcut is being captured, no conflict is reported.
    if (shortcuts.isCapturing())
        return {};
    // A conflict with a description wins; a shortcut merely marked as taken gets the word "taken"
    // instead.
    const std::optional<QString> pasteLast =
        report.pasteLastConflict
            ? report.pasteLastConflict
            : (report.pasteLastTaken ? std::optional(QStringLiteral("taken")) : std::nullopt);
    const struct
    {
        input::ShortcutKind kind;
        const char* name;
        std::optional<QString> conflict;
    } candidates[] = {
        {input::ShortcutKind::talk, "talk", report.talkConflict},
        {input::ShortcutKind::toggle, "toggle", report.toggleConflict},
        {input::ShortcutKind::pasteLast, "pasteLast", pasteLast},
    };
    std::vector<ShortcutConflict> conflicts;
    for (const auto& candidate : candidates) {
        if (!candidate.conflict)
            continue;
        const QString label = shortcuts.current(candidate.kind).displayText();
        // The id joins name, label and conflict, as in "toggle:F5:taken", so it changes when the
        // user picks another shortcut or the conflict differs.
        conflicts.push_back(
            {QString::fromLatin1(candidate.name) + u':' + label + u':' + *candidate.conflict,
             label});
    }
    return conflicts;
}

QString conflictKey(const std::vector<ShortcutConflict>& conflicts)
{
    // Two lists give the same key when their ids match in the same order; an empty list gives an
    // empty key.
    QStringList ids;
    for (const ShortcutConflict& conflict : conflicts)
        ids.append(conflict.id);
    return ids.join(u',');
}

QString conflictMessage(const std::vector<ShortcutConflict>& conflicts)
{
    // One conflict is named by its shortcut, while any other number is given as a count.
    if (conflicts.size() == 1)
        return L(QStringLiteral("main.health.keyConflict"), {conflicts.front().label});
    return L(QStringLiteral("main.health.keysConflict"),
             {static_cast<long long>(conflicts.size())});
}

std::optional<platform::RunningApplication> fnTakenBy(const input::HealthReport& report,
                                                      input::Shortcuts& shortcuts,
                                                      platform::Workspace& workspace)
{
    // Gives an application only if the Fn hotkey is enabled, the talk shortcut uses that key, the
    // report has a taker and there is no talk conflict; that last case belongs to
    // talkConflictTaker().
    if (!input::FnKey::hotkeyEnabled() || !shortcuts.talk().usesFunction() ||
        report.talkConflict || !report.fnTaker)
        return std::nullopt;
    return runningApplicationNamed(*report.fnTaker, workspace);
}

std::optional<platform::RunningApplication>
talkConflictTaker(const input::HealthReport& report,
                  const std::vector<ShortcutConflict>& conflicts, input::Shortcuts& shortcuts,
                  platform::Workspace& workspace)
{
    const bool talkCollides =
        std::any_of(conflicts.begin(), conflicts.end(), [](const ShortcutConflict& conflict) {
            // Relies on the id format from shortcutConflicts(): the colon ends the name, so
            // "toggle:" ids do not match.
            return conflict.id.startsWith(QStringLiteral("talk:"));
        });
    if (!shortcuts.talk().usesFunction() || !talkCollides || !report.talkConflictApp)
        return std::nullopt;
    std::optional<platform::RunningApplication> taker =
        runningShortcutTaker(*report.talkConflictApp, shortcuts.talk(), workspace);
    // A taker without a display name counts as none.
    if (!taker || taker->localizedName.isEmpty())
        return std::nullopt;
    return taker;
}

} // namespace quillon::ui
