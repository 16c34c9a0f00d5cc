/*
 * Runs the application's launch and quit around one DictationController. Launch first offers to
 * hand over to a running copy, then starts the ports, builds the status item, wires the talk keys
 * and the pill to the controller, and sends slow recovery work to the pool. Callbacks reach the
 * controller through weak pointers and do nothing once it has gone, while work that ends on the
 * pool comes back through the main executor. Much of the launch order matters, because later steps
 * read settings or windows that earlier ones set up.
 */
#include "app/AppDelegate.h"

#include "platform/Defaults.h"
#include "platform/TextRecognition.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "services/TestBuild.h"

namespace quillon::app {

namespace {

const QString kPlacedStatusItem = QStringLiteral("placedStatusItem");
const QString kStatusItemPositionKey = QStringLiteral("NSStatusItem Preferred Position Item-0");
const QString kDefaultedLaunchAtLogin = QStringLiteral("defaultedLaunchAtLogin");
const QString kOnboardingDone = QStringLiteral("onboardingDone");

} // namespace

AppDelegate::AppDelegate(ControllerPorts ports, Options options)
    : m_controller(std::make_shared<DictationController>(std::move(ports)))
    , m_options(std::move(options))
{
}

AppDelegate::~AppDelegate()
{
    // Zero means no observer was registered, as after a launch that stopped early.
    if (m_settingsObserver)
        platform::settings()->removeObserver(m_settingsObserver);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    // Comes before any port is touched, so a copy that hands over leaves audio, settings and
    // sessions alone.
    if (m_options.handOverToRunningCopy())
        return false;
    const ControllerPorts& ports = m_controller->ports();
    // Captured by the callbacks below in place of the shared pointer. The controller owns the
    // ports, so a strong copy stored in one of them could keep the controller alive in a cycle.
    std::weak_ptr<DictationController> weak = m_controller;

    ports.desktop->watchApplications();
    ports.records->startTelemetry();
    ports.ducker->restore();
    ports.accessibility->restoreLeftovers();
    if (featureAccountEnabled())
        ports.account->startObservers([weak] {
            auto controller = weak.lock();
            return controller && controller->isBusy();
        });
    m_vocabularyKeyNotice =
        NotificationObservation(notifications(), notification::kVocabularyKeyInFile, [weak] {
            if (auto controller = weak.lock())
                controller->showNote(L("vocab.keyInFileNotice"));
        });
    if (featureContributeEnabled())
        ports.contribution->start([weak] {
            auto controller = weak.lock();
            // Any phase other than idle counts as busy here, not just recording.
            return controller && controller->state().phase != DictationPhase::idle;
        });
    m_options.listenForOtherCopies(*this);
    ports.records->migrateLegacy();

    auto settings = platform::settings();
    if (const std::optional<platform::UnusableSettingsFile> unusable = settings->unusableFile())
        m_controller->tellUnusableSettings(*unusable);
    // Done on the first launch only, so a position the user chooses later is kept. It is written
    // before the item is made below, so the item can start out with it.
    if (!settings->boolValue(kPlacedStatusItem)) {
        settings->setInteger(kStatusItemPositionKey, kStatusItemPosition);
        settings->setBool(kPlacedStatusItem, true);
    }
    if (m_options.makeStatusItem) {
        m_statusItem = m_options.makeStatusItem(*m_controller);
        // Holds a bare pointer to an item the delegate owns; whoever replaces m_statusItem must
        // renew this callback too.
        m_controller->refreshStatusItem = [item = m_statusItem.get()] { item->refresh(); };
    }
    wireTalkKeys();
    // Beside a running production build the test build's keys, now registered, do nothing.
    TestBuild::observeProductionApp();

    // Discarding a cancelled recording also takes down its notice, matched by tag.
    m_controller->cancelled().onDiscard = [weak](const CancelledRecording::Pending& pending) {
        if (auto controller = weak.lock())
            controller->ports().pill->dropNotice(pending.tag);
    };
    pool().post([] { CancelledRecording::purgeMarked(); });
    ports.pill->setUp(
        [weak] {
            if (auto controller = weak.lock())
                controller->startRequest();
        },
        [weak] {
            if (auto controller = weak.lock())
                controller->stopRequest();
        },
        [weak] {
            if (auto controller = weak.lock())
                controller->cancelRequest();
        });
    // First drawing of both, after the item and the pill have been set up.
    m_controller->refreshStatusItem();
    m_controller->refreshPill();
    // The sessions an earlier run left unfinished are recovered before the retention sweep looks
    // at the folders; those this run makes are newer than this moment and left alone.
    pool().post([records = ports.records, weak, launchedAt = currentClock().wallTime()] {
        const QStringList untold = records->recoverInterruptedSessions(launchedAt);
        records->launchCleanUps();
        // The sessions are marked as told only from the callback handed to tellRecovered. If the
        // controller has gone before that, they stay unmarked.
        if (!untold.isEmpty())
            mainExecutor().post([weak, records, untold] {
                if (auto controller = weak.lock())
                    controller->tellRecovered([records, untold] {
                        pool().post([records, untold] { records->recoveryTold(untold); });
                    });
            });
    });
    ports.speech->prewarmOnce();

    // An uptime of 95 seconds counts as a login launch, 180 does not, and without an uptime source
    // the launch is treated as started by hand.
    const bool launchedAtLogin =
        m_options.systemUptime && m_options.systemUptime() < kLoginLaunchUptime;
    // Launch at login is turned on once. The mark stays set, so a user who later turns it off does
    // not find it on again after the next start.
    if (!settings->boolValue(kDefaultedLaunchAtLogin)) {
        settings->setBool(kDefaultedLaunchAtLogin, true);
        if (!ports.windows->launchAtLoginRegistered())
            ports.windows->registerLaunchAtLogin();
    }
    ports.onboarding->launch();
    // Worked out after the onboarding's launch, which may have opened its window. The main window
    // then stays away, as it does for a login launch or an unfinished onboarding.
    const bool showMainWindow = settings->boolValue(kOnboardingDone) && !launchedAtLogin &&
                                !ports.onboarding->windowVisible();
    ports.windows->startUpdater([weak] {
        auto controller = weak.lock();
        return controller && controller->isBusy();
    });
    ports.windows->updateActivationPolicy();
    ports.windows->startPrefs();
    if (showMainWindow)
        ports.windows->showMain(MainPage::none);
    // Registered last, so the settings written during the launch above do not trigger it. The
    // change is handled on the main executor, whichever thread made it.
    m_settingsObserver = settings->addObserver([weak](const QString&) {
        mainExecutor().post([weak] {
            if (auto controller = weak.lock())
                controller->settingsChanged();
        });
    });
    return true;
}

void AppDelegate::wireTalkKeys()
{
    std::weak_ptr<DictationController> weak = m_controller;
    // Wraps a controller method as a key callback that locks the weak pointer on each press.
    auto on = [weak](void (DictationController::*entry)()) {
        return [weak, entry] {
            if (auto controller = weak.lock())
                (controller.get()->*entry)();
        };
    };
    TalkKeyCallbacks callbacks;
    callbacks.toggle = on(&DictationController::toggle);
    callbacks.pasteLast = on(&DictationController::pasteLast);
    callbacks.onStart = on(&DictationController::startRequest);
    callbacks.onStop = on(&DictationController::stopRequest);
    callbacks.onDiscard = on(&DictationController::discardRequest);
    callbacks.isRecording = [weak] {
        auto controller = weak.lock();
        return controller && controller->isRecordingForKeys();
    };
    // Held by shared pointer, so the two callbacks using it work without going through the
    // controller.
    std::shared_ptr<OnboardingPort> onboarding = m_controller->ports().onboarding;
    callbacks.onTalkKeyReleased = [onboarding](double heldSeconds) {
        onboarding->talkKeyPressEnded(heldSeconds);
    };
    callbacks.practiceOnly = [onboarding] { return onboarding->talkKeyPracticeOnly(); };
    m_controller->ports().keys->start(std::move(callbacks));
}

void AppDelegate::applicationWillTerminate()
{
    // A quit during post-processing waits for no screenshot's text.
    platform::abandonTextRecognition();
    const ControllerPorts& ports = m_controller->ports();
    // The limits apply one after the other, 2.0 here and 3.0 for the ducker, so raising either can
    // lengthen a quit.
    ports.accessibility->restoreAll(kWebAccessibilityRestoreLimit);
    ports.ducker->restoreAtQuit(kDuckerRestoreLimit);
    ports.learner->settleAllAtQuit();
}

void AppDelegate::openUrls(const QStringList& urls)
{
    if (!featureAccountEnabled())
        return;
    for (const QString& url : urls)
        m_controller->ports().account->handleCallback(url);
}

void AppDelegate::showMain()
{
    m_controller->ports().windows->showMain(MainPage::none);
}

} // namespace quillon::app
