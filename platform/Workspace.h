#pragma once
// Running applications, the front application, and their launch and terminate events.
// Applications are identified by a reverse-DNS id (the desktop-file id or WM_CLASS on Linux).

#include "platform/Facility.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::platform {

struct RunningApplication
{
    enum class Policy { Regular, Accessory, Prohibited };

    QString bundleId;
    qint64 pid = 0;
    QString localizedName;
    Policy policy = Policy::Regular;
    QString bundlePath;
    // When the process started, in seconds since 1970; none when unknown.
    std::optional<double> launchDate;
    bool operator==(const RunningApplication&) const = default;
};

// What an installed application says of its name: the file manager's name of its location and
// the localised name tables of its bundle (on Linux, the desktop entry's Name and Name[xx] keys,
// given as "CFBundleName" of the localisation xx).
struct ApplicationNames
{
    QString fileDisplayName;
    // False when the bundle (the desktop entry) cannot be opened; the tables are then empty.
    bool readable = false;
    // The bundle's single table of localised names ("InfoPlist.loctable"), by localisation.
    std::optional<QMap<QString, QVariantMap>> localizedTable;
    // The bundle's localisations and, for those that have one, its "InfoPlist.strings" table.
    QStringList localizations;
    QMap<QString, QVariantMap> infoPlistStrings;
};

struct SystemApplications
{
    bool messaging = false;
    bool mail = false;
    bool terminal = false;
};

class Workspace
{
public:
    // Activated: an application came to the front.
    enum class Event { Launched, Terminated, Activated };
    // Events arrive on the main executor.
    using Observer = std::function<void(Event, const RunningApplication&)>;

    virtual ~Workspace() = default;
    // This process is among them, as the desktop shows it; callers that must pass over it do so
    // themselves.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    virtual std::optional<RunningApplication> frontApplication() const = 0;
    // Asks an application to quit; false when there is no such application.
    virtual bool requestTerminate(qint64 pid) = 0;

    virtual int addObserver(Observer observer) = 0;
    virtual void removeObserver(int token) = 0;
    // Starts hearing the desktop's events now and keeps hearing them for the workspace's life,
    // so that no later observer waits for the watch to come in place. Without it the first
    // observer starts the watch and the last one to go ends it.
    virtual void startWatching() = 0;
    // Ends the watch, whoever started it, once its thread has ended (its reads' deadlines bound the
    // wait); a later observer or startWatching() starts another. The owner of the desktop's
    // connection ends it before the connection goes, so that no thread reads through a closed
    // one. A workspace that reads no desktop has nothing to end.
    virtual void stopWatching();
    // Stops the watch for the rest of the workspace's life, as the application's services go:
    // from then on no observer starts one, and no application runs or is in front.
    virtual void close();

    // Where the application with this id is installed (its bundle, or its desktop file); none
    // when no such application is installed.
    virtual std::optional<QString> applicationLocation(const QString& bundleId) const = 0;
    virtual ApplicationNames applicationNames(const QString& location) const = 0;
    // Which of a messaging, a mail and a terminal application the desktop itself has: macOS
    // comes with all three (Messages, Mail, Terminal); a Linux desktop has what its installed
    // desktop files say they are.
    virtual SystemApplications systemApplications() const = 0;
    // The category the installed application declares, in the other platform's form
    // ("public.app-category.developer-tools"); on Linux mapped from the desktop entry's main
    // categories. None when it declares none that maps.
    virtual std::optional<QString> applicationCategory(const QString& location) const = 0;
    // The icon the installed application declares: an icon-theme name or an image file's
    // absolute path (on Linux, the desktop entry's Icon key). None when it declares none.
    virtual std::optional<QString> applicationIcon(const QString& location) const = 0;
    // The other names the desktop gives the application with this id, for the lookups of
    // platform/ApplicationIds.h: on Linux both parts of its windows' WM_CLASS and the
    // desktop-file ids its windows name or that name them. None by default.
    virtual QStringList alsoKnownAs(const QString& bundleId) const;
    // The desktop's default web browser by its id, told to `done` later on the main executor:
    // none when the desktop names no installed one or does not answer within its deadline. Never
    // waits for the desktop; call it on the main thread. None by default.
    using BrowserAnswer = std::function<void(std::optional<QString> bundleId)>;
    virtual void findDefaultBrowser(BrowserAnswer done) const;
    // Whether the keyboard focus is in one of the desktop's notification popups (on X11 a window
    // whose type names a notification): a text field there is the notification's reply field.
    // Any thread. False by default.
    virtual bool focusInNotification() const;
};

// The process-wide workspace of the selected desktop.
Workspace& workspace();
// Test hook: puts a workspace in place for one scope.
using ScopedWorkspace = ScopedFacility<Workspace>;

} // namespace quillon::platform
