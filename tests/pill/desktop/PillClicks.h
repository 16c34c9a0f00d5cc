#pragma once
// What the pill's click suites share on the headless desktop: a window under the pill that
// counts the clicks reaching it, the real pointer moved and clicked through xdotool, and the
// suites' fixture with that window over the screen and the pointer away from the pill.

#include "platform/MemoryDefaults.h"
#include "tests/support/CompositingVariants.h"
#include "tests/support/EventLoopWaits.h"

#include <QMouseEvent>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quillon::pill {

// A window over the whole screen, under the pill, that counts the clicks it gets.
class WindowBelow : public QWidget
{
public:
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

inline void runPointerTool(const QStringList& arguments)
{
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << arguments.join(u' ').toStdString();
}

// Moves the pointer to the server's pixel and clicks there at once, while this process's event
// loop stands still: the pill cannot look at the pointer between the two.
inline void moveAndClick(const QPoint& pixel)
{
    runPointerTool({QStringLiteral("mousemove"), QString::number(pixel.x()),
                    QString::number(pixel.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The pointer in the screen's corner, away from the pill.
inline void parkPointer()
{
    runPointerTool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
}

class PillClickDesktop : public testing::CompositingDesktop
{
protected:
    void SetUp() override
    {
        CompositingDesktop::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(coverTheScreen(m_below));
        parkPointer();
        testing::runEventLoopFor(300);
    }

    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    WindowBelow m_below;
};

} // namespace quillon::pill
