// A dictation on the real (headless) desktop delivers its text through the paste adapter: the
// result goes onto the X11 clipboard and the paste keystroke into the focused field of another
// application, where it replaces the selection at the caret, spaced to the text around it (read
// back over AT-SPI). The paste check then reads the field again over AT-SPI: a paste that
// landed is verified, one the field swallowed is reported as not landed.
#include "accessibility/AX.h"
#include "accessibility/WebAXSession.h"
#include "app/DictationController.h"
#include "app/PasteAdapter.h"
#include "app/scene/StandIns.h"
#include "core/BuiltOnUse.h"
#include "core/ScopedOverride.h"
#include "paste/PasteCheck.h"
#include "paste/PasteController.h"
#include "platform/DesktopConnection.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using quillon::testing::FixtureWindow;
using quillon::testing::kDeadlineMs;
using quillon::testing::waitUntil;

class PasteAdapterDesktop : public ::testing::Test
{
protected:
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    QTemporaryDir m_root;
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    platform::AtspiAccessibility m_atspi;
    platform::ScopedAccessibility m_scopedAccessibility{m_atspi};
    // The web accessibility session the paste's focus check asks, the queue of the check's reads
    // and the paste controller on the general pasteboard, as the application's services put them
    // in place.
    ScopedBuiltOnUse<WebAXSession> m_webAccessibility{&WebAXSession::forThisProcess};
    PasteCheck::ReadQueue m_pasteReads;
    ScopedOverride<PasteCheck::ReadQueue> m_pasteReadsInPlace{m_pasteReads};
    ScopedBuiltOnUse<PasteController> m_pasteController;
    StandInSet m_standIns;

    // The front application is the one whose window the window manager made active.
    std::shared_ptr<DictationController> controllerOverTheDesktop()
    {
        m_standIns.desktop->front.reset();
        if (const auto front = platform::workspace().frontApplication())
            m_standIns.desktop->front =
                FrontApplication{front->pid, front->bundleId, front->localizedName};
        ControllerPorts ports = m_standIns.ports();
        ports.paste = std::make_shared<PasteAdapter>();
        return std::make_shared<DictationController>(ports);
    }

    void dictate(const std::shared_ptr<DictationController>& controller)
    {
        controller->toggle();
        ASSERT_TRUE(waitUntil(
            [&] { return controller->state().phase == DictationPhase::recording; }, kDeadlineMs));
        controller->toggle();
        ASSERT_TRUE(waitUntil([&] { return controller->state().phase == DictationPhase::idle; },
                              kDeadlineMs));
    }

    // What the dictation wrote into the diagnostics beside the session's file.
    JsonValue diagnosticsOf(const QString& sessionFile)
    {
        QFile file(QFileInfo(sessionFile).absolutePath() + u'/' + SessionFiles::kDiagnostics);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return parseJson(file.readAll()).valueOr(JsonValue());
    }

    // The verdict the paste check merged into those diagnostics.
    std::optional<QString> verdictOf(const QString& sessionFile)
    {
        return diagnosticsOf(sessionFile)["paste_check"].stringValue();
    }

    // Whether the window manager made the fixture's window the active one, within the deadline.
    static bool cameToTheFront(const FixtureWindow& fixture)
    {
        return waitUntil(
            [&] {
                const auto front = platform::workspace().frontApplication();
                return front && front->pid == fixture.pid();
            },
            kDeadlineMs);
    }

    std::optional<QString> focusedValueOf(const FixtureWindow& fixture)
    {
        const auto focused = AX::systemFocusedElement();
        if (!focused || AX::pidOf(*focused) != fixture.pid())
            return std::nullopt;
        return AX::stringAttribute(*focused, "AXValue");
    }
};

