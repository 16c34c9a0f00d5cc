// The settings of the real program on the headless desktop, read and clicked over AT-SPI as
// assistive technology does: every tab opens its page by a click; the permissions page reports
// the PulseAudio microphone and the desktop's accessibility, and a muted microphone asks to be
// allowed; the about page's feedback button opens the feedback window; a click on the
// appearance, a tone card and a laser colour is in the settings file at once.

#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "tests/app/desktop/AtspiWindowReading.h"
#include "tests/app/desktop/QuillonOnTheDesktop.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/EventLoopWaits.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace quillon;
using namespace quillon::testing::desktop;
using quillon::testing::runOutside;

// The microphone of the desktop harness: the null sink's monitor remapped as a source.
const QString kMicrophone = QStringLiteral("quillon_mic");

int count(platform::Accessibility& ax, qint64 pid, const QString& title)
{
    int found = 0;
    for (const Node& node : namedElements(ax, pid))
        found += node.title == title ? 1 : 0;
    return found;
}

class SettingsTabsDesktop : public QuillonOnTheDesktop
{
protected:
    SettingsTabsDesktop()
    {
        writeSettings(R"({"featureAccount": false})");
        // The desktop's accessibility on before the program starts, as a user with assistive
        // technology has it: only then does a Qt program show its windows on the bus.
        quillon::testing::setDesktopAccessibility(true);
    }
    ~SettingsTabsDesktop() override
    {
        tool("pactl", {"set-source-mute", kMicrophone, "0"});
        if (m_quillon.state() == QProcess::Running) {
            m_quillon.terminate();
            m_quillon.waitForFinished(kExitLimitMs);
        }
    }

    // Starts the program and opens its main window at the settings, by a second start (which
    // raises the window) and a click on the sidebar's settings button.
    void openSettings()
    {
        ASSERT_NO_FATAL_FAILURE(startQuillon(m_quillon));
        ASSERT_FALSE(trayIcon(m_quillon).isEmpty());
        QProcess again;
        ASSERT_NO_FATAL_FAILURE(startQuillon(again));
        ASSERT_TRUE(again.waitForFinished(kExitLimitMs));
        ASSERT_NO_FATAL_FAILURE(click(L("main.sidebar.settings")));
    }
    // Clicks the element of that title where AT-SPI places it; any role when none is given (a
    // checkable button is no plain button to assistive technology).
    void click(const QString& title, const QString& role = QStringLiteral("AXButton"))
    {
        std::optional<QPoint> at;
        ASSERT_TRUE(waitFor(
            [&] {
                at = centreOfElement(m_ax, m_quillon.processId(), title, role);
                return at.has_value();
            },
            kStartLimitMs))
            << "no button " << title.toStdString();
        clickAt(*at);
    }
    // Whether, within the limit, an element of that title shows (or, with `wanted` false, none).
    bool shows(const QString& title, bool wanted = true)
    {
        return waitFor([&] { return showsTitled(m_ax, m_quillon.processId(), title) == wanted; },
                       kStartLimitMs);
    }

    // The value the program stored under the key, as its settings file holds it now.
    QString stored(const QString& key)
    {
        QFile file(m_home.filePath(".config/quillon/quillon.mac.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
    }
    bool storedSoon(const QString& key, const QString& value)
    {
        return waitFor([&] { return stored(key) == value; }, kStartLimitMs);
    }

    platform::AtspiAccessibility m_ax;
    QProcess m_quillon;
};

TEST_F(SettingsTabsDesktop, EveryTabOpensItsPageByAClick)
{
    ASSERT_NO_FATAL_FAILURE(openSettings());
    // Each tab with a text only its page shows; the pages not built yet show their title alone.
    const struct
    {
        const char* tab;
        QString shown;
    } tabs[] = {
        {"main.page.general", L("main.change")},
        {"main.page.recording", L("main.rec.fn")},
        {"main.page.transcription", L("main.tr.openDict")},
        {"main.page.pointer", L("main.ptr.show")},
        {"main.page.permissions", L("main.perm.openGuide")},
        {"main.page.privacy", L("main.store.deleteAllButton")},
        {"main.page.about", L("main.about.open")},
    };
    QString previous;
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.tab);
        ASSERT_NO_FATAL_FAILURE(click(L(QString::fromLatin1(tab.tab))));
        if (!tab.shown.isEmpty()) {
            EXPECT_TRUE(shows(tab.shown)) << "named: " << [&] {
                QStringList titles;
                for (const Node& node : namedElements(m_ax, m_quillon.processId()))
                    titles.append(node.title);
                return titles.join(" | ").toStdString();
            }();
        }
        if (!previous.isEmpty()) {
            EXPECT_TRUE(shows(previous, false)) << "the previous page went";
        }
        previous = tab.shown;
    }
}

TEST_F(SettingsTabsDesktop, ThePermissionsFollowTheSoundServerAndTheAccessibilitySwitch)
{
    ASSERT_TRUE(runOutside("pactl", {"set-source-mute", kMicrophone, "0"}));
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_NO_FATAL_FAILURE(click(L("main.page.permissions")));
    const QString granted = L("main.perm.granted");
    EXPECT_TRUE(
        waitFor([&] { return count(m_ax, m_quillon.processId(), granted) == 3; }, kStartLimitMs))
        << "the source, the screen and the switch on: all granted";
    EXPECT_FALSE(showsTitled(m_ax, m_quillon.processId(), L("main.perm.allow")));

    ASSERT_TRUE(runOutside("pactl", {"set-source-mute", kMicrophone, "1"}));
    EXPECT_TRUE(shows(L("main.perm.allow"))) << "a muted microphone asks to be allowed";
    EXPECT_EQ(count(m_ax, m_quillon.processId(), granted), 2);
}

TEST_F(SettingsTabsDesktop, TheAboutPagesFeedbackButtonOpensTheFeedbackWindow)
{
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_NO_FATAL_FAILURE(click(L("main.page.about")));
    ASSERT_NO_FATAL_FAILURE(click(L("menu.feedback")));
    EXPECT_TRUE(shows(L("fb.title")));
}

TEST_F(SettingsTabsDesktop, AClickOnAControlIsInTheSettingsFileAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_NO_FATAL_FAILURE(click(L("main.page.general")));
    ASSERT_NO_FATAL_FAILURE(click(L("main.general.appearanceDark"), {}));
    EXPECT_TRUE(storedSoon("appearance", "dark")) << stored("appearance").toStdString();

    ASSERT_NO_FATAL_FAILURE(click(L("main.page.pointer")));
    ASSERT_NO_FATAL_FAILURE(click(L("color.blue"), {}));
    EXPECT_TRUE(storedSoon("pointerColor", "blue")) << stored("pointerColor").toStdString();

    ASSERT_NO_FATAL_FAILURE(click(L("main.page.style")));
    ASSERT_NO_FATAL_FAILURE(click(L("tone.formal"), {}));
    EXPECT_TRUE(storedSoon("tone.personal", "formal")) << stored("tone.personal").toStdString();
}

} // namespace
