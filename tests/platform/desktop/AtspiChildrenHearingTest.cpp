// AtspiChildrenHearing (AtspiAccessibility::ChildrenHearing) on a real (headless) desktop's
// accessibility bus, against the Qt accessibility fixture through Qt's own bridge: while a
// hearing is on, a child the application adds or takes away settles the change waited for; once
// the application's last hearing goes, the registry no longer asks the application for the event
// and the bus sends the hearing's connection none of its reports.
//
// The browser wake, the hearing's one user, needs a browser that fills its windows after the
// walk; the Chromium of the test machine never does (its frames keep a null child), so the
// hearing is tested here by itself, against an application whose children a test can change.
#include "platform/linux/AtspiChildrenHearing.h"

#include "core/SharedResult.h"
#include "core/WorkerExecutor.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace quillon::platform {

namespace {

using testing::FixtureWindow;
using testing::kDeadlineMs;

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
// How the registry names the event a hearing registers ("object:children-changed").
const QString kRegisteredChildrenEvent = QStringLiteral("Object:ChildrenChanged:");
// Long enough for a report the application sent to have arrived.
constexpr int kQuietMs = 1000;
// A report that arrives at all arrives within this, on a loaded machine too.
constexpr int kReportMs = 5000;

// A connection of its own to the accessibility bus, by that name.
QDBusConnection accessibilityBus(const QString& name)
{
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                       "GetAddress"),
        QDBus::Block, kDeadlineMs);
    return QDBusConnection::connectToBus(address.value(), name);
}

// How many registrations of the children event the registry holds.
int childrenRegistrations(const QDBusConnection& bus)
{
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(kRegistry, "/org/a11y/atspi/registry", kRegistry,
                                                "GetRegisteredEvents"),
                 QDBus::Block, kDeadlineMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    int registrations = 0;
    const QDBusArgument events = reply.arguments().at(0).value<QDBusArgument>();
    events.beginArray();
    while (!events.atEnd()) {
        QString listener;
        QString event;
        events.beginStructure();
        events >> listener >> event;
        events.endStructure();
        if (event == kRegisteredChildrenEvent)
            ++registrations;
    }
    events.endArray();
    return registrations;
}

// How many match rules the bus holds for the connection: one more for each signal it hears.
std::optional<uint> matchRulesOf(const QDBusConnection& bus, const QDBusConnection& asking)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Debug.Stats",
        "GetConnectionStats");
    ask << bus.baseService();
    const QDBusMessage reply = asking.call(ask, QDBus::Block, kDeadlineMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariantMap stats;
    reply.arguments().at(0).value<QDBusArgument>() >> stats;
    const QVariant rules = stats.value(QStringLiteral("MatchRules"));
    if (!rules.isValid())
        return std::nullopt;
    return rules.toUInt();
}

// The hearings' own thread: they are made, used and ended off the main thread, whose event loop
// delivers what they hear; it runs meanwhile.
class HearingThread
{
public:
    void run(std::function<void()> work)
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        m_thread.post([work = std::move(work), done] {
            work();
            done->set_value();
        });
        ASSERT_TRUE(testing::waitUntil([&ran] {
            return ran.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        })) << "the hearing's thread did not return";
    }

private:
    WorkerExecutor m_thread{"quillon.test.hearing", 1};
};

class HeardChildrenChanges : public ::testing::Test
{
protected:
    using Hearing = AtspiAccessibility::ChildrenHearing;
    using Change = std::shared_ptr<SharedResult<void>>;

    void SetUp() override
    {
        ASSERT_TRUE(m_fixture.labelCentre) << "the fixture did not start";
        ASSERT_TRUE(m_hearingBus.isConnected());
        ASSERT_TRUE(m_askingBus.isConnected());
        const AXElement application = m_atspi.application(m_fixture.pid());
        ASSERT_EQ(m_atspi.copyAttribute(application, "AXRole").error, AXError::success)
            << "the fixture is not on the accessibility bus";
        m_service = application.objectAs<AtspiRef>()->service;
    }
    void TearDown() override
    {
        m_thread.run([this] { m_hearings.clear(); });
        QDBusConnection::disconnectFromBus(m_hearingBus.name());
        QDBusConnection::disconnectFromBus(m_askingBus.name());
    }

