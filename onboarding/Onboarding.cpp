/*
 * Runs the onboarding window's life around one model that outlasts each window. The entry points
 * put the model on a step and then call show(), which builds the window and view or raises the
 * existing one, and starts polling. From then on, permission readings go from the pool to the
 * model on the main executor, and the current step decides whether the meter runs. Closing goes
 * through windowClosed(), which stops that work and clears the open flag unless the application is
 * quitting. Stored flags carry the state between launches.
 */
#include "onboarding/Onboarding.h"

#include "account/Account.h"
#include "account/AccountSettings.h"
#include "onboarding/AccessibilityConsentQuestion.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/SpokenLanguageDefaults.h"
#include "platform/AudioOutputs.h"
#include "platform/Defaults.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "services/SessionFileReads.h"
#include "ui/components/FocusRing.h"
#include "ui/components/ScreenFit.h"
#include "ui/settings/AppearanceSetting.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

const QString kOnboardingDone = QStringLiteral("onboardingDone");
// Set when the window opens and cleared by a close that is not part of a quit, so launch() can
// reopen a window even after the onboarding was done.
const QString kOnboardingOpen = QStringLiteral("onboardingOpen");
const QString kAskedAccessibility = QStringLiteral("askedAccessibility");
const QString kHomeWelcomeShown = QStringLiteral("homeWelcomeShown");
const QString kHomeWelcome = QStringLiteral("homeWelcome");
const QString kHomeWelcomeSince = QStringLiteral("homeWelcomeSince");
const QString kSessionFile = QStringLiteral("session.md");

// The window: the view, and a close that the controller hears of.
class OnboardingWindow : public QWidget
{
public:
    explicit OnboardingWindow(std::function<void()> closed)
        : m_closed(std::move(closed))
    {
        setWindowTitle(L("onb.windowTitle"));
        setAttribute(Qt::WA_DeleteOnClose);
        ui::FocusRing::watch(*this, palette::kBlue);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The callback is emptied before it runs, so a second close event, possible until the
        // deferred deletion, cannot report the close twice.
        if (m_closed)
            std::exchange(m_closed, nullptr)();
        event->accept();
    }

private:
    std::function<void()> m_closed;
};

void centreOnScreen(QWidget& window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Uses the window's current size, so the size has to be set before this is called.
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

} // namespace

// Notes the application's quit, which closes every window before the event loop ends: the
// onboarding's window closed by it stays open for the next start.
class QuitWatcher : public QObject
{
public:
    QuitWatcher()
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(this);
    }
    bool quitting() const { return m_quitting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            m_quitting = true;
        // The quit is only observed; returning true would swallow it.
        return false;
    }

private:
    bool m_quitting = false;
};

namespace {

Onboarding* sharedOnboarding = nullptr; // main executor only; never destroyed

} // namespace

Onboarding& Onboarding::shared()
{
    if (!sharedOnboarding)
        sharedOnboarding = new Onboarding(account::Account::shared());
    return *sharedOnboarding;
}

Onboarding* Onboarding::existing()
{
    return sharedOnboarding;
}

// The prompt watch and the meter get callbacks that dereference m_model, which is created last.
// Neither may call back before this constructor has finished.
Onboarding::Onboarding(account::Account& account)
    : m_account(account)
    , m_quitWatcher(std::make_unique<QuitWatcher>())
    , m_promptWatch({.displays = displayFrames,
                     .settingsWindow = soundSettingsWindowFrame,
                     .onboardingWindow = [this]() -> std::optional<QRectF> {
                         if (!m_window || !m_window->isVisible())
                             return std::nullopt;
                         return QRectF(m_window->frameGeometry());
                     }},
                    [this](bool elsewhere) { m_model->setPromptElsewhere(elsewhere); })
{
    // The first audio or a failure triggers a poll at once, so the page need not wait for the next
    // 0.8 s tick.
    m_meter = std::make_unique<MicrophoneMeter>(
        MicrophoneMeter::Listener{.level = [this](double level) { m_model->setLevel(level); },
                                  .factsChanged = [this] { poll(); }});
    // The stopMeter hook goes to stepChanged() and not straight to a stop: on the microphone step
    // the capture is to keep running, since its buffers are what proves access.
    m_model = std::make_unique<OnboardingModel>(OnboardingModel::Hooks{
        .finish = [this] { finish(OpenMain::yes, Welcome::yes); },
        .closeWindow =
            [this] {
                if (m_window)
                    m_window->close();
            },
        .startMeter = [this] { m_meter->start(); },
        .stopMeter = [this] { stepChanged(); },
        .probeCapture = [] {},
        .defaultSpokenLanguages = defaultSpokenLanguagesOfThisDesktop,
    });
}

