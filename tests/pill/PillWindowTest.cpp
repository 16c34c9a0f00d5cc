// The pill's window offscreen: its report line, the notice button's screen point, stepping aside
// for the screen saver and coming back to its dock when the display arrangement changes.

#include "pill/PillWindow.h"

#include "core/VirtualTime.h"
#include "pill/PillDocking.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimSessionEvents.h"
#include "services/L.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

class PillWindowTest : public ::testing::Test
{
protected:
    PillWindowTest() { m_localisation.folders = QStringList(); }

    // Reads the dock from the model at each call, so a test that changes the dock has to do so
    // before asking for the frame. toRect() rounds to whole pixels, which makes the result
    // comparable with QWidget::geometry().
    QRect dockFrameOnScreen() const
    {
        return dockFrame(m_pill->model().dock,
                         QRectF(QGuiApplication::primaryScreen()->availableGeometry()))
            .toRect();
    }
    void showNotice(const QString& action)
    {
        PillNotice notice;
        notice.text = QStringLiteral("Notice text");
        notice.action = action;
        m_pill->showNotice(std::move(notice));
    }

    // Members are built from top to bottom and destroyed in reverse, so the settings, session
    // events and virtual time are in place before the controller and the window are made and
    // outlast them both.
    LocalisationHooks m_localisation;
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimSessionEvents m_sessionEvents;
    platform::ScopedSessionEvents m_useSessionEvents{m_sessionEvents};
    VirtualTime m_time;
    std::shared_ptr<PillController> m_pill = PillController::make();
    PillWindow m_window{m_pill};
};

TEST_F(PillWindowTest, TheReportNamesThePhaseTheWindowAndItsFrame)
{
    const QRect frame = dockFrameOnScreen();
    // The expected corner is in whole pixels with a literal .0 after it: a frame at 100, 690 gives
    // (100.0, 690.0, 600.0, 100.0).
    const QString place =
        QStringLiteral("(%1.0, %2.0, 600.0, 100.0)").arg(frame.x()).arg(frame.y());
    EXPECT_TRUE(m_window.visibilityReport().startsWith("胶囊: idle  窗口显示着: true  没被挡住: "))
        << m_window.visibilityReport().toStdString();
    EXPECT_TRUE(m_window.visibilityReport().endsWith(QStringLiteral("  位置: ") + place))
        << m_window.visibilityReport().toStdString();
    m_pill->showDone(QStringLiteral("Pasted"), 2);
    EXPECT_TRUE(m_window.visibilityReport().startsWith("胶囊: done(\"Pasted\")  窗口显示着: true"));
}

TEST_F(PillWindowTest, TheNoticeActionPointIsOnTheButtonOfABottomNotice)
{
    EXPECT_EQ(m_window.noticeActionPoint(), std::nullopt);
    showNotice(QString());
    EXPECT_EQ(m_window.noticeActionPoint(), std::nullopt) << "no button";
    m_pill->reset();
    showNotice(QStringLiteral("Undo"));
    const std::optional<QPoint> point = m_window.noticeActionPoint();
    ASSERT_TRUE(point);
    const QWidget& content = m_window.window();
    EXPECT_TRUE(content.geometry().contains(*point));
    // The button stands at the end of the notice, right of the pill's middle, near the bottom.
    EXPECT_GT(point->x(), content.geometry().center().x());
    // bottom() is the last row inside the window: with a top of 690 and a height of 100 it is 789,
    // so the point has to lie in rows 746 to 789.
    EXPECT_GT(point->y(), content.geometry().bottom() - 44);
    // The notice and its button are still up, so the dock alone has to make the point vanish.
    m_pill->model().dock = PillDock::left;
    EXPECT_EQ(m_window.noticeActionPoint(), std::nullopt) << "only at the bottom";
}

