// Secure input on the real X server: another client's keyboard grab is seen, and our own look
// leaves the keyboard free.
#include "platform/linux/X11SecureInput.h"

#include <gtest/gtest.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace quillon::platform {
namespace {

TEST(X11SecureInput, AKeyboardGrabOfAnotherClientIsSecureInput)
{
    X11SecureInput secureInput;
    EXPECT_EQ(secureInput.holder(), SecureInputHolder{}) << "nobody holds the keyboard";

    Display* prompt = XOpenDisplay(nullptr);
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(XGrabKeyboard(prompt, DefaultRootWindow(prompt), False, GrabModeAsync, GrabModeAsync,
                            CurrentTime),
              GrabSuccess)
        << "looking must have given the keyboard back";
    XSync(prompt, False);
    EXPECT_TRUE(secureInput.holder().unnamedClient);
    EXPECT_FALSE(secureInput.holder().pid);

    XUngrabKeyboard(prompt, CurrentTime);
    XSync(prompt, False);
    EXPECT_FALSE(secureInput.holder().unnamedClient);
    XCloseDisplay(prompt);
}

} // namespace
} // namespace quillon::platform