Onboarding::~Onboarding()
{
    // Needs the meter and the model, so it runs while both still exist. The windows are then
    // deleted without a close event, so windowClosed() does not run and the stored open flag keeps
    // its value.
    stopTimers();
    // Before the model goes: the windows' views observe it.
    delete m_window.data();
    delete m_closedWindow.data();
}

void Onboarding::launch()
{
    // A missing sign-in comes before the stored flags, so it opens the window even for a user who
    // finished the onboarding long ago.
    if (featureAccountEnabled() && !m_account.signedIn()) {
        promptSignIn();
        return;
    }
    const auto settings = platform::settings();
    // Only done and not open stays silent. Not done shows the window at every launch; done but
    // open means the application quit with the window up.
    if (settings->boolValue(kOnboardingDone) && !settings->boolValue(kOnboardingOpen))
        return;
    show();
}

void Onboarding::promptSignIn()
{
    if (!featureAccountEnabled() || m_account.signedIn())
        return;
    const bool showing = windowVisible();
    // A visible window keeps its sign-in-only mode, otherwise the mode is reset. The model is set
    // before show(), so a new view is built on the right step.
    m_model->start(showing ? OnboardingModel::SignInOnly::keep : OnboardingModel::SignInOnly::reset,
                   platform::settings()->boolValue(kOnboardingDone));
    show();
}

bool Onboarding::showsResult(const QString& sessionFolder) const
{
    const std::optional<TryDraft>& draft = m_model->tryDraft();
    return m_window && m_model->step() == Step::tryIt && draft &&
           draft->sessionFolder == sessionFolder;
}

void Onboarding::showGuide()
{
    const bool signInFirst = featureAccountEnabled() && !m_account.signedIn();
    m_model->startAt(kGuideStep, signInFirst ? OnboardingModel::SignInFirst::yes
                                             : OnboardingModel::SignInFirst::no);
    show();
}

void Onboarding::show()
{
    const auto settings = platform::settings();
    settings->setBool(kAskedAccessibility, true);
    // At most one window exists: a second call only brings it forward and leaves polling and the
    // recorded done flag alone.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // Recorded now because a try-it dictation sets the stored flag before finish() runs; finish()
    // needs the value from the opening to recognise a first run.
    m_doneWhenOpened = settings->boolValue(kOnboardingDone);
    auto* window = new OnboardingWindow([this] { windowClosed(); });
    OnboardingView::Actions actions{
        .signIn = {.signIn =
                       [this](const std::optional<QString>& method) {
                           const QUrl address = m_account.startSignIn(method);
                           if (neighbours.openURL)
                               neighbours.openURL(address);
                       },
                   .cancel =
                       [this] {
                           platform::settings()->remove(account::kAuthPendingKey);
                           m_account.setWaiting(false);
                       },
                   .retry = [this] { spawn(mainExecutor(), m_account.probeSignIn()); }},
        .permissions = {.askMicrophone = [this] { askMicrophone(); },
                        .openSoundSettings =
                            [this] {
                                // The outcome is kept in a member because the view reads it back
                                // through accessibilityFacts when it refreshes.
                                m_soundSettingsMissing = !openSoundSettings();
                                m_view->refresh();
                            },
                        .askAccessibility = [this] { askAccessibility(); }},
        .languages = {.toggle =
                          [this](const QString& code) { m_model->toggleSpokenLanguage(code); },
                      .chooseInterfaceLanguage =
                          [this](const QString& code) {
                              setUILanguage(code);
                              // The title belongs to the window, which the view's refresh does not
                              // reach from here, so it is translated again separately.
                              if (m_window)
                                  m_window->setWindowTitle(L("onb.windowTitle"));
                              m_view->refresh();
                          }},
        .talkKeyText =
            [this] { return neighbours.talkKeyText ? neighbours.talkKeyText() : QString(); },
        .fnTaker = [this] { return neighbours.fnTaker ? neighbours.fnTaker() : std::nullopt; },
        .accessibilityFacts = [this] { return accessibilityFacts(); },
    };
    ui::followAppearanceSetting(*window);
    // Parented to the window and deleted with it; m_view is only a borrowed pointer that
    // windowClosed() clears.
    m_view = new OnboardingView(*m_model, m_account, std::move(actions), window);
    auto* fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_view);
    window->setFixedSize(OnboardingView::kSize);
    (new ui::ScreenFit(*window))->fit();
    centreOnScreen(*window);
    // Must be set before startPolling(): stepChanged() starts the meter only while m_window is
    // set, and poll results without a window are dropped.
    m_window = window;
    startPolling();
    window->show();
    window->raise();
    window->activateWindow();
    settings->setBool(kOnboardingOpen, true);
}