TEST_F(PasteAdapterDesktop, ADictationLandsItsTextAtTheCaretOfTheFocusedField)
{
    FixtureWindow fixture("line"); // "a😀b世界c" with "b世" selected
    ASSERT_TRUE(fixture.labelCentre) << "the fixture window did not come up";
    ASSERT_TRUE(waitUntil([&] { return focusedValueOf(fixture).has_value(); }, kDeadlineMs))
        << "the fixture's field never had the focus";
    m_standIns.postProcessing->text = QStringLiteral("Meet at noon.");

    const auto controller = controllerOverTheDesktop();
    controller->toggle();
    ASSERT_TRUE(waitUntil([&] { return controller->state().phase == DictationPhase::recording; },
                          kDeadlineMs));
    controller->toggle();
    ASSERT_TRUE(
        waitUntil([&] { return controller->state().phase == DictationPhase::idle; }, kDeadlineMs));

    // Spaced from the emoji before the caret; none before the CJK character after it.
    const QString expected = QString::fromUtf8("a😀 Meet at noon.界c");
    EXPECT_TRUE(waitUntil([&] { return focusedValueOf(fixture) == expected; }, kDeadlineMs))
        << "the field holds "
        << focusedValueOf(fixture).value_or(QStringLiteral("(unreadable)")).toStdString();
    // Counted as pasted into the front application, not as copied to the card.
    ASSERT_TRUE(m_standIns.desktop->front);
    EXPECT_EQ(
        m_standIns.trace->matching("pill.done"),
        QStringList{"pill.done " + L("main.meta.pastedInto", {m_standIns.desktop->front->name})});
}

TEST_F(PasteAdapterDesktop, APasteThatArrivedIsVerifiedOverAccessibility)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre) << "the fixture window did not come up";
    ASSERT_TRUE(waitUntil([&] { return focusedValueOf(fixture).has_value(); }, kDeadlineMs));
    m_standIns.postProcessing->text = QStringLiteral("Send the report to Anna today.");
    const auto controller = controllerOverTheDesktop(); // alive for the check's callbacks
    dictate(controller);

    const std::optional<QString> session = m_standIns.records->latestSessionWithResult();
    ASSERT_TRUE(session);
    EXPECT_TRUE(waitUntil([&] { return verdictOf(*session).has_value(); }, kDeadlineMs));
    EXPECT_EQ(verdictOf(*session), QString("text"));
    EXPECT_TRUE(m_standIns.trace->matching("pill.notice").isEmpty());
}

TEST_F(PasteAdapterDesktop, AFieldThatSwallowsThePasteIsReportedAsNotLanded)
{
    FixtureWindow fixture("line", {QStringLiteral("--discard-paste")});
    ASSERT_TRUE(fixture.labelCentre) << "the fixture window did not come up";
    ASSERT_TRUE(waitUntil([&] { return focusedValueOf(fixture).has_value(); }, kDeadlineMs));
    m_standIns.postProcessing->text = QStringLiteral("Send the report to Anna today.");
    const auto controller = controllerOverTheDesktop(); // alive for the check's callbacks
    dictate(controller);

    const std::optional<QString> session = m_standIns.records->latestSessionWithResult();
    ASSERT_TRUE(session);
    EXPECT_TRUE(waitUntil([&] { return verdictOf(*session).has_value(); }, kDeadlineMs));
    EXPECT_EQ(verdictOf(*session), QString("missed"));
    EXPECT_EQ(focusedValueOf(fixture), QString::fromUtf8("a😀b世界c")) << "nothing was pasted";
    // The text stays on the clipboard and the pill says the paste may not have arrived.
    EXPECT_FALSE(m_standIns.trace->matching("pill.notice").isEmpty());
}

