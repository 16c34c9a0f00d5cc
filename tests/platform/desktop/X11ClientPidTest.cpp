// The process of a window's client from the X server itself (X-Resource), asked for a window
// that names no process of its own.
#include "platform/linux/X11ClientPid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace quillon::platform {
namespace {

TEST(X11ClientPid, TheServerNamesTheProcessOfAWindowThatSaysNone)
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    // A bare window: it carries no _NET_WM_PID.
    const xcb_window_t window = xcb_generate_id(connection.get());
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_flush(connection.get());

    ASSERT_TRUE(hasClientPids(connection.get()));
    const std::optional<xcb_res_query_client_ids_cookie_t> asked =
        requestClientPid(connection.get(), window);
    ASSERT_TRUE(asked);
    std::unique_ptr<xcb_res_query_client_ids_reply_t, decltype(&std::free)> reply(
        xcb_res_query_client_ids_reply(connection.get(), *asked, nullptr), &std::free);
    EXPECT_EQ(clientPidIn(reply.get()), std::optional<qint64>(getpid()));
    EXPECT_EQ(clientPidIn(nullptr), std::nullopt);
}

} // namespace
} // namespace quillon::platform
