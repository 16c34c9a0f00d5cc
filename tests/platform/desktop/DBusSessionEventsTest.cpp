// The session events on the headless desktop's own session bus: a screen saver announcing that
// it went inactive is an unlock, its going active a start; a removed observer hears nothing.
#include "platform/linux/DBusSessionEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace quillon::platform;

namespace {

constexpr int kDeliveryLimitMs = 5'000;
// Long enough for a signal sent on another connection to have been routed through the bus.
constexpr int kQuietSpellMs = 300;

// Sends the screen saver's ActiveChanged from a connection of its own, as the screen saver would.
void announceScreenSaver(const QString& interface, bool active)
{
    QDBusConnection sender =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("screen-saver"));
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                     interface, QStringLiteral("ActiveChanged"));
    signal << active;
    ASSERT_TRUE(sender.send(signal));
}

struct Recorder
{
    std::vector<SessionEvents::Event> events;
    SessionEvents::Observer observer()
    {
        return [this](SessionEvents::Event event) { events.push_back(event); };
    }
};

TEST(DBusSessionEvents, AScreenSaverGoingInactiveIsAnUnlock)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    DBusSessionEvents events;
    Recorder heard;
    events.addObserver(heard.observer());

    for (const QString& interface :
         {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")}) {
        SCOPED_TRACE(interface.toStdString());
        heard.events.clear();
        announceScreenSaver(interface, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !heard.events.empty(); }, kDeliveryLimitMs));
        EXPECT_EQ(heard.events, std::vector{SessionEvents::Event::ScreenUnlocked});
    }
}

TEST(DBusSessionEvents, AScreenSaverGoingActiveIsAStartAndARemovedObserverHearsNothing)
{
    DBusSessionEvents events;
    Recorder kept;
    Recorder removed;
    events.addObserver(kept.observer());
    events.removeObserver(events.addObserver(removed.observer()));

    announceScreenSaver(QStringLiteral("org.freedesktop.ScreenSaver"), true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !kept.events.empty(); }, kDeliveryLimitMs));
    EXPECT_EQ(kept.events, std::vector{SessionEvents::Event::ScreenSaverStarted});

    announceScreenSaver(QStringLiteral("org.freedesktop.ScreenSaver"), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept.events.size() == 2; }, kDeliveryLimitMs));
    QTest::qWait(kQuietSpellMs);
    EXPECT_TRUE(removed.events.empty());
}

} // namespace