// A notification daemon's popup with a reply field, told by its window type: the text goes into
// the reply, and the pill first says so, then names the application the notification came from,
// which its first line names.
TEST_F(PasteAdapterDesktop, AReplyInANotificationIsNamedAfterTheApplicationItCameFrom)
{
    // The application the notification came from, another program than the popup's.
    QProcess sender;
    sender.start(QStringLiteral("xterm"), {QStringLiteral("-e"), QStringLiteral("cat")});
    ASSERT_TRUE(sender.waitForStarted(kDeadlineMs));
    std::optional<QString> senderName;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& app : platform::workspace().runningApplications()) {
                if (app.pid == sender.processId() && !app.localizedName.isEmpty())
                    senderName = app.localizedName;
            }
            return senderName.has_value();
        },
        kDeadlineMs));
    FixtureWindow notification("line", {QStringLiteral("--notification"), QStringLiteral("--label"),
                                        *senderName + QStringLiteral(", Alice: dinner at eight?")});
    ASSERT_TRUE(notification.labelCentre) << "the notification did not come up";
    ASSERT_TRUE(waitUntil([&] { return focusedValueOf(notification).has_value(); }, kDeadlineMs))
        << "the reply field never had the focus";
    m_standIns.postProcessing->text = QStringLiteral("Yes, see you there.");
    const auto controller = controllerOverTheDesktop(); // alive for the relabel
    dictate(controller);

    EXPECT_TRUE(waitUntil(
        [&] {
            return focusedValueOf(notification)
                .value_or(QString())
                .contains(QStringLiteral("Yes, see you there."));
        },
        kDeadlineMs))
        << "the reply holds "
        << focusedValueOf(notification).value_or(QStringLiteral("(unreadable)")).toStdString();
    const QString first = "pill.done " + L("main.meta.pastedInto", {L("paste.notifReply")});
    const QString named =
        "pill.done " + L("main.meta.pastedInto", {L("paste.notifReplyFrom", {*senderName})});
    EXPECT_TRUE(waitUntil([&] { return m_standIns.trace->matching("pill.done").size() == 2; },
                          kDeadlineMs));
    EXPECT_EQ(m_standIns.trace->matching("pill.done").join(" | ").toStdString(),
              (QStringList{first, named}).join(" | ").toStdString());
    sender.kill();
    sender.waitForFinished(kDeadlineMs);
}

