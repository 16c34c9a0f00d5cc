// When the contribution notice row counts as seen: the share of its height inside its window and
// inside the scroll area's viewport around it, and the window being on screen at all.

#include "ui/settings/NoticeRowSight.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

constexpr QSize kWindowSize{400, 300};
// The scroll area covers the window's top; the window goes on below it, so a row scrolled out
// of the viewport can still lie inside the window.
constexpr QRect kScrollAreaFrame{0, 0, 400, 100};
constexpr QSize kDocumentSize{400, 1000};
constexpr int kRowHeight = 40;

enum class Placement { inWindow, inScrolledDocument };
enum class WindowOnScreen { yes, no };

struct SightCase
{
    const char* label;
    Placement placement;
    int rowTop; // in the window, or in the document
    int scrolledTo;
    WindowOnScreen onScreen;
    bool seen;
};

class RowScene
{
public:
    RowScene()
    {
        m_window.resize(kWindowSize);
        // No frame and no horizontal bar: the viewport is the scroll area's whole height.
        m_area.setFrameShape(QFrame::NoFrame);
        m_area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_area.setGeometry(kScrollAreaFrame);
        auto* document = new QWidget;
        document->resize(kDocumentSize);
        m_area.setWidget(document);
        m_window.show();
        QApplication::processEvents();
        m_onScreen.shown = [this](const QWidget& window) {
            return &window == &m_window && m_windowOnScreen == WindowOnScreen::yes;
        };
    }

    bool seen(const SightCase& c)
    {
        m_windowOnScreen = c.onScreen;
        QWidget row(c.placement == Placement::inWindow ? &m_window : m_area.widget());
        row.setGeometry(0, c.rowTop, kWindowSize.width(), kRowHeight);
        m_area.verticalScrollBar()->setValue(c.scrolledTo);
        QApplication::processEvents();
        return ui::isNoticeRowSeen(row);
    }

private:
    QWidget m_window;
    QScrollArea m_area{&m_window};
    WindowOnScreen m_windowOnScreen = WindowOnScreen::yes;
    ui::WindowShownSeam m_onScreen;
};

TEST(NoticeRowSight, SixtyPercentOfTheRowInsideTheWindowAndTheViewportAroundIt)
{
    const int windowBottom = kWindowSize.height();
    const int viewportBottom = kScrollAreaFrame.height();
    const int sixtyPercent = kRowHeight * 6 / 10;
    const SightCase cases[] = {
        {"whole inside the window", Placement::inWindow, 150, 0, WindowOnScreen::yes, true},
        {"whole inside a window not on screen", Placement::inWindow, 150, 0, WindowOnScreen::no,
         false},
        {"60 % above the window's bottom", Placement::inWindow, windowBottom - sixtyPercent, 0,
         WindowOnScreen::yes, true},
        {"one pixel less above the window's bottom", Placement::inWindow,
         windowBottom - sixtyPercent + 1, 0, WindowOnScreen::yes, false},
        {"in the viewport", Placement::inScrolledDocument, 20, 0, WindowOnScreen::yes, true},
        {"below the viewport, still inside the window", Placement::inScrolledDocument, 150, 0,
         WindowOnScreen::yes, false},
        {"scrolled into the viewport", Placement::inScrolledDocument, 150, 130, WindowOnScreen::yes,
         true},
        {"scrolled past, above the viewport", Placement::inScrolledDocument, 150, 400,
         WindowOnScreen::yes, false},
        {"60 % above the viewport's bottom", Placement::inScrolledDocument,
         viewportBottom - sixtyPercent, 0, WindowOnScreen::yes, true},
        {"one pixel less above the viewport's bottom", Placement::inScrolledDocument,
         viewportBottom - sixtyPercent + 1, 0, WindowOnScreen::yes, false},
    };
    RowScene scene;
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(scene.seen(c), c.seen);
    }
}

} // namespace
