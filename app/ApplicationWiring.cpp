#include "app/ApplicationWiring.h"

#include "app/AccessibilityAdapter.h"
#include "app/AccountAdapter.h"
#include "app/ContributionAdapter.h"
#include "app/CueSounds.h"
#include "app/DuckerAdapter.h"
#include "app/InputKeys.h"
#include "app/LearnerAdapter.h"
#include "app/MainWindowAdapter.h"
#include "app/MainWindowPort.h"
#include "app/OnboardingAdapter.h"
#include "app/PasteAdapter.h"
#include "app/PillAdapter.h"
#include "app/PostProcessingAdapter.h"
#include "app/QuitSignals.h"
#include "app/RecordingAdapter.h"
#include "app/ServiceRecords.h"
#include "app/SingleInstance.h"
#include "app/SpeechAdapter.h"
#include "app/TrackingAdapter.h"
#include "app/TrayStatusItem.h"
#include "app/TypingNudgeDesktop.h"
#include "app/WorkspaceFront.h"
#include "core/ProcessExit.h"
#include "pill/PillWindow.h"
#include "pill/TypingNudge.h"
#include "platform/Appearance.h"
#include "platform/Workspace.h"
#include "services/L.h"
#include "services/Notifications.h"
#include "text/ToneCategory.h"
#include "ui/dictionary/DictionaryPage.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <fstream>