    void startHearing()
    {
        m_thread.run([this] { m_hearings.emplace_back(m_atspi, m_hearingBus, m_service); });
    }
    // Ends the oldest hearing.
    void endHearing()
    {
        m_thread.run([this] { m_hearings.pop_front(); });
    }
    // The change the newest hearing waits for from now on.
    Change nextChange()
    {
        Change change;
        m_thread.run([this, &change] { change = m_hearings.back().nextChange(); });
        return change;
    }
    static bool settles(const Change& change, int limitMs)
    {
        return testing::waitUntil([&change] { return change->isSettled(); }, limitMs);
    }
    // Whether a fixture command settles the next change. Every report it caused has arrived on
    // return, so none is left to settle a later change.
    bool heardAfter(const QByteArray& command)
    {
        const Change change = nextChange();
        m_fixture.send(command);
        const bool heard = settles(change, kReportMs);
        testing::runEventLoopFor(kQuietMs);
        return heard;
    }
    int registrations() const { return childrenRegistrations(m_askingBus); }
    std::optional<uint> hearingMatchRules() const
    {
        return matchRulesOf(m_hearingBus, m_askingBus);
    }

    AtspiAccessibility m_atspi;
    FixtureWindow m_fixture{"text", {"--web"}};
    // The hearings speak to the bus on a connection of their own; the test asks on another.
    QDBusConnection m_hearingBus = accessibilityBus(QStringLiteral("quillon-test-hearing"));
    QDBusConnection m_askingBus = accessibilityBus(QStringLiteral("quillon-test-asking"));
    QString m_service;
    HearingThread m_thread;
    std::deque<Hearing> m_hearings; // made, used and ended on m_thread only
};

TEST_F(HeardChildrenChanges, AChildAddedOrTakenAwaySettlesTheChangeWaitedFor)
{
    startHearing();
    EXPECT_EQ(registrations(), 1);
    // The application learns of the registration from the registry's signal, in its own time.
    ASSERT_TRUE(testing::waitUntil([this] { return heardAfter("image"); }))
        << "no new child was ever heard";

    const Change unchanged = nextChange();
    EXPECT_FALSE(settles(unchanged, kQuietMs)) << "settled with no child changed";
    struct Case
    {
        const char* name;
        QByteArray command;
    };
    const Case cases[] = {
        {"a child added", "image"},
        {"a child taken away", "remove image"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(heardAfter(row.command));
    }
}

// A second hearing of the application shares the first one's registration and signal; they go
// with the last one, and the bus then sends the connection none of the application's reports.
TEST_F(HeardChildrenChanges, TheHearingStopsWhenTheApplicationsLastHearingGoes)
{
    const std::optional<uint> rulesUnheard = hearingMatchRules();
    ASSERT_TRUE(rulesUnheard) << "the bus does not tell its match rules";
    startHearing();
    const std::optional<uint> rulesHeard = hearingMatchRules();
    EXPECT_GT(rulesHeard, rulesUnheard) << "the application's signal is not heard";
    startHearing();
    EXPECT_EQ(registrations(), 1) << "the second hearing registered again";
    EXPECT_EQ(hearingMatchRules(), rulesHeard) << "the second hearing heard the signal again";
    ASSERT_TRUE(testing::waitUntil([this] { return heardAfter("image"); }));

    endHearing();
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(hearingMatchRules(), rulesHeard);
    EXPECT_TRUE(heardAfter("image")) << "the first hearing's end took the second's away";

    endHearing();
    EXPECT_TRUE(testing::waitUntil([this] { return registrations() == 0; }))
        << "the registry still asks the application for the event";
    EXPECT_TRUE(testing::waitUntil([&] { return hearingMatchRules() == rulesUnheard; }))
        << "the application's signal is still heard";
}

} // namespace
} // namespace quillon::platform