// Runs synchronously inside the close event, so after m_window->close() in finish() the members
// are already cleared. With m_window null, a poll still under way changes nothing in the model,
// and show() builds a fresh window.
void Onboarding::windowClosed()
{
    stopTimers();
    m_view = nullptr;
    // The window deletes itself on a later turn; until then its view still observes the model.
    m_closedWindow = m_window;
    m_window = nullptr;
    if (m_quitWatcher->quitting())
        return; // the next start reopens the window where it stood
    platform::settings()->setBool(kOnboardingOpen, false);
    m_model->windowClosed();
}

void Onboarding::finish(OpenMain openMain, Welcome welcome)
{
    const auto settings = platform::settings();
    settings->setBool(kOnboardingDone, true);
    if (m_window)
        m_window->close();
    // The welcome is written once, for a first run only: done was false at the opening and no
    // welcome was shown before. Finishing a guide reopened later finds m_doneWhenOpened true and
    // skips it. That member starts as true, so finishing without ever opening a window writes none
    // either.
    if (welcome == Welcome::yes && !m_doneWhenOpened && !settings->boolValue(kHomeWelcomeShown)) {
        settings->setBool(kHomeWelcomeShown, true);
        settings->setBool(kHomeWelcome, true);
        settings->setDouble(kHomeWelcomeSince, account::secondsSince1970());
    }
    if (openMain == OpenMain::yes && neighbours.showMainWindow)
        neighbours.showMainWindow();
}

bool Onboarding::windowVisible() const
{
    return m_window && m_window->isVisible();
}

bool Onboarding::raiseIfVisible()
{
    if (!windowVisible())
        return false;
    m_window->raise();
    m_window->activateWindow();
    return true;
}

QWidget* Onboarding::window() const
{
    return m_window.data();
}

bool Onboarding::isPracticing() const
{
    return windowVisible() && m_window->isActiveWindow() && m_model->step() == Step::dictate;
}

void Onboarding::dictationFinished(bool pasted, const QString& sessionFolder)
{
    if (!m_window)
        return;
    if (m_model->step() == Step::dictate) {
        // Focus is checked again here, so words count as practice only if they were delivered and
        // the window is still active on this step.
        m_model->dictationDone(sessionFolder, pasted && isPracticing()
                                                  ? OnboardingModel::Practice::yes
                                                  : OnboardingModel::Practice::no);
        return;
    }
    if (m_model->step() != Step::tryIt)
        return;
    // An unreadable result leaves the draft as it was: the page then shows the outcome only.
    if (const Result<QString> markdown = SessionFiles::readSessionText(sessionFolder))
        m_model->setTryDraft({*markdown, sessionFolder});
    m_model->setTryResult(pasted ? TryResult::pasted : TryResult::copied);
    // One finished dictation on this step completes the onboarding, so closing the window without
    // the final button does not bring it back at the next launch.
    platform::settings()->setBool(kOnboardingDone, true);
    // The timer may fire after the window is gone; the QPointer is null by then.
    const QPointer<QWidget> window = m_window;
    m_raiseAfterTry = Timer::once(mainExecutor(), Seconds(kRaiseAfterTrySeconds), [window] {
        if (window)
            window->raise();
    });
}

