// The wake of a browser's pages on a real (headless) desktop's accessibility bus, against a
// stand-in browser on a connection of its own: after the walk through its windows, the waker
// looks at them again only when the browser reports changed children, returns once a window has
// children, and gives up at its limit when none ever has.
#include "accessibility/WebAccessibility.h"
#include "platform/linux/AtspiAccessibility.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/EventLoopWaits.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

// An object as AT-SPI hands it out: its application's bus name and its path.
struct StandInObject
{
    QString service;
    QDBusObjectPath path;
};
Q_DECLARE_METATYPE(StandInObject)

QDBusArgument& operator<<(QDBusArgument& argument, const StandInObject& object)
{
    argument.beginStructure();
    argument << object.service << object.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StandInObject& object)
{
    argument.beginStructure();
    argument >> object.service >> object.path;
    argument.endStructure();
    return argument;
}

namespace quillon {
namespace {

using platform::AtspiAccessibility;
using platform::AXError;
using testing::kDeadlineMs;

const QString kObjectsPrefix = QStringLiteral("/org/a11y/atspi/accessible");
const QString kRootPath = kObjectsPrefix + QStringLiteral("/root");
const QString kWindowPath = kObjectsPrefix + QStringLiteral("/window");
const QString kPagePath = kObjectsPrefix + QStringLiteral("/page");

// A browser on the accessibility bus with one window, empty until filled: it answers what the
// waker asks (its toolkit, states, children) and counts how often the window's children were
// asked for. Its calls arrive on the bus's thread or the main one; the lock guards its state.
class StandInBrowser : public QDBusVirtualObject
{
public:
    StandInBrowser()
    {
        qDBusRegisterMetaType<StandInObject>();
        qDBusRegisterMetaType<QList<StandInObject>>();
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                           "GetAddress"),
            QDBus::Block, kDeadlineMs);
        m_bus = QDBusConnection::connectToBus(address.value(), kConnectionName);
        m_bus.registerVirtualObject(kObjectsPrefix, this, QDBusConnection::SubPath);
    }
    ~StandInBrowser() override
    {
        m_bus.unregisterObject(kObjectsPrefix, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(kConnectionName);
    }

    bool isOnTheBus() const { return m_bus.isConnected(); }
    QString service() const { return m_bus.baseService(); }
    int windowLooks() const
    {
        std::lock_guard lock(m_lock);
        return m_windowLooks;
    }
    void fillTheWindow()
    {
        std::lock_guard lock(m_lock);
        m_filled = true;
    }
    // What the browser sends as the children of its window change.
    void reportChangedChildren() const
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kWindowPath, QStringLiteral("org.a11y.atspi.Event.Object"),
                                       QStringLiteral("ChildrenChanged"));
        signal << QStringLiteral("add") << 0 << 0 << QVariant::fromValue(QDBusVariant(0))
               << QVariantMap();
        m_bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        connection.send(answer(message));
        return true;
    }

private:
    static constexpr char kConnectionName[] = "quillon-stand-in-browser";

    QDBusMessage answer(const QDBusMessage& message)
    {
        if (message.member() == u"Get" && message.arguments().value(1).toString() == u"ToolkitName")
            return message.createReply(
                QVariant::fromValue(QDBusVariant(QStringLiteral("Chromium"))));
        if (message.member() == u"GetState")
            return message.createReply(QVariant::fromValue(QList<uint>{0, 0}));
        if (message.member() == u"GetChildren")
            return message.createReply(QVariant::fromValue(childrenOf(message.path())));
        return message.createErrorReply(QDBusError::UnknownMethod, message.member());
    }

    QList<StandInObject> childrenOf(const QString& path)
    {
        if (path == kRootPath)
            return {{service(), QDBusObjectPath(kWindowPath)}};
        if (path != kWindowPath)
            return {};
        std::lock_guard lock(m_lock);
        ++m_windowLooks;
        if (!m_filled)
            return {};
        return {{service(), QDBusObjectPath(kPagePath)}};
    }

    QDBusConnection m_bus{QString()};
    mutable std::mutex m_lock;
    int m_windowLooks = 0;
    bool m_filled = false;
};

class AtspiBrowserWake : public ::testing::Test
{
protected:
    AtspiAccessibility m_atspi;

    void SetUp() override { testing::setDesktopAccessibility(true); }
    void TearDown() override { testing::setDesktopAccessibility(false); }
};

TEST_F(AtspiBrowserWake, TheWakerLooksAgainOnlyAtAReportedChangeUntilFilledOrItsLimit)
{
    // The walk looks at the window once, and the wait once before it sleeps.
    constexpr int kLooksBeforeTheWait = 2;
    // Long enough for a waker that looks every so often to have looked again.
    constexpr int kQuietMs = 1000;
    const int limitMs = int(AtspiAccessibility::kWindowsFilledLimit.count() * 1000);
    struct Case
    {
        const char* name;
        bool fills;
    };
    const Case cases[] = {
        {"the browser fills its window", true},
        {"it never does", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        StandInBrowser browser;
        ASSERT_TRUE(browser.isOnTheBus());
        const platform::AXElement application(
            std::make_shared<platform::AtspiRef>(browser.service(), kRootPath));
        // The switch is written off the main thread, as the dictation's queues do: only there
        // does the waker wait.
        QElapsedTimer sinceTheWrite;
        sinceTheWrite.start();
        std::atomic<bool> returned = false;
        AXError written = AXError::failure;
        std::thread writer([&] {
            written = m_atspi.setAttribute(application, AX::webAccessibilitySwitch(), true);
            returned = true;
        });
        ASSERT_TRUE(testing::waitUntil(
            [&] { return browser.windowLooks() >= kLooksBeforeTheWait || returned; }));
        testing::runEventLoopFor(kQuietMs);
        EXPECT_EQ(browser.windowLooks(), kLooksBeforeTheWait) << "looked again unasked";
        EXPECT_FALSE(returned);

        if (row.fills) {
            // A change that leaves the window empty: one more look, and the wait goes on.
            browser.reportChangedChildren();
            EXPECT_TRUE(testing::waitUntil(
                [&] { return browser.windowLooks() == kLooksBeforeTheWait + 1; }));
            EXPECT_FALSE(returned);
            browser.fillTheWindow();
            browser.reportChangedChildren();
            EXPECT_TRUE(testing::waitUntil([&] { return returned.load(); }, limitMs / 2))
                << "the filled window was not seen when the browser told of it";
        } else {
            EXPECT_TRUE(testing::waitUntil([&] { return returned.load(); }, limitMs + kDeadlineMs))
                << "the wait did not end at its limit";
            EXPECT_GE(sinceTheWrite.elapsed(), limitMs) << "gave up before its limit";
        }
        writer.join();
        EXPECT_EQ(written, AXError::success);
        EXPECT_EQ(browser.windowLooks(), kLooksBeforeTheWait + (row.fills ? 2 : 0));
    }
}

} // namespace
} // namespace quillon
