#pragma once
// The two desktops a translucent window is tried on: without a compositing manager, as many X11
// desktops run, and with xcompmgr. A suite over both derives from `CompositingDesktop`:
//     INSTANTIATE_TEST_SUITE_P(Compositing, Suite, testing::eachCompositing(),
//                              testing::compositingName);

#include "platform/Displays.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillon::testing {

enum class Compositing { none, xcompmgr };

inline auto eachCompositing()
{
    return ::testing::Values(Compositing::none, Compositing::xcompmgr);
}

inline std::string compositingName(const ::testing::TestParamInfo<Compositing>& info)
{
    return info.param == Compositing::none ? "WithoutCompositor" : "WithXcompmgr";
}

// The desktop of the variant: xcompmgr running from SetUp to the end of the test where it has
// one, and none where it has not. A derived SetUp calls this one first and stops on its failure.
class CompositingDesktop : public ::testing::TestWithParam<Compositing>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Compositing::xcompmgr) {
            ASSERT_TRUE(m_compositor.start()) << "xcompmgr took no compositor selection";
        }
        ASSERT_EQ(platform::displays().composited(), GetParam() == Compositing::xcompmgr);
    }

    // Shows a frameless window over the whole screen, under what the test shows next, filled
    // with `fill` where one is given; whether the server showed it within the deadline (shown
    // only to Qt, it would not yet take clicks or stand on the screen).
    [[nodiscard]] static bool coverTheScreen(QWidget& window,
                                             std::optional<QColor> fill = std::nullopt)
    {
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        if (fill) {
            window.setAutoFillBackground(true);
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, *fill);
            window.setPalette(palette);
        }
        window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        window.show();
        return waitUntil(
            [&window] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    }

private:
    CompositingManager m_compositor;
};

} // namespace quillon::testing
