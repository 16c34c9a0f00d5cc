// The onboarding of the real program on the headless desktop, against the loopback mock backend:
// a first start signed out opens the welcome page; a fresh user signs in through the browser
// (the desktop's default browser is a recorder of the addresses it is asked to open, set up in
// the test user's own mimeapps.list as a user sets a browser) and the browser's callback, handed
// to a second start, signs the first in; the permission pages follow the harness's microphone
// and the desktop's accessibility switch, and the languages page's chips change the spoken
// languages. The same callback handed to the desktop's portal, as a browser does where one runs,
// signs the program in too. The talk key signed out brings the sign-in back, a muted microphone
// is refused, and a quit with the window open reopens it at its page. What the window shows is
// read over AT-SPI, with the desktop's accessibility switched on before the program starts, as a
// user with assistive technology has it.
#include "onboarding/LanguageStep.h"
#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "speech/SpokenLanguages.h"
#include "tests/app/desktop/AtspiWindowReading.h"
#include "tests/app/desktop/QuillonOnTheDesktop.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/MockBackend.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace quillon;
using namespace quillon::testing::desktop;

const QString kOpenedAddresses = QStringLiteral("opened-addresses");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// Presses and releases the right Control key, the default talk key, through XTest.
void tapTalkKey()
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const unsigned key = XKeysymToKeycode(display, XK_Control_R);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XFlush(display);
    QThread::msleep(300);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

class OnboardingDesktop : public QuillonOnTheDesktop
{
protected:
    OnboardingDesktop()
    {
        quillon::testing::setDesktopAccessibility(true);
        installRecordingBrowser();
    }

