#pragma once
// "--shortcut-conflicts": how the three shortcuts and five well-known combinations are shown and
// what each conflicts with. Asserts nothing.

#include "input/ShortcutTakers.h"

#include <QStringList>

namespace quillon::input {

struct ConflictRow
{
    QString label;
    Shortcut shortcut;
};

// The stored talk, toggle and paste-last shortcuts (their defaults when none is stored), then
// ⌃Space, ⌘Space, ⌥Space, ⌘⇧4 and ⌃⌥V.
std::vector<ConflictRow> shortcutConflictRows();
// "label text → conflict", with "无" for none.
QStringList shortcutConflictLines(ShortcutConflicts& conflicts);
int runShortcutConflicts();

} // namespace quillon::input