// A wrapped notice of many lines: the pill grows to hold the lines it shows (two at the bottom,
// three at a side) within its window, which keeps the dock's size.
TEST_F(PillWindowTest, AWrappedNoticeShowsItsLinesInsideTheWindow)
{
    // More lines than either case may show, so the text has to be cut in both.
    constexpr int kLines = 6;
    QStringList lines;
    for (int line = 1; line <= kLines; ++line)
        lines.append(QStringLiteral("Line %1 of the notice.").arg(line));
    const PillView* view = m_window.window().findChild<PillView*>();
    ASSERT_NE(view, nullptr);
    const struct
    {
        PillDock dock;
        int shownLines;
        int textSize;
        // Above and below the text, in the box at the bottom and the bubble at a side.
        double padding;
    } cases[] = {{PillDock::bottom, 2, 13, 16}, {PillDock::left, 3, 12, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dock == PillDock::bottom ? "bottom" : "left");
        QFont text;
        text.setPixelSize(c.textSize);
        const double leastHeight = c.shownLines * QFontMetricsF(text).lineSpacing();
        m_pill->model().dock = c.dock;
        const QRect docked = dockFrameOnScreen();
        PillNotice notice;
        notice.text = lines.join(u'\n');
        notice.wrap = true;
        notice.action = QStringLiteral("View");
        notice.seconds = 5;
        m_pill->showNotice(std::move(notice));
        m_time.advance(0.1);

        const PillLayout layout = view->currentLayout();
        const QRectF shown = c.dock == PillDock::bottom ? layout.shape : layout.bubble;
        EXPECT_GE(shown.height(), leastHeight) << "the notice is cut to fewer lines";
        // With a line spacing of 15 at the bottom, two lines need 30 and the shape may be at most
        // 30 + 16 + 1 = 47 high. A third line would bring it to 61 and fail here.
        EXPECT_LE(shown.height(), leastHeight + c.padding + 1)
            << "the notice takes more lines than it may";
        const QRect frame = m_window.window().geometry();
        EXPECT_TRUE(QRectF(view->rect()).contains(shown)) << "the notice reaches out of its window";
        EXPECT_EQ(frame, docked) << "the window changed with the notice";

        // Together with the 0.1 s above, 5.2 s have now passed, which outlasts the notice's 5 s.
        // The next case therefore starts from an idle pill.
        m_time.advance(5.1);
        ASSERT_EQ(m_pill->model().phase, PillPhase::idle());
        EXPECT_EQ(m_window.window().geometry(), docked);
    }
}

TEST_F(PillWindowTest, TheScreenSaverHidesThePillUntilItEnds)
{
    ASSERT_TRUE(m_window.window().isVisible());
    m_sessionEvents.announce(platform::SessionEvents::Event::ScreenSaverStarted);
    m_time.advance(0);
    EXPECT_FALSE(m_window.window().isVisible());
    // Waking alone must not bring the pill back while the screen saver counts as running. Here it
    // is ScreenUnlocked that ends the hiding, with no separate event for the saver stopping.
    m_sessionEvents.announce(platform::SessionEvents::Event::DidWake);
    m_time.advance(0);
    EXPECT_FALSE(m_window.window().isVisible());
    m_sessionEvents.announce(platform::SessionEvents::Event::ScreenUnlocked);
    m_time.advance(0);
    EXPECT_TRUE(m_window.window().isVisible());
}

TEST_F(PillWindowTest, AChangedDisplayArrangementPlacesThePillAgainAtOnce)
{
    // Moved off its dock first, since a window that never left it would pass the check without
    // reacting to the signal.
    m_window.window().move(5, 5);
    QScreen* screen = QGuiApplication::primaryScreen();
    // The signal is emitted by hand with the geometry unchanged, so the window has to react to the
    // signal itself and not to a difference in size. No virtual time passes before the check: the
    // move has to happen within the emit.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_EQ(m_window.window().geometry(), dockFrameOnScreen());
}

} // namespace
} // namespace quillon::pill
