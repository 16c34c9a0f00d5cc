/*
 * Answers the questions behind keeping the fn tap in front, and keeps no state between calls:
 * whose tap comes first, which application the user could quit to stop it, and whether a press
 * went missing. frontTapBlocker walks the tap list in order, and quittableApp leads from a process
 * to the outermost application bundle around it. The running applications are passed in by the
 * caller, while processPath reads the process's link under /proc itself.
 */
#include "input/FnPriority.h"

#include "input/ShortcutTakers.h"

#include <QDir>
#include <QFileInfo>

namespace quillon::input {

namespace {

const QString kOwnBundlePrefix = QStringLiteral("quillon.mac");
const QString kOwnExecutableName = QStringLiteral("Quillon");

// Only a tap that can withhold modifier changes from the whole system matters: one that merely
// listens, or is bound to a single process, cannot take fn away.
bool countsForFn(const platform::TapInfo& tap)
{
    return tap.location == platform::TapInfo::Location::hid &&
           tap.option == platform::TapInfo::Option::activeFilter && tap.processBeingTapped == 0 &&
           (tap.eventsOfInterest & platform::kFlagsChangedMask);
}

bool isKnownFnTaker(const QString& bundleId)
{
    for (const ShortcutTaker& taker : knownTakers()) {
        if (taker.shortcut.isFnKey() && taker.bundleIDs.contains(bundleId))
            return true;
    }
    return false;
}

QString standardised(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace

// A bundle id decides alone when there is one; the file name counts only for a process without it.
bool isOwnCopy(const TapOwner& owner)
{
    if (!owner.bundleId.isEmpty())
        return owner.bundleId.startsWith(kOwnBundlePrefix);
    return owner.executablePath &&
           QFileInfo(*owner.executablePath).fileName() == kOwnExecutableName;
}

// Relies on the list running from the front tap to the back. None means that our own tap came
// first or that no other tap stands in the way.
std::optional<qint64> frontTapBlocker(const std::vector<platform::TapInfo>& taps, qint64 ownPid,
                                      const TapOwnerLookup& owner)
{
    for (const platform::TapInfo& tap : taps) {
        if (!countsForFn(tap))
            continue;
        // Tested before enabled, so our own tap ends the search even while it is disabled.
        if (tap.tappingProcess == ownPid)
            return std::nullopt;
        if (!tap.enabled)
            continue;
        const auto facts = owner(tap.tappingProcess);
        // An owner about whom nothing can be found out counts as a blocker.
        if (!facts)
            return tap.tappingProcess;
        if (!facts->bundleId.isEmpty()) {
            // Other copies of this program are passed over, so that two of them do not keep moving
            // their taps in front of each other.
            if (facts->bundleId.startsWith(kOwnBundlePrefix))
                continue;
            return tap.tappingProcess;
        }
        if (!facts->executablePath)
            return tap.tappingProcess;
        if (QFileInfo(*facts->executablePath).fileName() == kOwnExecutableName)
            continue;
        return tap.tappingProcess;
    }
    return std::nullopt;
}

// The walk stops at the first part ending in .app, so /Applications/A.app/Contents/B.app gives
// /Applications/A.app.
std::optional<QString> outermostApp(const QString& path)
{
    QString built;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        built += u'/' + part;
        if (part.endsWith(QLatin1String(".app")))
            return built;
    }
    return std::nullopt;
}

bool isUserAppPath(const QString& path, const QString& home)
{
    if (!path.endsWith(QLatin1String(".app")))
        return false;
    const QStringList systemPrefixes{"/System/", "/usr/",  "/Library/",
                                     "/bin/",    "/sbin/", home + QStringLiteral("/Library/")};
    // The prefixes end in a slash, so /Library/ does not catch a folder such as /LibraryTools.
    for (const QString& prefix : systemPrefixes) {
        if (path.startsWith(prefix))
            return false;
    }
    for (const QString& part : path.split(u'/')) {
        // One hidden folder anywhere is enough to refuse the path, as in /opt/.tools/A.app.
        if (part.startsWith(u'.'))
            return false;
    }
    return true;
}

bool isQuittable(const platform::RunningApplication& application, const QString& home)
{
    if (application.bundlePath.isEmpty() ||
        !isUserAppPath(standardised(application.bundlePath), home))
        return false;
    switch (application.policy) {
    case platform::RunningApplication::Policy::Regular:
        return true;
    case platform::RunningApplication::Policy::Accessory:
        // An accessory application has no Dock icon, so it qualifies only when it is listed as a
        // taker of fn.
        return isKnownFnTaker(application.bundleId);
    case platform::RunningApplication::Policy::Prohibited:
        return false;
    }
    return false;
}

std::optional<QString> processPath(qint64 pid)
{
    const QFileInfo executable(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString target = executable.symLinkTarget();
    // The target is empty when the process has ended, its link cannot be read or the system has no
    // /proc.
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

// The pid may be that of a helper inside a bundle, so the application returned can have a
// different pid from the one asked about.
std::optional<platform::RunningApplication>
quittableApp(qint64 pid, qint64 ownPid, const std::vector<platform::RunningApplication>& running,
             const std::function<std::optional<QString>(qint64)>& pathOfProcess,
             const QString& home)
{
    if (pid == ownPid)
        return std::nullopt;
    const platform::RunningApplication* application = nullptr;
    for (const auto& candidate : running) {
        if (candidate.pid == pid)
            application = &candidate;
    }
    if (application && isOwnCopy({application->bundleId, pathOfProcess(pid)}))
        return std::nullopt;
    std::optional<QString> path;
    if (application && !application->bundlePath.isEmpty())
        path = application->bundlePath;
    else
        path = pathOfProcess(pid);
    if (!path)
        return std::nullopt;
    const auto outer = outermostApp(standardised(*path));
    if (!outer)
        return std::nullopt;
    const platform::RunningApplication* chosen = nullptr;
    // When the process is itself the outermost application it is taken directly, so another
    // instance with the same bundle path is not picked in its place.
    if (application && standardised(application->bundlePath) == *outer) {
        chosen = application;
    } else {
        for (const auto& candidate : running) {
            if (!candidate.bundlePath.isEmpty() && standardised(candidate.bundlePath) == *outer) {
                chosen = &candidate;
                break;
            }
        }
    }
    // Tested again on the chosen application, because the way outwards from an unrecognised helper
    // may end at this program.
    if (!chosen || chosen->pid == ownPid || chosen->bundleId.startsWith(kOwnBundlePrefix))
        return std::nullopt;
    if (!isQuittable(*chosen, home))
        return std::nullopt;
    return *chosen;
}

// Each fact rules out another reason for an unseen press. During secure input, for instance, the
// system withholds keys from taps, so the silence says nothing about another application.
bool isMissedPress(const MissedPressFacts& facts)
{
    return facts.tapEnabled && !facts.secureInput && facts.talkKeyEnabled &&
           facts.talkUsesFunction && !facts.capturingOrYielded && facts.fnPhysicallyDown &&
           !facts.fnSeenDown;
}

} // namespace quillon::input
