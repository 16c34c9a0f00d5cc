#pragma once
// The updater: the update engine's driver. It turns what the engine reports into one phase that
// the tray item, the sidebar banner and the about page show, and installs a prepared update only
// once the user asked and the application is idle: a busy application queues the install and a
// 2-second poll of the busy test runs it when dictation is over. An install that does not end the
// application falls back to ready after 8 seconds when the engine offered a retry.
//
// Everything runs on the main executor; only canCheckChanged may arrive on another thread.

#include "core/Timer.h"
#include "platform/DebugLog.h"
#include "support/UpdateEngine.h"

#include <QObject>

#include <functional>
#include <memory>

namespace quillon::support {

enum class UpdatePhase { none, preparing, ready, queued, installing };

// What the updater asks of the application around it.
struct UpdaterNeighbours
{
    // The main window at the page it shows.
    std::function<void()> showMainWindow = [] {};
    // The application brought to the front.
    std::function<void()> activate = [] {};
    // Whether the installed program may be replaced in place by this user.
    std::function<bool()> isBundleWritable = [] { return false; };
    // A line for the log of the test build: the debug log, which only the test build turns on.
    std::function<void(const QString&)> log = platform::debugLog;
};

struct UpdateMenuState
{
    QString title;
    bool enabled = false;
};

class Updater : public QObject, private UpdateDriver
{
    Q_OBJECT

public:
    static constexpr double kIdlePollSeconds = 2.0;
    static constexpr double kInstallFallbackSeconds = 8.0;

    explicit Updater(UpdaterNeighbours neighbours = {});
    ~Updater() override;

    // The application's one updater.
    static Updater& shared();

    // Starts the engine once; without an engine (no feed configured) everything stays inert.
    void start(std::unique_ptr<UpdateEngine> engine, std::function<bool()> isBusy);
    void setNeighbours(UpdaterNeighbours neighbours) { m_neighbours = std::move(neighbours); }

    UpdatePhase phase() const { return m_phase; }
    const QString& version() const { return m_version; }
    bool canCheck() const { return m_canCheck; }
    bool hasEngine() const { return m_engine != nullptr; }

    // The click on an update control.
    void primaryAction();
    void installWhenIdle();
    // For a caller about to relaunch: starts a prepared install at once; false when none is.
    bool installIfReady();
    UpdateMenuState menuState() const;
    // The account's refusal of an outdated client: a quiet check when no update is in hand.
    void checkInBackground();
    void reset();

    bool idlePollRunning() const { return m_idleTimer.isActive(); }

signals:
    // phase, version or canCheck changed.
    void changed();

private:
    void showUserInitiatedUpdateCheck() override;
    void showUpdateFound(const UpdateItem& item, const UpdateState& state,
                         EngineAction install) override;
    void showUpdateNotFound(const QString& error, EngineAction acknowledge) override;
    void showUpdaterError(const QString& error, EngineAction acknowledge) override;
    void showReadyToInstallAndRelaunch(EngineAction install) override;
    void showInstallingUpdate(bool applicationTerminated, EngineAction retry) override;
    void showUpdateInstalledAndRelaunched(EngineAction acknowledge) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;
    bool willInstallUpdateOnQuit(const UpdateItem& item, EngineAction installNow) override;
    void didAbort(const QString& error) override;
    void didFinishUpdateCycle() override;
    void canCheckChanged(bool canCheck) override;

    void setPhase(UpdatePhase phase);
    void pollIdle();
    void afterInstallCheck();

    UpdaterNeighbours m_neighbours;
    std::unique_ptr<UpdateEngine> m_engine;
    std::function<bool()> m_isBusy = [] { return false; };
    UpdatePhase m_phase = UpdatePhase::none;
    QString m_version;
    bool m_canCheck = false;
    EngineAction m_install;
    EngineAction m_retry;
    bool m_downloadFirst = false;
    bool m_installWhenReady = false;
    bool m_userInitiated = false;
    Timer m_idleTimer;
};

} // namespace quillon::support