namespace quillon::app {

namespace {

// The build number compared between copies (a whole number; the development build has none).
QString buildNumber()
{
    return QStringLiteral(QUILLON_VERSION).section(QLatin1Char('.'), -1);
}

double systemUptime()
{
    std::ifstream file("/proc/uptime");
    double seconds = 0;
    return file >> seconds ? seconds : 1e9;
}

// The desktop through Qt: alerts as message boxes, the cues through the desktop's sounds.
class QtDesktop : public DesktopPort
{
public:
    void watchApplications() override { platform::workspace().startWatching(); }
    std::optional<FrontApplication> frontApplication() const override
    {
        return workspaceFrontApplication();
    }
    std::optional<QPointF> pointerPosition() const override { return QPointF(QCursor::pos()); }
    // Linux asks no permission for capture: the recorder reports what it cannot do.
    bool screenCaptureAllowed() const override { return true; }
    void requestScreenCapture() override {}
    Task<bool> microphoneAllowed() override { co_return true; }
    int runAlert(const Alert& alert) override
    {
        QMessageBox box;
        box.setText(L(alert.messageKey));
        box.setInformativeText(alert.informative);
        for (const QString& button : alert.buttons)
            box.addButton(button, QMessageBox::AcceptRole);
        box.exec();
        if (alert.buttons.isEmpty())
            return 0;
        return int(box.buttons().indexOf(box.clickedButton()));
    }
    bool showsModalWindow() const override { return QApplication::activeModalWidget(); }
    void bringModalWindowForward() override
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    }
    bool modifiersHeld() const override
    {
        return QGuiApplication::queryKeyboardModifiers() &
               (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    }
    void beep() override { QApplication::beep(); }
    void playCue(Cue cue) override
    {
        playCueSound(cue == Cue::start ? CueSound::start : CueSound::stop);
    }
    void playCountdownCue() override { playCueSound(CueSound::countdown); }
    void openAddress(const QString& address) override { QDesktopServices::openUrl(QUrl(address)); }
    void quitApplication() override { QCoreApplication::quit(); }
};

} // namespace

ControllerPorts applicationPorts(std::shared_ptr<PillPort> pill, std::function<void()> migrated)
{
    ControllerPorts ports;
    auto shots = std::make_shared<RecordingShots>();
    ports.desktop = std::make_shared<QtDesktop>();
    ports.recording = std::make_shared<RecorderRecording>(shots);
    ports.accessibility = std::make_shared<AccessibilityAdapter>();
    ports.ducker = std::make_shared<DuckerAdapter>();
    ports.tracking = std::make_shared<TrackingAdapter>(shots);
    ports.speech = std::make_shared<SpeechAdapter>();
    ports.postProcessing = std::make_shared<PostProcessingAdapter>();
    auto learner = std::make_shared<LearnerAdapter>(pill);
    ports.learner = learner;
    // Learning switched off on the dictionary page ends a watch of a pasted field at once.
    ui::dictionaryHooks().autoLearnTurnedOff = [weak = std::weak_ptr(learner)] {
        if (const auto live = weak.lock())
            live->settle(false, QStringLiteral("turned_off"));
    };
    ports.keys = std::make_shared<InputKeys>([learner] { learner->returnPressed(); });
    auto paste = std::make_shared<PasteAdapter>();
    paste->offerImagesIn(pill);
    ports.paste = paste;
    ports.records = std::make_shared<ServiceRecords>(std::move(migrated));
    auto windows = std::make_shared<MainWindowAdapter>(std::make_shared<MainWindowPort>());
    ports.windows = windows;
    ports.account = std::make_shared<AccountAdapter>([windows](const std::optional<QString>& page) {
        windows->showMain(page == QStringLiteral("account") ? MainPage::account : MainPage::none);
    });
    ui::MainWindow::shared().hooks().closed = [windows] { windows->mainWindowClosed(); };
    auto onboarding = std::make_shared<OnboardingAdapter>(windows, ports.keys);
    OnboardingAdapter::installPageHooks(onboarding);
    ports.onboarding = onboarding;
    ports.contribution = std::make_shared<ContributionAdapter>();
    ports.pill = std::move(pill);
    ports.toneCategory = [](std::optional<FrontApplication> front) {
        std::optional<platform::RunningApplication> running;
        if (front)
            running = platform::RunningApplication{front->bundleId, front->pid, front->name};
        auto category = std::make_shared<SharedResult<std::optional<QString>>>();
        pool().post([running, category] {
            const std::optional<ToneCategory> found = ToneCategory::forFocusedTarget(running);
            category->succeed(found ? std::optional(found->rawValue()) : std::nullopt);
        });
        return category;
    };
    return ports;
}

int runApplication(int& argc, char** argv, AppServices& services)
{
    QApplication application(argc, argv);
    // A tray application: closing its last window does not end it.
    application.setQuitOnLastWindowClosed(false);
    // The desktop's appearance is read in the background from here on, so the first window's
    // animations already follow it.
    platform::appearance();

    const ContributionConsentInPlace contributionConsent;
    SingleInstance instance;
    AppDelegate::Options options;
    // Addresses of our own scheme the desktop started us with (a browser's sign-in callback).
    const QStringList urls = QCoreApplication::arguments().mid(1).filter(
        QRegularExpression(QStringLiteral("^quillon:"), QRegularExpression::CaseInsensitiveOption));
    int exitStatus = 0;
    options.handOverToRunningCopy = [urls, &exitStatus] {
        switch (SingleInstance::handOverToRunningCopy(buildNumber(), urls)) {
        case HandOver::handedOver:
            return true;
        case HandOver::noRunningCopy:
            return false;
        case HandOver::unreachable:
            break;
        }
        exitStatus = sayRunningCopyUnreachable();
        return true;
    };
    options.listenForOtherCopies = [&instance, &exitStatus](AppDelegate& delegate) {
        const bool listening = instance.listen(
            buildNumber(),
            {.showMain = [&delegate] { delegate.showMain(); },
             .quit = [&delegate] { delegate.controller().quit(); },
             .openUrl = [&delegate](const QString& url) { delegate.openUrls({url}); }});
        // Another copy took the socket meanwhile (two starts at once): it is the one copy.
        if (!listening)
            QTimer::singleShot(0, qApp, [&exitStatus] {
                QCoreApplication::exit(exitStatus = sayRunningCopyUnreachable());
            });
    };
    options.systemUptime = systemUptime;
    options.makeStatusItem = [](DictationController& controller) {
        return std::make_unique<TrayStatusItem>(controller);
    };
    // The pill's window comes with the pill's set-up, so a start that hands over to a running
    // copy never shows it.
    auto pill = pill::PillController::make();
    std::unique_ptr<pill::PillWindow> pillWindow;
    // The learner is made with the ports, which need the pill first.
    auto pillPort = std::make_shared<PillAdapter>(
        pill, nullptr,
        [&pillWindow, pill] { pillWindow = std::make_unique<pill::PillWindow>(pill); },
        [&pillWindow] { return pillWindow ? pillWindow->window().frameGeometry() : QRect(); });
    ControllerPorts ports = applicationPorts(pillPort, [&services] { services.buildHistory(); });
    pillPort->learnEditsWith(ports.learner);
    AppDelegate delegate(std::move(ports), options);
    onTerminationSignals([&delegate] { delegate.controller().endInOrder(); });
    auto nudge = pill::TypingNudge::make(typingNudgeDesktop(), pill);
    ui::MainWindow::shared().hooks().quit = [&delegate] { delegate.controller().quit(); };

    // The toolkit ends the process with std::exit when the X server goes away; the teardown of
    // static objects that would follow races the threads still running and corrupts the heap.
    // A recording under way arms a rescue of its own.
    const UnplannedExitRescue noTeardown([] {});
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // Back from another application (the desktop's settings, say), what it changed shows at once.
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &application,
                     [](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             notifications().post(notification::kApplicationBecameActive);
                     });
    bool launched = false;
    QTimer::singleShot(0, &application, [&] {
        launched = delegate.applicationDidFinishLaunching();
        if (!launched) {
            QCoreApplication::quit();
            return;
        }
        nudge->isBusy = [&delegate] { return delegate.controller().isBusyForNudge(); };
        nudge->start();
        if (!urls.isEmpty())
            delegate.openUrls(urls);
    });
    application.exec();
    return exitStatus;
}

} // namespace quillon::app
