#pragma once
// What the home page's health card lists from the health report: the missing permissions, each
// with its fix, and the shortcuts that collide with others. A dismissed set of conflicts stays
// hidden only while exactly that set stands: its key names every conflict.

#include "input/HealthMonitor.h"
#include "platform/Workspace.h"

#include <QString>

#include <functional>
#include <vector>

namespace quillon::ui {

struct HealthIssue
{
    QString id;
    QString text;
    QString button;
    std::function<void()> action;
};

struct HealthFixes
{
    std::function<void()> microphone;
    std::function<void()> screen;
    std::function<void()> accessibility;
};

// What the pages that show the permissions ask of the application, which puts its own in place:
// the fixes, and reopening the first-run guide.
struct PermissionHooks
{
    HealthFixes fixes;
    std::function<void()> showGuide;
};
PermissionHooks& permissionHooks();

// "mic", "screen", "ax", in this order, each while its permission is missing. This desktop has
// no globe key, so no system action competes with the talk key.
std::vector<HealthIssue> healthIssues(const input::HealthReport& report, const HealthFixes& fixes);

struct ShortcutConflict
{
    QString id;    // kind ":" display text ":" conflict text
    QString label; // the shortcut's display text
};
// The talk, toggle and paste-last shortcuts that collide, in that order; none while a shortcut is
// being recorded.
std::vector<ShortcutConflict> shortcutConflicts(const input::HealthReport& report,
                                                input::Shortcuts& shortcuts);
QString conflictKey(const std::vector<ShortcutConflict>& conflicts);
// The conflict row's message: singular with the label, plural with the count.
QString conflictMessage(const std::vector<ShortcutConflict>& conflicts);
inline const QString kDismissedKeyNoticeKey = QStringLiteral("dismissedKeyNotice");

// The running application that holds fn ahead of this program, while the talk key is on and is
// fn, no other shortcut collides with it, and the report names that application.
std::optional<platform::RunningApplication> fnTakenBy(const input::HealthReport& report,
                                                      input::Shortcuts& shortcuts,
                                                      platform::Workspace& workspace);
// The known application that uses the talk shortcut (fn), running and named, that the conflict
// row offers to quit.
std::optional<platform::RunningApplication>
talkConflictTaker(const input::HealthReport& report,
                  const std::vector<ShortcutConflict>& conflicts, input::Shortcuts& shortcuts,
                  platform::Workspace& workspace);

} // namespace quillon::ui
