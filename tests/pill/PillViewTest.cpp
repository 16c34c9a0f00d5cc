#include "pill/PillView.h"
#include "pill/PillPreview.h"

#include "core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

TEST(PillPreview, TheImageHoldsTheColumnTheCardAndTheSideRowAtScaleTwo)
{
    const QImage image = renderPillPreview(std::nullopt);
    // (20 + 600 + 24 + 360 + 24 + 5 x 380 + 20) x 2 wide, (20 + 10 x 100 + 20) x 2 high.
    EXPECT_EQ(image.size(), QSize(5896, 2080));

    QTemporaryDir session;
    writeAtomically(QDir(session.path()).filePath("session.md"), QByteArray("A short result.\n"));
    EXPECT_EQ(renderPillPreview(session.path()).size(), QSize(5896, 2080));
}

TEST(PillView, ButtonsCallTheirCallbacksUnlessTapsAreSuppressed)
{
    PillModel model;
    int stops = 0, cancels = 0, records = 0;
    model.onStop = [&] { ++stops; };
    model.onCancel = [&] { ++cancels; };
    model.onRecord = [&] { ++records; };
    PillView view(model);
    view.resize(600, 100);
    auto press = [&](const QRectF& where) {
        QMouseEvent event(QEvent::MouseButtonPress, where.center(), where.center(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    model.phase = PillPhase::recording();
    press(view.currentLayout().stop);
    press(view.currentLayout().cancel);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(cancels, 1);
    model.suppressTap = true;
    press(view.currentLayout().stop);
    EXPECT_EQ(stops, 1);
    model.suppressTap = false;
    model.phase = PillPhase::idle();
    model.hovering = true;
    press(view.currentLayout().start);
    EXPECT_EQ(records, 1);
    // The buttons lie inside the shape that takes the clicks.
    model.phase = PillPhase::recording();
    const PillLayout layout = view.currentLayout();
    EXPECT_TRUE(layout.shape.contains(layout.stop) && layout.shape.contains(layout.cancel));
}

} // namespace
} // namespace quillon::pill
