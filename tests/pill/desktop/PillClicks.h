#pragma once
// What the pill's click suites share on the headless desktop: a window under the pill that
// counts the clicks reaching it, and the real pointer moved and clicked through xdotool.

#include <QMouseEvent>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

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

} // namespace quillon::pill
