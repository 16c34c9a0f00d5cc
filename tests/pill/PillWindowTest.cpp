// The pill's window offscreen: its report line, the notice button's screen point, stepping aside
// for the screen saver and coming back to its dock when the display arrangement changes.

#include "pill/PillWindow.h"

#include "core/VirtualTime.h"
#include "pill/PillDocking.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimSessionEvents.h"
#include "services/L.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

class PillWindowTest : public ::testing::Test
{
protected:
    PillWindowTest() { localisation.folders = QStringList(); }

    QRect dockFrameOnScreen() const
    {
        return dockFrame(pill->model().dock,
                         QRectF(QGuiApplication::primaryScreen()->availableGeometry()))
            .toRect();
    }
    void showNotice(const QString& action)
    {
        PillNotice notice;
        notice.text = QStringLiteral("Notice text");
        notice.action = action;
        pill->showNotice(std::move(notice));
    }

    LocalisationHooks localisation;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimSessionEvents sessionEvents;
    platform::ScopedSessionEvents useSessionEvents{sessionEvents};
    VirtualTime time;
    std::shared_ptr<PillController> pill = PillController::make();
    PillWindow window{pill};
};

TEST_F(PillWindowTest, TheReportNamesThePhaseTheWindowAndItsFrame)
{
    const QRect frame = dockFrameOnScreen();
    const QString place =
        QStringLiteral("(%1.0, %2.0, 600.0, 100.0)").arg(frame.x()).arg(frame.y());
    EXPECT_TRUE(window.visibilityReport().startsWith("胶囊: idle  窗口显示着: true  没被挡住: "))
        << window.visibilityReport().toStdString();
    EXPECT_TRUE(window.visibilityReport().endsWith(QStringLiteral("  位置: ") + place))
        << window.visibilityReport().toStdString();
    pill->showDone(QStringLiteral("Pasted"), 2);
    EXPECT_TRUE(window.visibilityReport().startsWith("胶囊: done(\"Pasted\")  窗口显示着: true"));
}

TEST_F(PillWindowTest, TheNoticeActionPointIsOnTheButtonOfABottomNotice)
{
    EXPECT_EQ(window.noticeActionPoint(), std::nullopt);
    showNotice(QString());
    EXPECT_EQ(window.noticeActionPoint(), std::nullopt) << "no button";
    pill->reset();
    showNotice(QStringLiteral("Undo"));
    const std::optional<QPoint> point = window.noticeActionPoint();
    ASSERT_TRUE(point);
    const QWidget& content = window.window();
    EXPECT_TRUE(content.geometry().contains(*point));
    // The button stands at the end of the notice, right of the pill's middle, near the bottom.
    EXPECT_GT(point->x(), content.geometry().center().x());
    EXPECT_GT(point->y(), content.geometry().bottom() - 44);
    pill->model().dock = PillDock::left;
    EXPECT_EQ(window.noticeActionPoint(), std::nullopt) << "only at the bottom";
}

TEST_F(PillWindowTest, TheScreenSaverHidesThePillUntilItEnds)
{
    ASSERT_TRUE(window.window().isVisible());
    sessionEvents.announce(platform::SessionEvents::Event::ScreenSaverStarted);
    time.advance(0);
    EXPECT_FALSE(window.window().isVisible());
    sessionEvents.announce(platform::SessionEvents::Event::DidWake);
    time.advance(0);
    EXPECT_FALSE(window.window().isVisible());
    sessionEvents.announce(platform::SessionEvents::Event::ScreenUnlocked);
    time.advance(0);
    EXPECT_TRUE(window.window().isVisible());
}

TEST_F(PillWindowTest, AChangedDisplayArrangementPlacesThePillAgainAtOnce)
{
    window.window().move(5, 5);
    QScreen* screen = QGuiApplication::primaryScreen();
    emit screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_EQ(window.window().geometry(), dockFrameOnScreen());
}

} // namespace
} // namespace quillon::pill
