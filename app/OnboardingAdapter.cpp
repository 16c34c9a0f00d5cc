/*
 * Passes the controller's calls to the one shared onboarding and wires that onboarding to its
 * surroundings. Calls that need it go through onboarding(), which makes it and installs its
 * callbacks at the first use. Reports about the talk key and the recording go through existing()
 * instead, so they never bring it into being. installPageHooks() fills the shared hooks of the
 * health monitor and the pages, some of which lead back to an adapter.
 */
#include "app/OnboardingAdapter.h"

#include "app/AccountAdapter.h"
#include "input/HealthMonitor.h"
#include "onboarding/DesktopPermissions.h"
#include "onboarding/ImproveDetails.h"
#include "onboarding/Onboarding.h"
#include "ui/main/HealthIssues.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/ImproveSentence.h"
#include "ui/settings/TranscriptionPage.h"

#include <QMessageBox>
#include <QUrl>

namespace quillon::app {

bool desktopMicrophoneReady()
{
    const std::optional<onboarding::DefaultMicrophone> microphone = onboarding::defaultMicrophone();
    // Without a default input the optional is empty and counts as not ready; the first test keeps
    // the muted flag from being read then.
    return microphone && !microphone->muted;
}

bool desktopAccessibilityOn()
{
    return onboarding::desktopAccessibilityOn();
}

OnboardingAdapter::OnboardingAdapter(std::shared_ptr<WindowsPort> windows,
                                     std::shared_ptr<KeysPort> keys)
    : m_windows(std::move(windows))
    , m_keys(std::move(keys))
{
}

// It is const because the const queries call it too, hence the mutable flag. The flag belongs to
// the adapter while the onboarding is shared: a second adapter would put its own ports in place of
// the first one's at its first use.
onboarding::Onboarding& OnboardingAdapter::onboarding() const
{
    onboarding::Onboarding& shared = onboarding::Onboarding::shared();
    if (m_neighboursInstalled)
        return shared;
    m_neighboursInstalled = true;
    // The callbacks hold the ports themselves, not this adapter, so they stay valid after the
    // adapter is gone.
    shared.neighbours.showMainWindow = [windows = m_windows] {
        // A visible main window keeps its page.
        const QWidget* main = ui::MainWindow::shared().window();
        // A window not yet made or hidden opens at home.
        windows->showMain(main && main->isVisible() ? MainPage::none : MainPage::home);
    };
    shared.neighbours.talkKeyText = [keys = m_keys] { return keys->talkShortcutText(); };
    shared.neighbours.fnTaker = [keys = m_keys] { return keys->fnTakerName(); };
    shared.neighbours.openURL = openInBrowser;
    shared.neighbours.confirm = [&shared](const QString& title, const QString& text) {
        // The question blocks until it is answered, and any answer but Yes counts as a refusal.
        return QMessageBox::question(shared.window(), title, text) == QMessageBox::Yes;
    };
    return shared;
}

void OnboardingAdapter::launch()
{
    onboarding().launch();
}

bool OnboardingAdapter::isPracticing() const
{
    return onboarding().isPracticing();
}

bool OnboardingAdapter::windowVisible() const
{
    return onboarding().windowVisible();
}

void OnboardingAdapter::recordingStarted()
{
    // Before the first use existing() gives null and the report is dropped.
    if (onboarding::Onboarding* existing = onboarding::Onboarding::existing())
        existing->model().recordingStarted();
}

void OnboardingAdapter::talkKeyReleased()
{
    if (onboarding::Onboarding* existing = onboarding::Onboarding::existing())
        existing->model().talkKeyReleased();
}

void OnboardingAdapter::talkKeyPressEnded(double heldSeconds)
{
    if (onboarding::Onboarding* existing = onboarding::Onboarding::existing())
        existing->model().talkKeyPressEnded(heldSeconds);
}

bool OnboardingAdapter::talkKeyPracticeOnly() const
{
    const onboarding::Onboarding* existing = onboarding::Onboarding::existing();
    // The visibility is asked of the existing object, since this class's own windowVisible() would
    // make one. With none the answer is false.
    return existing && existing->model().talkKeyPracticeOnly(existing->windowVisible());
}

void OnboardingAdapter::dictationFinished(bool pasted, const QString& sessionFolder)
{
    onboarding().dictationFinished(pasted, sessionFolder);
}

bool OnboardingAdapter::showsResult(const QString& sessionFolder) const
{
    return onboarding().showsResult(sessionFolder);
}

void OnboardingAdapter::promptSignIn()
{
    onboarding().promptSignIn();
}

void OnboardingAdapter::installPageHooks(const std::shared_ptr<OnboardingAdapter>& adapter)
{
    input::HealthMonitor& monitor = input::healthMonitor();
    monitor.sources.microphoneReady = desktopMicrophoneReady;
    monitor.sources.accessibilityOn = desktopAccessibilityOn;
    ui::PermissionHooks& hooks = ui::permissionHooks();
    // No sound server input, or a muted one: the desktop's sound settings are where it is mended.
    hooks.fixes.microphone = [] { onboarding::openSoundSettings(); };
    // Any X11 client may read the screen: there is nothing to ask for.
    hooks.fixes.screen = [] {};
    // The hooks outlive any one adapter, so they hold it weakly: once it is gone they do nothing.
    // The refresh follows the request at once, so the health report is read again after it.
    hooks.fixes.accessibility = [weak = std::weak_ptr(adapter)] {
        if (const auto adapter = weak.lock()) {
            adapter->onboarding().askAccessibility();
            input::healthMonitor().refresh(false);
        }
    };
    hooks.showGuide = [weak = std::weak_ptr(adapter)] {
        if (const auto adapter = weak.lock())
            adapter->onboarding().showGuide();
    };
    // The contribution's details, shown by the home page's banner and the settings row.
    ui::improveDetailsHooks().make = [] {
        // Each call makes a new object and nothing here keeps it, so its lifetime is the caller's
        // concern.
        return new onboarding::ImproveDetails(onboarding::ImproveDetails::Scroll::yes);
    };
    ui::cloudNoticeHooks().promptSignIn = [weak = std::weak_ptr(adapter)] {
        if (const auto adapter = weak.lock())
            adapter->promptSignIn();
    };
}

} // namespace quillon::app
