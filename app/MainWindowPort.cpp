/*
 * Hands the port's calls to shared objects of the interface and the updater, and keeps no state of
 * its own, so one instance is as good as another. The controller's page values are translated on
 * the way to the window, because the window has its own page type.
 */
#include "app/MainWindowPort.h"

#include "support/FeedUpdateEngine.h"
#include "support/Updater.h"
#include "ui/feedback/FeedbackWindow.h"
#include "ui/looks/InterfaceDirection.h"
#include "ui/looks/InterfaceFont.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecordingPlayer.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsHelpers.h"
#include "ui/updates/UpdateMessages.h"
#include "vocabulary/VocabularyStore.h"

namespace quillon::app {

namespace {

// A page of none becomes an empty optional, so the window is shown with no page named. The return
// after the switch gives the same answer for a value outside the listed ones.
std::optional<ui::MainPage> windowPage(MainPage page)
{
    switch (page) {
    case MainPage::none:
        return std::nullopt;
    case MainPage::home:
        return ui::MainPage::home;
    case MainPage::general:
        return ui::MainPage::general;
    case MainPage::recording:
        return ui::MainPage::recording;
    case MainPage::account:
        return ui::MainPage::account;
    }
    return std::nullopt;
}

} // namespace

void MainWindowPort::pauseAllPlayback()
{
    ui::RecordingPlayback::pauseAll();
}

void MainWindowPort::showMain(MainPage page)
{
    ui::MainWindow::shared().show(windowPage(page));
}

bool MainWindowPort::registerLaunchAtLogin()
{
    return ui::setLaunchAtLogin(true);
}

bool MainWindowPort::launchAtLoginRegistered() const
{
    return ui::launchAtLogin();
}

void MainWindowPort::startPrefs()
{
    // Both followers are attached first, so they are already in place when start() runs.
    ui::followInterfaceDirection(ui::Prefs::shared());
    ui::followInterfaceFont(ui::Prefs::shared());
    ui::Prefs::shared().start();
    // The pages that show the vocabulary find it loaded.
    VocabularyStore::shared()->preload();
}

void MainWindowPort::startUpdater(std::function<bool()> isBusy)
{
    support::Updater& updater = support::Updater::shared();
    // The way to the main window is set before start(), so the updater has it from its first
    // action on.
    updater.setNeighbours({.showMainWindow = [] { ui::MainWindow::shared().show(); }});
    updater.start(support::feedEngine(ui::messageBoxUpdateDriver(),
                                      support::desktopInstaller(ui::showPackageCommand)),
                  std::move(isBusy));
}

void MainWindowPort::checkForUpdates()
{
    support::Updater::shared().primaryAction();
}

void MainWindowPort::showFeedback()
{
    ui::FeedbackWindow::shared().show();
}

} // namespace quillon::app