void Onboarding::startPolling()
{
    // Reads the permissions immediately, as the timer's first tick comes only after 0.8 s.
    poll();
    m_model->stepChanged();
    m_pollTimer = Timer::repeating(mainExecutor(), Seconds(kPollSeconds), [this] {
        // A capture that could not start is tried again at each tick on its step: not at the
        // poll its failure asks for, which would retry without pause.
        if (m_model->step() == Step::microphone)
            m_meter->start();
        poll();
    });
    m_devicesListener = platform::audioOutputs().addDevicesListener([this] {
        // A new default source is probed afresh.
        if (m_model->step() == Step::microphone && m_window) {
            // The stop is needed first: start() does nothing while a capture runs or opens, and
            // would stay on the old source.
            stopMeter();
            m_meter->start();
        }
    });
}

void Onboarding::stopTimers()
{
    m_pollTimer.cancel();
    // 0 stands for no listener. Resetting it lets the destructor call this again after a close
    // without removing the listener twice.
    if (m_devicesListener) {
        platform::audioOutputs().removeDevicesListener(m_devicesListener);
        m_devicesListener = 0;
    }
    m_promptWatch.stop();
    stopMeter();
}

void Onboarding::stopMeter()
{
    // Stopping first makes the meter discard readings still queued, so none can overwrite the 0
    // set below.
    m_meter->stop();
    if (m_model->level() != 0)
        m_model->setLevel(0);
}

void Onboarding::poll()
{
    // One reading at a time, so results cannot arrive out of order. A request made meanwhile is
    // dropped and the next tick covers it.
    if (m_pollInFlight)
        return;
    m_pollInFlight = true;
    const CaptureFacts capture = m_meter->facts();
    // The pool task must not touch members; it carries this only to hand it back. On the main
    // executor the expired check comes before any use of it, since the controller may have been
    // destroyed meanwhile.
    const std::weak_ptr<bool> alive = m_alive;
    pool().post([this, alive, capture] {
        const PermissionState state = readDesktopPermissions(capture);
        mainExecutor().post([this, alive, state] {
            if (alive.expired())
                return;
            // Cleared even when the window has closed; otherwise the next window would never poll.
            m_pollInFlight = false;
            if (m_window)
                m_model->applyPermissions(state);
        });
    });
}

void Onboarding::stepChanged()
{
    // On Linux the meter's capture is the microphone's probe: it runs on the microphone step
    // whether or not a buffer came yet, and stops everywhere else.
    if (m_model->step() == Step::microphone && m_window) {
        m_meter->start();
        return;
    }
    // Leaving the microphone step also ends the watch on the sound settings, which only
    // askMicrophone() starts.
    m_promptWatch.stop();
    stopMeter();
}

void Onboarding::askMicrophone()
{
    // After a refusal a new capture is not attempted; the user is sent to the sound settings. The
    // watch starts only if those opened, and its condition reads the microphone permission that
    // polling keeps current.
    if (m_model->permissions().micDenied) {
        m_soundSettingsMissing = !openSoundSettings();
        if (!m_soundSettingsMissing)
            m_promptWatch.start(PromptWatch::Kind::settings,
                                [this] { return m_model->permissions().mic; });
        if (m_view)
            m_view->refresh();
        return;
    }
    // Stopping first forces a new capture and forgets an earlier failure, as start() alone would
    // do neither.
    stopMeter();
    m_meter->start();
    poll();
}

void Onboarding::askAccessibility()
{
    // The answer may come after the controller is gone, so it is guarded like a poll result.
    const std::weak_ptr<bool> alive = m_alive;
    askAccessibilityConsent(neighbours.confirm, [this, alive](const QStringList& needRestart) {
        if (alive.expired())
            return;
        m_needRestart = needRestart;
        if (m_view)
            m_view->refresh();
        poll();
    });
}

AccessibilityFacts Onboarding::accessibilityFacts() const
{
    return {.needRestart = m_needRestart, .soundSettingsMissing = m_soundSettingsMissing};
}

} // namespace quillon::onboarding
