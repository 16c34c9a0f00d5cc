/*
 * Pairs labels with shortcuts, asks one ShortcutConflicts object about each in turn and formats
 * the answers as lines for standard output. The rows are built anew on every call, so the three
 * stored shortcuts are those in the settings at that moment. The exit status is 0 whatever
 * conflicts turn up.
 */
#include "diagnostics/recording/ShortcutConflictsCheck.h"

#include "core/StandardOutput.h"

namespace quillon::input {

namespace {

using namespace modifier;

Shortcut stored(ShortcutKind kind)
{
    // A kind with nothing stored falls back to its default, so its row is never missing.
    return Shortcuts::load(settingsKey(kind)).value_or(defaultShortcut(kind));
}

} // namespace

std::vector<ConflictRow> shortcutConflictRows()
{
    return {
        {"talk", stored(ShortcutKind::talk)},
        {"toggle", stored(ShortcutKind::toggle)},
        {"pasteLast", stored(ShortcutKind::pasteLast)},
        {"⌃Space", {kControl, keycode::kSpace, std::nullopt}},
        {"⌘Space", {kCommand, keycode::kSpace, std::nullopt}},
        {"⌥Space", {kOption, keycode::kSpace, std::nullopt}},
        {"⌘⇧4", {kCommand | kShift, std::uint16_t(21), std::nullopt}},
        {"⌃⌥V", {kControl | kOption, keycode::kV, std::nullopt}},
    };
}

QStringList shortcutConflictLines(ShortcutConflicts& conflicts)
{
    QStringList lines;
    for (const ConflictRow& row : shortcutConflictRows()) {
        const auto conflict = conflicts.conflictText(row.shortcut);
        // The label is fixed text while displayText() renders the shortcut itself, so a wrong
        // rendering shows up beside the expected one.
        lines << QStringList{row.label, row.shortcut.displayText(), "→",
                             conflict.value_or(QStringLiteral("无"))}
                     .join(u' ');
    }
    return lines;
}

int runShortcutConflicts()
{
    ShortcutConflicts conflicts;
    for (const QString& line : shortcutConflictLines(conflicts))
        diagnostics::printLine(line);
    return 0;
}

} // namespace quillon::input
