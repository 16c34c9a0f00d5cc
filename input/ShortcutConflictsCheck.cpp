/*
 * Prints a conflict report for the three saved shortcuts and five fixed combinations, one line
 * each. The rows are built afresh per call and share one ShortcutConflicts, so its cached lists
 * serve them all.
 */
#include "input/ShortcutConflictsCheck.h"

#include "core/StandardOutput.h"

namespace quillon::input {

namespace {

using namespace modifier;

// Reads the setting itself, not the slot in Shortcuts, and falls back to the default when the data
// is absent or unreadable.
Shortcut stored(ShortcutKind kind)
{
    return Shortcuts::load(settingsKey(kind)).value_or(defaultShortcut(kind));
}

} // namespace

std::vector<ConflictRow> shortcutConflictRows()
{
    return {
        {"talk", stored(ShortcutKind::talk)},
        {"toggle", stored(ShortcutKind::toggle)},
        {"pasteLast", stored(ShortcutKind::pasteLast)},
        {"⌃Space", {control, keycode::space, std::nullopt}},
        {"⌘Space", {command, keycode::space, std::nullopt}},
        {"⌥Space", {option, keycode::space, std::nullopt}},
        {"⌘⇧4", {command | shift, std::uint16_t(21), std::nullopt}},
        {"⌃⌥V", {control | option, keycode::v, std::nullopt}},
    };
}

QStringList shortcutConflictLines(ShortcutConflicts& conflicts)
{
    QStringList lines;
    for (const ConflictRow& row : shortcutConflictRows()) {
        const auto conflict = conflicts.conflictText(row.shortcut);
        // A row without a conflict still gets its line, ending in this word.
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
