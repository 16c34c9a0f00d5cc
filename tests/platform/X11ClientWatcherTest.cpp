// A watcher whose X server never greets it gives up by its start deadline and ends its thread:
// the connection it was making is closed when start returns.
#include "platform/linux/X11ClientWatcher.h"
#include "tests/platform/SilentXServer.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::platform;
using quillon::testing::SilentXServer;

TEST(X11ClientWatcher, AServerThatNeverAnswersEndsTheWatchAndItsConnection)
{
    SilentXServer server;
    ASSERT_TRUE(server.listening());
    quillon::testing::ScopedEnvironment display{"DISPLAY", server.displayName()};
    quillon::testing::ScopedEnvironment noCookies{"XAUTHORITY", QByteArray("/nonexistent")};

    int reports = 0;
    EXPECT_EQ(X11ClientWatcher::start([&](Workspace::Event, const RunningApplication&) {
                  ++reports;
              }),
              nullptr);
    EXPECT_EQ(server.clientClosed(), true) << "the thread that connected is still waiting";
    EXPECT_EQ(reports, 0);
}