// An application that shows no fields gets a blind paste, whose claim waits for it to read the
// clipboard: one that reads it keeps the pasted label, one that never does (it swallows the
// keystroke) leaves the text on the clipboard with the result card, after a wait of 0.3 s.
TEST_F(PasteAdapterDesktop, ABlindPasteNeverReadIsLeftWithTheCard)
{
    quillon::testing::setDesktopAccessibility(false);
    const struct
    {
        const char* label;
        QStringList arguments;
        const char* claim;
        bool card;
    } cases[] = {
        {"read at once", {}, "pasted", false},
        {"never read", {QStringLiteral("--discard-paste")}, "pending", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FixtureWindow fixture("line", c.arguments, FixtureWindow::Accessibility::asUsersHaveIt);
        ASSERT_TRUE(fixture.labelCentre) << "the fixture window did not come up";
        ASSERT_TRUE(cameToTheFront(fixture));
        m_standIns.trace->clear();
        m_standIns.postProcessing->text = QStringLiteral("Meet at noon.");
        const auto controller = controllerOverTheDesktop(); // alive for the check's callbacks
        dictate(controller);

        const std::optional<QString> session = m_standIns.records->latestSessionWithResult();
        ASSERT_TRUE(session);
        const JsonValue diagnostics = diagnosticsOf(*session);
        EXPECT_EQ(diagnostics["paste_claim"].stringValue().value_or("(none)").toStdString(),
                  c.claim);
        const std::int64_t waitedMs = diagnostics["paste_claim_wait_ms"].toInteger(-1);
        if (c.card)
            EXPECT_GE(waitedMs, 300);
        else
            EXPECT_LT(waitedMs, 300);
        const QStringList done = m_standIns.trace->matching("pill.done");
        ASSERT_FALSE(done.isEmpty());
        EXPECT_EQ(done.front() == "pill.done " + L("status.copied"), c.card)
            << done.join(" | ").toStdString();
        EXPECT_EQ(m_standIns.trace->matching("pill.card").size(), c.card ? 1 : 0);
    }
}

// A Qt application started as users start it while the desktop's accessibility was off exposes
// nothing, and only X11 knows that its window has the keyboard. It gets every text, and the user
// is told once why its paste could not be checked: while the switch is off, that it is off and
// where to turn it on; once it is on, that the application shows no text fields (one started
// before stays so, and some never show theirs).
TEST_F(PasteAdapterDesktop, AnApplicationThatExposesNoFieldsGetsTheTextAndTheUserIsToldWhyOnce)
{
    quillon::testing::setDesktopAccessibility(false);
    FixtureWindow fixture("line", {}, FixtureWindow::Accessibility::asUsersHaveIt);
    ASSERT_TRUE(fixture.labelCentre) << "the fixture window did not come up";
    ASSERT_TRUE(cameToTheFront(fixture));
    const struct
    {
        const char* label;
        bool accessibilityOn;
        const char* key;
        bool namesTheApplication;
    } cases[] = {
        {"accessibility off", false, "paste.fieldsHiddenAXOff", false},
        {"accessibility turned on", true, "paste.fieldsHidden", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        quillon::testing::setDesktopAccessibility(c.accessibilityOn);
        m_standIns.trace->clear();
        const auto controller = controllerOverTheDesktop(); // alive for the check's callbacks
        ASSERT_TRUE(m_standIns.desktop->front);
        const QString key = QString::fromLatin1(c.key);
        const QString notice =
            "pill.notice " +
            (c.namesTheApplication ? L(key, {m_standIns.desktop->front->name}) : L(key));
        const QStringList spoken = {QStringLiteral("Meet at noon."),
                                    QStringLiteral("Bring notes.")};
        for (const QString& text : spoken) {
            SCOPED_TRACE(text.toStdString());
            m_standIns.postProcessing->text = text;
            dictate(controller);
            // The fixture reads the clipboard from this process: let it answer before asking.
            std::optional<QString> value;
            waitUntil(
                [&] {
                    quillon::testing::runEventLoopFor(200);
                    value = fixture.focusedValue();
                    return value && value->contains(text);
                },
                kDeadlineMs);
            EXPECT_TRUE(value && value->contains(text))
                << "the field holds "
                << value.value_or(QStringLiteral("(no answer)")).toStdString();
        }
        const QStringList told = m_standIns.trace->matching("pill.notice");
        EXPECT_EQ(told, QStringList{notice}) << told.join(" | ").toStdString();
    }
    quillon::testing::setDesktopAccessibility(false);
}

// A file manager on the session bus that keeps the files it was asked to show.
class RecordingFileManager : public QDBusVirtualObject
{
public:
    QStringList shown;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != u"ShowItems" || message.arguments().isEmpty())
            return false;
        shown = message.arguments().constFirst().toStringList();
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"><method "
                              "name=\"ShowItems\"><arg type=\"as\" direction=\"in\"/><arg "
                              "type=\"s\" direction=\"in\"/></method></interface>");
    }
};

// The images-not-pasted notice's button shows the screenshots themselves in the file manager.
TEST(ImagesNotice, ItsButtonShowsTheFilesInTheFileManager)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    RecordingFileManager manager;
    ASSERT_TRUE(
        bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    const QStringList files = {QStringLiteral("/tmp/shots/1.jpg"),
                               QStringLiteral("/tmp/shots/2.jpg")};
    const PillNotice notice = PasteAdapter::imagesNotice(QStringLiteral("Not pasted"), files);
    ASSERT_TRUE(notice.action);
    EXPECT_EQ(notice.action(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }, kDeadlineMs));
    EXPECT_EQ(manager.shown, (QStringList{QStringLiteral("file:///tmp/shots/1.jpg"),
                                          QStringLiteral("file:///tmp/shots/2.jpg")}));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

} // namespace
} // namespace quillon::app
