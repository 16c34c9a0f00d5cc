// The process's X server connection on the headless desktop: a read runs on the display's
// connection, and a server that never greets neither holds a read past its wait nor the
// connection's end.
#include "platform/linux/X11Connection.h"

#include "tests/platform/SilentXServer.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace quillon::platform {
namespace {

using quillon::testing::ScopedEnvironment;
using quillon::testing::SilentXServer;

// Compares the connection with a plain xcb client on the real display, then points DISPLAY at a
// server that accepts and stays silent. Both tests go through use, whose result tells whether the
// read ran within its wait.
constexpr Seconds kReadWait{5.0};
constexpr int kConnectLimitMs = 5000;
constexpr std::chrono::seconds kEndLimit{5};

TEST(X11Connection, AReadRunsOnTheDisplaysConnectionWithTheRootOfItsScreen)
{
    int screen = 0;
    xcb_connection_t* own = xcb_connect(nullptr, &screen);
    ASSERT_EQ(xcb_connection_has_error(own), 0);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(own));
    // xcb_connect reports the display's screen number, and the iterator starts at screen 0: screen
    // 1 takes one step, screen 0 none.
    for (int skipped = 0; skipped < screen; ++skipped)
        xcb_screen_next(&screens);
    // Copied before the disconnect, which frees the setup data that the iterator points into.
    const xcb_window_t expectedRoot = screens.data->root;
    xcb_disconnect(own);

    X11Connection connection;
    int reads = 0;
    const bool ran = connection.use(kReadWait, [&](X11Connection::Open& open) {
        ++reads;
        EXPECT_NE(open.connection, nullptr);
        EXPECT_EQ(xcb_connection_has_error(open.connection), 0);
        EXPECT_EQ(open.root, expectedRoot);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(reads, 1);
}

TEST(X11Connection, AServerThatNeverGreetsGivesNoReadAndTheConnectionStillGoes)
{
    SilentXServer server;
    ASSERT_TRUE(server.listening());
    // Set before the connection is made, since that is when the display's name is looked up.
    ScopedEnvironment display{"DISPLAY", server.displayName()};
    ScopedEnvironment noCookies{"XAUTHORITY", QByteArray("/nonexistent")};

    auto connection = std::make_unique<X11Connection>();
    // Waits until the client has sent its request, so the use below meets a connect that is truly
    // stuck waiting for the reply.
    ASSERT_TRUE(server.clientSpoke(kConnectLimitMs)) << "the connect asked for no greeting";
    bool read = false;
    EXPECT_FALSE(connection->use(Seconds(0.2), [&](X11Connection::Open&) { read = true; }));
    EXPECT_FALSE(read);

    // Destroyed on another thread, so that this one can time the end and report one that hangs.
    std::future<void> ending =
        std::async(std::launch::async, [&connection] { connection.reset(); });
    ASSERT_EQ(ending.wait_for(kEndLimit), std::future_status::ready)
        << "the connection's end waits for a greeting that never comes";
    EXPECT_EQ(server.clientClosed(), true) << "the socket was left open";
}

} // namespace
} // namespace quillon::platform
