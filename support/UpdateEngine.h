#pragma once
// The update facility the updater stands on: the engine finds, fetches and installs updates and
// reports every step to a driver, the updater; the few cases the updater leaves to the engine's
// own windows go to the engine's standard driver. The simulated engine (SimUpdateEngine.h) is
// scripted by tests; the feed engine (FeedUpdateEngine.h) is the Linux one.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillon::support {

// One update the engine found.
struct UpdateItem
{
    QString displayVersion;
    // Nothing to install: the engine's own window tells about it.
    bool informationOnly = false;
};

// Where the engine's update cycle stands when it reports a found update.
struct UpdateState
{
    enum class Stage { notDownloaded, downloaded, installing };
    bool userInitiated = false;
    Stage stage = Stage::notDownloaded;
};

// A step the engine hands over for later: the reply "install", a retry, an acknowledgement.
using EngineAction = std::function<void()>;

// The engine's reports, in the order of an update cycle.
class UpdateDriver
{
public:
    virtual ~UpdateDriver() = default;
    virtual void showUserInitiatedUpdateCheck() = 0;
    // `install` answers the engine "install": it fetches (when not yet) and prepares the update.
    virtual void showUpdateFound(const UpdateItem& item, const UpdateState& state,
                                 EngineAction install) = 0;
    virtual void showUpdateNotFound(const QString& error, EngineAction acknowledge) = 0;
    virtual void showUpdaterError(const QString& error, EngineAction acknowledge) = 0;
    // The update is prepared; `install` installs it and ends the application.
    virtual void showReadyToInstallAndRelaunch(EngineAction install) = 0;
    // The installation runs; when the application was not ended, `retry` asks again.
    virtual void showInstallingUpdate(bool applicationTerminated, EngineAction retry) = 0;
    virtual void showUpdateInstalledAndRelaunched(EngineAction acknowledge) = 0;
    virtual void showUpdateInFocus() = 0;
    virtual void dismissUpdateInstallation() = 0;
    // A prepared update that installs at quit; `installNow` installs at once.
    virtual bool willInstallUpdateOnQuit(const UpdateItem& item, EngineAction installNow) = 0;
    virtual void didAbort(const QString& error) = 0;
    virtual void didFinishUpdateCycle() = 0;
    // The engine's "a check may start now"; may be called on any thread.
    virtual void canCheckChanged(bool canCheck) = 0;
};

// The engine's own windows, for what the updater forwards.
class StandardUpdateDriver
{
public:
    virtual ~StandardUpdateDriver() = default;
    virtual void showUserInitiatedUpdateCheck() = 0;
    virtual void showInformationOnlyUpdate(const UpdateItem& item, EngineAction acknowledge) = 0;
    virtual void showUpdateNotFound(const QString& error, EngineAction acknowledge) = 0;
    virtual void showUpdaterError(const QString& error, EngineAction acknowledge) = 0;
    virtual void showUpdateInFocus() = 0;
    virtual void dismissUpdateInstallation() = 0;
};

class UpdateEngine
{
public:
    virtual ~UpdateEngine() = default;
    // Starts reporting to the driver; the error when the engine cannot run.
    virtual std::optional<QString> start(UpdateDriver& driver) = 0;
    virtual void checkForUpdates() = 0;
    virtual void checkForUpdatesInBackground() = 0;
    virtual StandardUpdateDriver& standardDriver() = 0;
};

} // namespace quillon::support
