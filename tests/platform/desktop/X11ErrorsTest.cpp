// The program's one X error handler on the real X server: each error reaches the trap whose
// request failed, and an error no trap waits for ends nothing.
#include <gtest/gtest.h>

// Last: Xlib's macros clash with names in the headers above.
#include "platform/linux/X11Errors.h"

namespace quillon::platform::x11 {
namespace {

// A window id no client made.
constexpr Window kNoWindow = 0x1fffffff;

TEST(X11Errors, AnErrorReachesTheTrapOfItsRequestOnly)
{
    Display* first = openDisplay();
    Display* second = openDisplay();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    {
        ErrorTrap failing(first);
        ErrorTrap quiet(second);
        XMapWindow(first, kNoWindow);
        XMapWindow(second, DefaultRootWindow(second));
        EXPECT_EQ(failing.sync(), BadWindow);
        EXPECT_EQ(quiet.sync(), 0) << "another connection's error reached this trap";
    }
    {
        ErrorTrap later(first);
        XSync(first, False);
        EXPECT_EQ(later.sync(), 0) << "an earlier trap's error reached a later one";
    }
    // No trap waits for this one: ignored, where Xlib's default handler would end the process.
    XMapWindow(first, kNoWindow);
    XSync(first, False);
    XCloseDisplay(second);
    XCloseDisplay(first);
}

} // namespace
} // namespace quillon::platform::x11
