// The marks drawn onto a screenshot: the click's ring and dot where the click was, nothing for
// what carries too little to draw, and a pointing's trail as the live overlay draws it, wider.
#include "platform/MemoryDefaults.h"
#include "pointing/PointerColor.h"
#include "pointing/PointerTrail.h"
#include "session/PostProcessor.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace quillon {
namespace {

QImage whiteShot(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

class DrawTrail : public ::testing::Test
{
protected:
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
};

TEST_F(DrawTrail, AClickIsMarkedWhereItWasInTheChosenColour)
{
    struct Case
    {
        const char* pointerColor; // nullptr: unset
        PointerColor::Value drawnIn;
    };
    const Case cases[] = {
        {"blue", PointerColor::blue},
        {"mauve", PointerColor::red},
        {nullptr, PointerColor::red},
    };
    InputEvent click;
    click.kind = InputEvent::Kind::click;
    click.x = 0.5;
    click.y = 0.25;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.pointerColor ? each.pointerColor : "unset");
        if (each.pointerColor)
            m_store->setString("pointerColor", each.pointerColor);
        else
            m_store->setObject("pointerColor", QVariant());
        const QImage marked = PostProcessor::drawTrail(whiteShot(1600, 1000), click);
        ASSERT_EQ(marked.size(), QSize(1600, 1000));
        const QColor centre = marked.pixelColor(800, 250);
        const QColor expected = PointerColor(each.drawnIn).markColor();
        // The dot over white: the mark's hue at its own opacity.
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.08; };
        const double alpha = expected.alphaF();
        EXPECT_TRUE(near(centre.redF(), alpha * expected.redF() + (1 - alpha)));
        EXPECT_TRUE(near(centre.greenF(), alpha * expected.greenF() + (1 - alpha)));
        EXPECT_TRUE(near(centre.blueF(), alpha * expected.blueF() + (1 - alpha)));
        // Between the dot and the ring the shot shows through.
        EXPECT_EQ(marked.pixelColor(800 + 12, 250), QColor(Qt::white));
    }
}

TEST_F(DrawTrail, WhatCarriesTooLittleToDrawLeavesTheShotAsItWas)
{
    InputEvent shortDrag;
    shortDrag.kind = InputEvent::Kind::drag;
    shortDrag.path = std::vector<std::vector<double>>{{0, 0.5, 0.5}};
    InputEvent scroll;
    scroll.kind = InputEvent::Kind::scroll;
    scroll.x = 0.5;
    scroll.y = 0.5;
    InputEvent onePointPointing;
    onePointPointing.kind = InputEvent::Kind::point;
    onePointPointing.shape = QStringLiteral("check");
    onePointPointing.path = std::vector<std::vector<double>>{{0, 0.5, 0.5}};
    const QImage shot = whiteShot(400, 300);
    for (const InputEvent& event : {shortDrag, scroll, onePointPointing}) {
        SCOPED_TRACE(InputEvent::rawValue(event.kind).toStdString());
        EXPECT_EQ(PostProcessor::drawTrail(shot, event), shot);
    }
}

TEST_F(DrawTrail, APointingIsTheOverlaysTrailOneAndEightTenthsAsWide)
{
    InputEvent pointing;
    pointing.kind = InputEvent::Kind::point;
    pointing.shape = QStringLiteral("check");
    pointing.path = std::vector<std::vector<double>>{{0, 0.1, 0.5}, {0.5, 0.5, 0.3}, {1, 0.9, 0.5}};
    const QImage marked = PostProcessor::drawTrail(whiteShot(1000, 200), pointing);

    // The same samples through the overlay's own drawing: levels from 0.25 to 1, width 1.8.
    QImage overlay = whiteShot(1000, 200);
    {
        QPainter painter(&overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        PointerColor::current().laserColors(
            painter, {{QPointF(100, 100), 0.25}, {QPointF(500, 60), 0.625}, {QPointF(900, 100), 1}},
            1.8);
    }
    // Away from the discs at the newest point, every pixel is the overlay's.
    const QRect trail(0, 0, 860, 200);
    EXPECT_EQ(marked.copy(trail), overlay.convertToFormat(marked.format()).copy(trail));
    EXPECT_NE(marked.copy(trail), whiteShot(1000, 200).copy(trail));
}

} // namespace
} // namespace quillon
