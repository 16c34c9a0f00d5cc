/*
 * Turns engine reports and user clicks into moves between the phases, and runs the engine's stored
 * actions at the right moment. A found update is fetched at once or kept for a click; once
 * prepared, its install action waits in m_install until installWhenIdle() finds the application
 * idle or installIfReady() forces it. The retry in m_retry serves when an install did not end the
 * application. reset() drops both actions and returns to none. Windows the updater does not
 * replace are forwarded to the engine's standard driver.
 */
#include "support/Updater.h"

#include "core/Executor.h"
#include "services/L.h"

#include <QPointer>

namespace quillon::support {

Updater::Updater(UpdaterNeighbours neighbours)
    : m_neighbours(std::move(neighbours))
{
}

Updater::~Updater() = default;

Updater& Updater::shared()
{
    // Never destroyed: timers and reports may still reach it while the process ends.
    static Updater* const updater = new Updater;
    return *updater;
}

void Updater::start(std::unique_ptr<UpdateEngine> engine, std::function<bool()> isBusy)
{
    if (m_engine || !engine)
        return;
    m_isBusy = std::move(isBusy);
    // The engine is stored only after a successful start. A failed one is destroyed on return and
    // m_engine stays null, so a later start() can try another.
    if (const std::optional<QString> error = engine->start(*this)) {
        m_neighbours.log(QStringLiteral("自动更新没能启动：") + *error);
        return;
    }
    m_engine = std::move(engine);
}

void Updater::setPhase(UpdatePhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit changed();
}

void Updater::primaryAction()
{
    switch (m_phase) {
    case UpdatePhase::none:
        m_neighbours.activate();
        if (m_engine)
            m_engine->checkForUpdates();
        break;
    case UpdatePhase::ready:
        installWhenIdle();
        break;
    case UpdatePhase::preparing:
    case UpdatePhase::queued:
    case UpdatePhase::installing:
        m_neighbours.showMainWindow();
        break;
    }
}

void Updater::installWhenIdle()
{
    // Queued is accepted too, because pollIdle() comes back here while that phase still holds.
    if (m_phase != UpdatePhase::ready && m_phase != UpdatePhase::queued)
        return;
    // m_install is used up by the first attempt, so after a fallback to ready the engine's retry
    // takes its place.
    EngineAction action = m_install ? m_install : m_retry;
    if (!action)
        return;
    // While busy, the stored action stays untouched, and repeated clicks share the one poll timer.
    if (m_isBusy()) {
        setPhase(UpdatePhase::queued);
        if (!m_idleTimer.isActive())
            m_idleTimer =
                Timer::repeating(mainExecutor(), Seconds(kIdlePollSeconds), [this] { pollIdle(); });
        return;
    }
    m_idleTimer.cancel();
    // Cleared before the action runs, since the action may report back at once and store a new
    // install, which clearing later would erase.
    m_install = nullptr;
    // Here the action only starts fetching. m_installWhenReady remembers the click, so that
    // showReadyToInstallAndRelaunch() goes on to install without a second one.
    if (m_downloadFirst) {
        m_downloadFirst = false;
        m_installWhenReady = true;
        setPhase(UpdatePhase::preparing);
        action();
        return;
    }
    setPhase(UpdatePhase::installing);
    action();
    // The updater may be destroyed within the 8 seconds, hence the guarded pointer.
    mainExecutor().postAfter(Seconds(kInstallFallbackSeconds), [self = QPointer<Updater>(this)] {
        if (self)
            self->afterInstallCheck();
    });
}

void Updater::pollIdle()
{
    if (m_isBusy())
        return;
    m_idleTimer.cancel();
    installWhenIdle();
}

void Updater::afterInstallCheck()
{
    // Without a retry there would be nothing to run from ready, so the phase stays at installing.
    if (m_phase == UpdatePhase::installing && m_retry)
        setPhase(UpdatePhase::ready);
}

bool Updater::installIfReady()
{
    // An update still to be fetched does not count as prepared, and neither does a retry alone.
    // The busy test is skipped on purpose of the call: the caller is about to relaunch anyway.
    if ((m_phase != UpdatePhase::ready && m_phase != UpdatePhase::queued) || m_downloadFirst ||
        !m_install)
        return false;
    m_idleTimer.cancel();
    const EngineAction action = std::exchange(m_install, nullptr);
    setPhase(UpdatePhase::installing);
    action();
    return true;
}

UpdateMenuState Updater::menuState() const
{
    switch (m_phase) {
    case UpdatePhase::none:
        return {L(QStringLiteral("menu.checkForUpdates")), m_canCheck};
    case UpdatePhase::preparing:
        return {L(QStringLiteral("update.preparing")), false};
    case UpdatePhase::ready:
        return {L(QStringLiteral("update.restartTo"), {m_version}), true};
    case UpdatePhase::queued:
        return {L(QStringLiteral("update.queued")), false};
    case UpdatePhase::installing:
        return {L(QStringLiteral("update.installing")), false};
    }
    return {};
}

void Updater::checkInBackground()
{
    if (m_phase == UpdatePhase::none && m_engine)
        m_engine->checkForUpdatesInBackground();
}

// The version and m_canCheck survive a reset. The phase goes last, so listeners to changed() see
// the other fields already cleared.
void Updater::reset()
{
    m_idleTimer.cancel();
    m_install = nullptr;
    m_retry = nullptr;
    m_downloadFirst = false;
    m_installWhenReady = false;
    m_userInitiated = false;
    setPhase(UpdatePhase::none);
}

// ---- the engine's reports ----

void Updater::showUserInitiatedUpdateCheck()
{
    m_userInitiated = true;
    m_engine->standardDriver().showUserInitiatedUpdateCheck();
}

void Updater::showUpdateFound(const UpdateItem& item, const UpdateState& state,
                              EngineAction install)
{
    if (item.informationOnly) {
        if (state.userInitiated)
            m_neighbours.activate();
        m_engine->standardDriver().showInformationOnlyUpdate(item, std::move(install));
        return;
    }
    m_engine->standardDriver().dismissUpdateInstallation();
    m_userInitiated = false;
    // setPhase() stays silent when the phase is unchanged, so a new version needs its own signal.
    if (m_version != item.displayVersion) {
        m_version = item.displayVersion;
        emit changed();
    }
    if (state.stage == UpdateState::Stage::installing) {
        m_install = std::move(install);
        setPhase(UpdatePhase::ready);
    } else if (!m_neighbours.isBundleWritable()) {
        // The program cannot be replaced in place, so fetching waits for the user's click instead
        // of starting unasked.
        m_install = std::move(install);
        m_downloadFirst = true;
        setPhase(UpdatePhase::ready);
    } else {
        // The phase is set first because install() may report back before it returns, and a later
        // preparing would overwrite that report's phase.
        setPhase(UpdatePhase::preparing);
        install();
    }
    if (state.userInitiated)
        m_neighbours.showMainWindow();
}

void Updater::showUpdateNotFound(const QString& error, EngineAction acknowledge)
{
    m_engine->standardDriver().showUpdateNotFound(error, std::move(acknowledge));
}

void Updater::showUpdaterError(const QString& error, EngineAction acknowledge)
{
    if (m_userInitiated) {
        m_engine->standardDriver().showUpdaterError(error, std::move(acknowledge));
        return;
    }
    // No window is shown for a check the user did not start, so the error is acknowledged here
    // directly.
    m_neighbours.log(QStringLiteral("自动更新失败：") + error);
    acknowledge();
}

void Updater::showReadyToInstallAndRelaunch(EngineAction install)
{
    m_install = std::move(install);
    setPhase(UpdatePhase::ready);
    // The click was already made before the fetch. installWhenIdle() still asks whether the
    // application is busy, so this can end in queued.
    if (m_installWhenReady) {
        m_installWhenReady = false;
        installWhenIdle();
    }
}

void Updater::showInstallingUpdate(bool applicationTerminated, EngineAction retry)
{
    setPhase(UpdatePhase::installing);
    if (!applicationTerminated)
        m_retry = std::move(retry);
}

void Updater::showUpdateInstalledAndRelaunched(EngineAction acknowledge)
{
    acknowledge();
}

void Updater::showUpdateInFocus()
{
    if (m_phase != UpdatePhase::none)
        m_neighbours.showMainWindow();
    else
        m_engine->standardDriver().showUpdateInFocus();
}

void Updater::dismissUpdateInstallation()
{
    m_engine->standardDriver().dismissUpdateInstallation();
    reset();
}

bool Updater::willInstallUpdateOnQuit(const UpdateItem& item, EngineAction installNow)
{
    if (m_version != item.displayVersion) {
        m_version = item.displayVersion;
        emit changed();
    }
    m_install = std::move(installNow);
    setPhase(UpdatePhase::ready);
    return true;
}

void Updater::didAbort(const QString&)
{
    if (m_phase != UpdatePhase::none)
        reset();
}

void Updater::didFinishUpdateCycle()
{
    if (m_phase != UpdatePhase::none)
        reset();
}

void Updater::canCheckChanged(bool canCheck)
{
    // The report may come from another thread, so m_canCheck is compared and written only inside
    // the posted task, on the main executor.
    mainExecutor().post([self = QPointer<Updater>(this), canCheck] {
        if (!self || self->m_canCheck == canCheck)
            return;
        self->m_canCheck = canCheck;
        emit self->changed();
    });
}

} // namespace quillon::support
