#pragma once
// The rules that keep the talk key's tap in front of other applications' taps: which tap ahead
// of ours blocks fn, which application a blocking process belongs to and whether the user may be
// offered to quit it, and when a held fn counts as a press another tap took.

#include "platform/InputEvents.h"
#include "platform/Workspace.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::input {

// What the front-tap rule needs to know of the process behind a tap.
struct TapOwner
{
    QString bundleId; // empty when it has none
    std::optional<QString> executablePath;
};

// A process that is not a running application gives none.
using TapOwnerLookup = std::function<std::optional<TapOwner>(qint64 pid)>;

// Whether the owner is another copy or build of this application.
bool isOwnCopy(const TapOwner& owner);

// The first active, all-process, flags-watching HID tap ahead of ours that is enabled and not
// another copy of us; none when ours comes first or none is ahead.
std::optional<qint64> frontTapBlocker(const std::vector<platform::TapInfo>& taps, qint64 ownPid,
                                      const TapOwnerLookup& owner);

// The outermost application bundle a path lies in ("/A.app/Contents/B.app/x" gives "/A.app").
std::optional<QString> outermostApp(const QString& path);
// An application the user installed: an ".app" outside the system's and the user's Library
// folders and outside hidden folders.
bool isUserAppPath(const QString& path, const QString& home);
// Whether the application may be offered to quit: a user application with windows, or an
// accessory one that is known to take fn.
bool isQuittable(const platform::RunningApplication& application, const QString& home);

// The kernel's path of a process's executable; none when it cannot be read.
std::optional<QString> processPath(qint64 pid);

// The application a blocking process belongs to, when the user may be offered to quit it.
std::optional<platform::RunningApplication>
quittableApp(qint64 pid, qint64 ownPid, const std::vector<platform::RunningApplication>& running,
             const std::function<std::optional<QString>(qint64)>& pathOfProcess,
             const QString& home);

// What the missed-press watch reads at one tick.
struct MissedPressFacts
{
    bool tapEnabled = false;
    bool secureInput = false;
    bool talkKeyEnabled = false;
    bool talkUsesFunction = false;
    bool capturingOrYielded = false;
    bool fnPhysicallyDown = false;
    bool fnSeenDown = false;
};
// fn is held and our tap never saw it go down: another tap swallowed it.
bool isMissedPress(const MissedPressFacts& facts);

} // namespace quillon::input
