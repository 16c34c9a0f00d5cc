// The pill on the headless desktop: a dictation takes the real pill window through its phases
// (idle, starting, recording, processing, done, idle), a cancelled one through its notice, whose
// restore button is clicked with the real pointer; the window is left alone by the window
// manager, draws what each phase shows, and the field the user types into keeps the keyboard all
// along.

#include "DesktopControllerFixture.h"
#include "PillOnDesktop.h"

#include "app/PillAdapter.h"
#include "pill/PillDocking.h"
#include "pill/PillWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quillon::app::testing {
namespace {

using Kind = pill::PillPhase::Kind;

class PillDesktop : public DesktopControllerFixture
{
protected:
    PillDesktop()
    {
        m_ports.pill = m_pillPort;
        m_controller = std::make_shared<DictationController>(m_ports);
    }
    ~PillDesktop() override { m_window.reset(); }

    void setUpPill()
    {
        m_pillPort->setUp([] {}, [] {}, [] {});
        ASSERT_NE(m_window, nullptr);
        pill::PillModel& model = m_pill->model();
        m_seen.push_back(model.phase);
        model.changed = [redraw = model.changed, this] {
            redraw();
            if (m_seen.empty() || m_seen.back() != m_pill->model().phase)
                m_seen.push_back(m_pill->model().phase);
        };
    }
    // The pixels the window draws that are not fully transparent.
    int drawnPixels()
    {
        QApplication::processEvents();
        const QImage image = m_window->window().grab().toImage();
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return drawn;
    }
    bool overrideRedirect()
    {
        XWindowAttributes attributes;
        const auto id = static_cast<::Window>(m_window->window().winId());
        return XGetWindowAttributes(m_display, id, &attributes) && attributes.override_redirect &&
               attributes.map_state == IsViewable;
    }

    PillOnDesktop m_onDesktop{m_standIns.learner};
    std::shared_ptr<pill::PillController>& m_pill = m_onDesktop.pill;
    std::unique_ptr<pill::PillWindow>& m_window = m_onDesktop.window;
    std::shared_ptr<PillAdapter>& m_pillPort = m_onDesktop.port;
    ControllerPorts m_ports = m_standIns.ports();
    // The phases the pill went through after its set-up, each change once.
    std::vector<pill::PillPhase> m_seen;
    std::vector<Kind> seenKinds() const
    {
        std::vector<Kind> kinds;
        for (const pill::PillPhase& phase : m_seen)
            if (kinds.empty() || kinds.back() != phase.kind)
                kinds.push_back(phase.kind);
        return kinds;
    }
};

TEST_F(PillDesktop, ADictationTakesThePillThroughItsPhasesAndTheFieldKeepsTheKeyboard)
{
    ASSERT_NE(m_display, nullptr);
    QLineEdit field;
    ASSERT_TRUE(showActiveField(field));

    setUpPill();
    QWindow* handle = m_window->window().windowHandle();
    ASSERT_TRUE(waitUntil([&] { return handle->isExposed(); }));
    EXPECT_TRUE(overrideRedirect()) << "the window manager must leave the pill alone";
    const QRect visible = handle->screen()->availableGeometry();
    EXPECT_EQ(m_window->window().geometry(),
              pill::dockFrame(pill::PillDock::bottom, QRectF(visible)).toRect());
    const int idlePixels = drawnPixels();
    EXPECT_GT(idlePixels, 0) << "the idle handle";

    m_controller->toggle();
    run();
    ASSERT_EQ(m_pill->model().phase.kind, Kind::recording);
    // The new phase's entrance runs on the pill's ticks.
    run(pill::phaseEntranceSettle() + pill::kTickInterval);
    settle(300);
    EXPECT_GT(drawnPixels(), 10 * idlePixels) << "the recording bar is far larger than the handle";
    EXPECT_TRUE(field.isActiveWindow()) << "showing the recording pill took the keyboard";

    m_controller->stopRequest();
    run(1);
    ASSERT_EQ(m_pill->model().phase.kind, Kind::done)
        << m_pill->model().phase.description().toStdString();
    run(pill::phaseEntranceSettle() + pill::kTickInterval);
    settle(300);
    EXPECT_GT(drawnPixels(), idlePixels) << "the done text";
    run(3);
    EXPECT_EQ(m_pill->model().phase.kind, Kind::idle);
    // The controller returns to idle just before it shows the done text, in the same turn.
    EXPECT_EQ(seenKinds(), (std::vector{Kind::idle, Kind::starting, Kind::recording,
                                        Kind::processing, Kind::idle, Kind::done, Kind::idle}));
    EXPECT_NE(std::find(m_seen.begin(), m_seen.end(), pill::PillPhase::done("status.pasted")),
              m_seen.end());
    EXPECT_TRUE(field.isActiveWindow());
    EXPECT_TRUE(handle->isExposed());
}

TEST_F(PillDesktop, TheCancelledRecordingNoticeIsRestoredByAClickOnThePill)
{
    ASSERT_NE(m_display, nullptr);
    QLineEdit field;
    ASSERT_TRUE(showActiveField(field));
    setUpPill();
    ASSERT_TRUE(waitUntil([&] { return m_window->window().windowHandle()->isExposed(); }));

    m_controller->toggle();
    run();
    m_controller->cancelRequest();
    run();
    ASSERT_EQ(m_pill->model().phase.kind, Kind::notice);
    EXPECT_EQ(m_pill->model().phase.text, "cancel.notice");
    const std::optional<QPoint> button = m_window->noticeActionPoint();
    ASSERT_TRUE(button);

    // The pointer comes to rest on the button; the ticks let clicks there reach the pill.
    XTestFakeMotionEvent(m_display, -1, button->x(), button->y(), CurrentTime);
    XFlush(m_display);
    ASSERT_TRUE(waitUntil([&] {
        run(pill::kTickInterval);
        return m_pill->model().hovering;
    }));
    // The notice has come in: without a compositing manager only its drawn shape takes clicks.
    for (double moved = 0; moved < 1; moved += pill::kTickInterval)
        run(pill::kTickInterval);
    settle(200);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
    ASSERT_TRUE(waitUntil([&] { return m_pill->model().phase.kind != Kind::notice; }))
        << "the click did not reach the notice's button";
    const auto notice =
        std::find(m_seen.begin(), m_seen.end(), pill::PillPhase::notice("cancel.notice"));
    ASSERT_NE(notice, m_seen.end());
    EXPECT_NE(std::find(notice, m_seen.end(), pill::PillPhase::done("cancel.restoring")),
              m_seen.end())
        << "the action's answer shows as the done text";
    run();
    EXPECT_EQ(trace().matching("postProcessor.run").size(), 1) << "the recording was restored";
    settle(300);
    EXPECT_TRUE(field.isActiveWindow()) << "the click on the pill took the keyboard";
}

} // namespace
} // namespace quillon::app::testing
