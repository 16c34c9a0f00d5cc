#pragma once
// The controller's fixture on the headless desktop: the X display for the real pointer, waits
// in real time that keep the program's executors running, and a field of another window that
// holds the keyboard while the program shows its own windows.

#include "../ControllerFixture.h"
#include "platform/DesktopConnection.h"
#include "tests/support/EventLoopWaits.h"

#include <QElapsedTimer>
#include <QLineEdit>

#include <functional>

// Xlib's own declaration; its header stays out so that its macros reach no other header.
typedef struct _XDisplay Display;

namespace quillon::app::testing {

class DesktopControllerFixture : public ControllerFixture
{
protected:
    static constexpr int kDesktopLimitMs = 10000;

    DesktopControllerFixture();
    ~DesktopControllerFixture() override;

    // Lets the desktop and the program answer, in real time, until `done` holds.
    bool waitUntil(const std::function<bool()>& done)
    {
        return quillon::testing::waitUntil(done, kDesktopLimitMs, [this] { run(); });
    }
    void settle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        waitUntil([&] { return clock.elapsed() > ms; });
    }
    // Shows the field in a window of its own and waits until that window is the active one.
    bool showActiveField(QLineEdit& field)
    {
        field.setWindowTitle("editor");
        field.setGeometry(100, 100, 400, 40);
        field.show();
        field.activateWindow();
        return waitUntil([&] { return field.isActiveWindow(); });
    }

    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    Display* m_display = nullptr;
};

} // namespace quillon::app::testing
