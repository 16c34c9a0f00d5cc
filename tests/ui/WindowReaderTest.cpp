/*
 * Counts the callbacks a WindowReader makes while its target widget, the window around it or the
 * scroll position changes. Each check drains the event loop, zeroes a counter, causes a change and
 * drains again, so the count covers that change alone.
 */
#include "ui/components/WindowReader.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillon::ui;

namespace {

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

TEST(WindowReader, CallsBackOncePerPassForEachKindOfMove)
{
    QScrollArea window;
    auto* content = new QWidget;
    content->setMinimumSize(300, 2000);
    auto* target = new QWidget(content);
    target->setGeometry(10, 10, 50, 50);
    window.setWidget(content);
    window.resize(200, 200);
    int calls = 0;
    auto* reader = new WindowReader(*target, [&] { ++calls; });
    window.show();
    settle();
    EXPECT_GE(calls, 1);
    ASSERT_EQ(reader->window(), &window);

    const struct
    {
        const char* name;
        std::function<void()> cause;
        int calls;
    } cases[] = {
        {"three geometry changes in one pass",
         [&] {
             target->resize(60, 60);
             target->resize(70, 70);
             target->move(20, 20);
         },
         1},
        {"scrolling", [&] { window.verticalScrollBar()->setValue(100); }, 1},
        {"a burst of scrolling",
         [&] {
             // Nine values, 110 to 190, each differing from the last (the case before left the bar
             // at 100), yet one call is expected because no events run in between.
             for (int y = 110; y < 200; y += 10)
                 window.verticalScrollBar()->setValue(y);
         },
         1},
        {"resizing the window", [&] { window.resize(220, 240); }, 1},
        {"moving the window", [&] { window.move(window.pos() + QPoint(30, 30)); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Work still queued from the case before must run before the counter is zeroed, or it
        // would count here.
        settle();
        calls = 0;
        c.cause();
        settle();
        EXPECT_EQ(calls, c.calls);
    }

    // A new callback gets the next call.
    int newer = 0;
    calls = 0;
    reader->setMoved([&] { ++newer; });
    // The first case left the target at 70x70, so 80x80 is a real change of size.
    target->resize(80, 80);
    settle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(newer, 1);
}

TEST(WindowReader, LeavingTheWindowCallsOnceAndAReaderGoneCallsNobody)
{
    QWidget window;
    auto* target = new QWidget(&window);
    int calls = 0;
    auto* reader = new WindowReader(*target, [&] { ++calls; });
    window.show();
    settle();
    calls = 0;
    target->setParent(nullptr);
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reader->window(), nullptr);

    target->setParent(&window);
    // Changing the parent hides a widget, so it has to be shown again.
    target->show();
    target->resize(10, 10);
    delete reader;
    calls = 0;
    settle();
    EXPECT_EQ(calls, 0) << "the queued recheck of a reader gone does nothing";
    // Deleting a child takes it off its parent's list, so the window does not delete it again.
    delete target;
}

} // namespace