    // The program with the mock backend as its backend, and the desktop's own accessibility
    // switch as the only way its windows are read.
    void start(QProcess& process, const QStringList& arguments = {})
    {
        QProcessEnvironment environment = quillon::testing::userEnvironment(m_home.path());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        environment.insert("QUILLON_API", m_backend.baseAddress());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QUILLON_EXECUTABLE, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    bool waitForTitle(const QProcess& process, const QString& title)
    {
        return waitFor([&] { return showsTitled(m_atspi, process.processId(), title); },
                       kStartLimitMs);
    }

    QString shownTitles(const QProcess& process)
    {
        QStringList titles;
        for (const Node& node : namedElements(m_atspi, process.processId()))
            titles.append(node.title);
        return titles.join(" | ");
    }

    // Clicks the element with the title once it shows.
    void click(const QProcess& process, const QString& title)
    {
        std::optional<QPoint> centre;
        ASSERT_TRUE(waitFor(
            [&] {
                centre = centreOfElement(m_atspi, process.processId(), title);
                return centre.has_value();
            },
            kStartLimitMs))
            << "no " << title.toStdString() << " among " << shownTitles(process).toStdString();
        clickAt(*centre);
    }

    // Clicks Continue until it leads to the page with the title (a poll may enable it later).
    void continueTo(const QProcess& process, const QString& title)
    {
        const bool reached = waitFor(
            [&] {
                if (showsTitled(m_atspi, process.processId(), title))
                    return true;
                if (const auto centre =
                        centreOfElement(m_atspi, process.processId(), L("onb.continue")))
                    clickAt(*centre);
                QThread::msleep(500);
                return showsTitled(m_atspi, process.processId(), title);
            },
            kStartLimitMs);
        ASSERT_TRUE(reached) << title.toStdString() << " not reached; shown "
                             << shownTitles(process).toStdString();
    }

    QStringList openedAddresses() const
    {
        QFile file(m_home.filePath(kOpenedAddresses));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QJsonObject storedSettings() const
    {
        QFile file(m_home.filePath(".config/quillon/quillon.mac.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QStringList spokenLanguages() const
    {
        QStringList codes;
        for (const QJsonValue& code : storedSettings().value("spokenLanguages").toArray())
            codes.append(code.toString());
        return codes;
    }

    void quit(QProcess& process)
    {
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(kExitLimitMs));
    }

    // From the welcome page to the sign-in with Google in the browser: the address the login
    // page sends the browser back to.
    QString callbackOfTheSignIn(const QProcess& quillon)
    {
        [&] {
            ASSERT_TRUE(waitForTitle(quillon, L("onb.welcome.title")))
                << "a first start signed out opens the welcome page; shown: "
                << shownTitles(quillon).toStdString();
            ASSERT_NO_FATAL_FAILURE(click(quillon, L("onb.start")));
            ASSERT_TRUE(waitForTitle(quillon, L("onb.signin.title")));
            ASSERT_NO_FATAL_FAILURE(click(quillon, L("onb.signin.google")));
            ASSERT_TRUE(waitFor([&] { return !openedAddresses().isEmpty(); }, kStartLimitMs))
                << "the browser was not asked to open the login page; mimeapps.list: "
                << tool("cat", {m_home.filePath(".config/mimeapps.list")}).toStdString()
                << "; shown " << shownTitles(quillon).toStdString();
        }();
        if (::testing::Test::HasFatalFailure())
            return {};
        const QUrl login(openedAddresses().first());
        EXPECT_EQ(login.toString(QUrl::RemoveQuery), m_backend.baseAddress() + "/login/");
        EXPECT_TRUE(login.query().contains("state=")) << login.toString().toStdString();
        EXPECT_TRUE(login.query().contains("method=google"));

        // The browser follows the login page to the program's address.
        const QString headers =
            tool("curl", {"-s", "--noproxy", "*", "-D", "-", "-o", "/dev/null", login.toString()});
        const QString callback =
            QRegularExpression(R"(^location:\s*(\S+))",
                               QRegularExpression::CaseInsensitiveOption |
                                   QRegularExpression::MultilineOption)
                .match(headers)
                .captured(1);
        EXPECT_TRUE(callback.startsWith("quillon://auth?")) << headers.toStdString();
        return callback;
    }

    quillon::testing::MockBackend m_backend;
    platform::AtspiAccessibility m_atspi;

private:
    // The test user's default browser: a program that notes each address it is asked to open.
    void installRecordingBrowser()
    {
        const QDir home(m_home.path());
        home.mkpath(".local/share/applications");
        home.mkpath(".config");
        const QString program = home.filePath("record-address");
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$HOME/" + kOpenedAddresses.toUtf8() +
                     "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile entry(home.filePath(".local/share/applications/recording-browser.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(
            "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" + program.toUtf8() +
            " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/"
            "https;\n");
        entry.close();
        QFile defaults(home.filePath(".config/mimeapps.list"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\n"
                       "x-scheme-handler/https=recording-browser.desktop\n");
    }
};

TEST_F(OnboardingDesktop, AFreshUserSignsInThroughTheBrowserAndReachesTheLanguages)
{
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(start(quillon));
    const QString callback = callbackOfTheSignIn(quillon);
    ASSERT_FALSE(HasFailure());
    QProcess handOver;
    ASSERT_NO_FATAL_FAILURE(start(handOver, {callback}));
    ASSERT_TRUE(handOver.waitForFinished(kExitLimitMs));
    EXPECT_EQ(handOver.exitCode(), 0);
    ASSERT_TRUE(waitForTitle(quillon, L("onb.signin.done")))
        << "shown: " << shownTitles(quillon).toStdString();

    // The harness's microphone delivers audio and the desktop's accessibility is on.
    ASSERT_NO_FATAL_FAILURE(continueTo(quillon, L("onb.mic.title")));
    EXPECT_TRUE(waitForTitle(quillon, L("onb.granted"))) << shownTitles(quillon).toStdString();
    ASSERT_NO_FATAL_FAILURE(continueTo(quillon, L("onb.ax.title")));
    ASSERT_NO_FATAL_FAILURE(continueTo(quillon, L("onb.screen.title")));
    ASSERT_NO_FATAL_FAILURE(continueTo(quillon, L("onb.lang.title")));

    ASSERT_TRUE(waitFor([&] { return !spokenLanguages().isEmpty(); }, kStartLimitMs))
        << "entering the step stores the desktop's languages";
    const QStringList before = spokenLanguages();
    QHash<QString, QString> names;
    for (const SpokenLanguageOption& option : spokenLanguageOptions("en"))
        names.insert(option.code, option.displayName);
    const QString chip = before.contains("de") ? "ja" : "de";
    ASSERT_NO_FATAL_FAILURE(click(quillon, onboarding::chipText(chip, names)));
    EXPECT_TRUE(
        waitFor([&] { return spokenLanguages() == before + QStringList{chip}; }, kStartLimitMs))
        << spokenLanguages().join(',').toStdString();
    ASSERT_NO_FATAL_FAILURE(click(quillon, L("onb.continue")));
    EXPECT_TRUE(waitFor([&] { return storedSettings().value("onboardingStep").toInt() == 6; },
                        kStartLimitMs))
        << "Continue leads on to the practice";
    quit(quillon);
}

TEST_F(OnboardingDesktop, TheBrowsersCallbackThroughTheDesktopsPortalSignsTheProgramIn)
{
    // The programs the session bus starts get the user's home, as a login gives them; the portal,
    // started on demand, then looks for handlers where the program registers its own.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortal))
        << "the portal already runs with the harness's folders";
    const QDir home(m_home.path());
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "UpdateActivationEnvironment");
    update << QVariant::fromValue(QMap<QString, QString>{
        {"HOME", home.path()},
        {"XDG_DATA_HOME", home.filePath(".local/share")},
        {"XDG_CONFIG_HOME", home.filePath(".config")},
        {"XDG_CACHE_HOME", home.filePath(".cache")}});
    const QDBusMessage updated = QDBusConnection::sessionBus().call(update);
    ASSERT_NE(updated.type(), QDBusMessage::ErrorMessage) << updated.errorMessage().toStdString();

    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(start(quillon));
    const QString callback = callbackOfTheSignIn(quillon);
    ASSERT_FALSE(HasFailure());

    // A browser hands an address of another scheme to the portal (Chromium does, where one
    // runs), which starts the handler it finds without asking when there is only one.
    QDBusMessage open = QDBusMessage::createMethodCall(
        kPortal, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.OpenURI", "OpenURI");
    open << QString() << callback << QVariantMap{};
    const QDBusMessage opened = QDBusConnection::sessionBus().call(open, QDBus::Block, 25000);
    ASSERT_NE(opened.type(), QDBusMessage::ErrorMessage) << opened.errorMessage().toStdString();
    EXPECT_TRUE(waitForTitle(quillon, L("onb.signin.done")))
        << "the callback never reached the program; shown: " << shownTitles(quillon).toStdString()
        << "; windows: " << tool("xdotool", {"search", "--onlyvisible", "--name", "."}).toStdString();
    quit(quillon);
}

TEST_F(OnboardingDesktop, TheTalkKeySignedOutBringsTheSignInBack)
{
    writeSettings(R"({"onboardingDone": true})");
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(start(quillon));
    ASSERT_TRUE(waitForTitle(quillon, L("onb.signin.title")))
        << "a finished onboarding signed out asks for the sign-in alone";
    // The user closes the active window with Alt+F4 on the keyboard. The keys go to whatever
    // has the focus, not to the window found: xdotool sends keys meant for a window through
    // XTEST only while that window has the focus, and straight to it otherwise, past openbox;
    // the releases would so go to the window openbox had just closed, leaving Alt and F4 down.
    tool("xdotool", {"search", "--sync", "--onlyvisible", "--name", L("onb.windowTitle"),
                     "windowactivate", "--sync"});
    tool("xdotool", {"key", "alt+F4"});
    ASSERT_TRUE(
        waitFor([&] { return !showsTitled(m_atspi, quillon.processId(), L("onb.signin.title")); },
                kStartLimitMs))
        << "the window closes";
    ASSERT_NO_FATAL_FAILURE(tapTalkKey());
    EXPECT_TRUE(waitForTitle(quillon, L("onb.signin.title")))
        << "the talk key signed out opens the sign-in; shown "
        << shownTitles(quillon).toStdString();
    quit(quillon);
}

TEST_F(OnboardingDesktop, AMutedMicrophoneIsRefused)
{
    writeSettings(R"({"featureAccount": false, "onboardingStep": 2, "onboardingStepV2": true,
                      "onboardingStepV3": true, "onboardingStepV4": true,
                      "onboardingStepV5": true, "onboardingStepV6": true})");
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(start(quillon));
    ASSERT_TRUE(waitForTitle(quillon, L("onb.granted")))
        << "the harness's microphone is granted; shown " << shownTitles(quillon).toStdString();
    tool("pactl", {"set-source-mute", "@DEFAULT_SOURCE@", "1"});
    EXPECT_TRUE(waitForTitle(quillon, L("onb.mic.denied")))
        << "muted, it is refused; shown " << shownTitles(quillon).toStdString();
    tool("pactl", {"set-source-mute", "@DEFAULT_SOURCE@", "0"});
    quit(quillon);
}

TEST_F(OnboardingDesktop, AQuitWithTheWindowOpenReopensItAtItsPage)
{
    writeSettings(R"({"featureAccount": false})");
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(start(first));
    ASSERT_NO_FATAL_FAILURE(click(first, L("onb.start")));
    ASSERT_TRUE(waitForTitle(first, L("onb.mic.title")));
    quit(first);
    EXPECT_TRUE(storedSettings().value("onboardingOpen").toBool());

    QProcess second;
    ASSERT_NO_FATAL_FAILURE(start(second));
    EXPECT_TRUE(waitForTitle(second, L("onb.mic.title")))
        << "shown " << shownTitles(second).toStdString();
    EXPECT_FALSE(showsTitled(m_atspi, second.processId(), L("onb.welcome.title")));
    quit(second);
}

} // namespace
