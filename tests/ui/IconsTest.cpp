/*
 * Checks the icon set from its raw names through its geometry to the painted pixels. The geometry
 * tests read path elements and bounds directly, in the grid's units, whose centre is (10, 10). The
 * pixel tests paint through render, on white at 40 pixels, where one unit is 40/15 pixels, and
 * compare single pixels with the expected colours. The last test grabs the whole gallery and
 * counts its icon views by width.
 */
#include "ui/looks/Icons.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace quillon::ui;

namespace {

// The white ground makes whatever the icon leaves unpainted read as pure white. The side is cut to
// whole pixels, so a fractional size would lose its last part.
QImage render(Icon icon, double size, QColor colour, IconLook look,
              Appearance appearance = Appearance::light)
{
    const int side = int(size);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawIcon(painter, icon, QRectF(0, 0, size, size), colour, look, appearance);
    return image;
}

TEST(Icons, RawValuesRoundTripCaseSensitively)
{
    ASSERT_EQ(allIcons().size(), 36);
    for (Icon icon : allIcons())
        EXPECT_EQ(iconFromRawValue(rawValue(icon)), icon) << rawValue(icon).toStdString();
    EXPECT_EQ(iconFromRawValue("timeSaved"), Icon::timeSaved);
    EXPECT_EQ(iconFromRawValue("timesaved"), std::nullopt);
    EXPECT_EQ(rawValue(allIcons().front()), "home");
    EXPECT_EQ(rawValue(allIcons().back()), "recordings");
}

TEST(Icons, TheLineWidthFollowsTheSizeAboveItsFloor)
{
    // Above the floor the width is 0.078 of the size: 16 gives 1.248 and 40 gives 3.12. At 15 it
    // would be 1.17, so the floor of 1.2 holds.
    const struct
    {
        double size;
        double width;
    } cases[] = {{15, 1.2}, {16, 1.248}, {18, 1.404}, {21, 1.638}, {40, 3.12}};
    for (const auto& c : cases)
        EXPECT_NEAR(iconLineWidth(c.size), c.width, 1e-12) << c.size;
}

TEST(Icons, TheGridCentresFifteenUnitsOnTheShorterSide)
{
    QPainterPath path;
    path.moveTo(2.5, 2.5);
    path.lineTo(17.5, 17.5);
    path.lineTo(10, 10);
    const QPainterPath placed = gridShape(path, QRectF(0, 0, 30, 20));
    // 20/15 points per unit, the grid centre on (15, 10).
    EXPECT_NEAR(placed.elementAt(0).x, 5, 1e-9);
    // 2.5 lies 7.5 units before the centre, which is 10 points at this scale: 15 - 10 = 5 across
    // and 10 - 10 = 0 down.
    EXPECT_NEAR(placed.elementAt(0).y, 0, 1e-9);
    EXPECT_NEAR(placed.elementAt(1).x, 25, 1e-9);
    EXPECT_NEAR(placed.elementAt(1).y, 20, 1e-9);
    EXPECT_NEAR(placed.elementAt(2).x, 15, 1e-9);
    EXPECT_NEAR(placed.elementAt(2).y, 10, 1e-9);
}

TEST(Icons, TheResetArcHasFortyOneSegmentsAndItsTipAtMinusEightySixDegrees)
{
    const QPainterPath stroke = glyph(Icon::reset).stroke;
    // A move and 41 lines, then the chevron: a move and two lines.
    ASSERT_EQ(stroke.elementCount(), 42 + 3);
    // Elements 0 to 41 are the arc, so 42 starts the chevron and 43, its middle point, is the tip.
    EXPECT_EQ(stroke.elementAt(42).type, QPainterPath::MoveToElement);
    const QPainterPath::Element tip = stroke.elementAt(43);
    EXPECT_NEAR(tip.x, 10.3906, 1e-4);
    EXPECT_NEAR(tip.y, 5.0136, 1e-4);
}

TEST(Icons, EveryGlyphStaysInsideItsSquare)
{
    for (Icon icon : allIcons()) {
        const Glyph g = glyph(icon);
        // A null rectangle stands for no layer seen yet. It is replaced by the first layer and not
        // united with it.
        QRectF bounds;
        for (const QPainterPath* layer : {&g.stroke, &g.solid, &g.dot, &g.tint})
            if (!layer->isEmpty())
                bounds = bounds.isNull() ? layer->boundingRect() : bounds | layer->boundingRect();
        SCOPED_TRACE(rawValue(icon).toStdString());
        ASSERT_FALSE(bounds.isNull());
        // The 15-unit grid from 2.5 to 17.5, with 0.1 to spare on each side. The bounds are those
        // of the bare paths, without the width of the pen.
        EXPECT_TRUE(QRectF(2.4, 2.4, 15.2, 15.2).contains(bounds))
            << bounds.x() << " " << bounds.y() << " " << bounds.right() << " " << bounds.bottom();
    }
}

TEST(Icons, TheSelectedLookTintsAndColoursTheDotsOnly)
{
    const QColor ink(0x14, 0x14, 0x14);
    // Close has neither tint nor dot: selecting it changes nothing.
    EXPECT_EQ(render(Icon::close, 40, ink, {.selected = true}),
              render(Icon::close, 40, ink, {.selected = false}));
    // Recordings: the centre turns to the brand colour, the tint shows between ring and centre.
    const QImage plain = render(Icon::recordings, 40, ink, {});
    const QImage selected = render(Icon::recordings, 40, ink, {.selected = true});
    EXPECT_EQ(QColor(plain.pixel(20, 20)).rgb(), ink.rgb());
    EXPECT_EQ(QColor(selected.pixel(20, 20)).rgb(), palette::brand().rgb());
    const QPoint between(20 + 12,
                         20); // 4.5 units from the centre: inside the ring, outside the dot
    EXPECT_EQ(QColor(plain.pixel(between)).rgb(), QColor(Qt::white).rgb());
    EXPECT_LT(QColor(selected.pixel(between)).lightness(), 255);
    EXPECT_GT(QColor(selected.pixel(between)).lightness(), 200) << "a faint 13 % tint";
    // Info's dot is solid: it keeps the icon's colour when selected; about's is an accent dot.
    const QPoint dotCentre(20, int(std::lround((6.6 - 10) * 40 / 15 + 20)));
    EXPECT_EQ(QColor(render(Icon::info, 40, ink, {.selected = true}).pixel(dotCentre)).rgb(),
              ink.rgb());
    EXPECT_EQ(QColor(render(Icon::about, 40, ink, {.selected = true}).pixel(dotCentre)).rgb(),
              palette::brand().rgb());
}

TEST(Icons, TheCommunityIconKeepsItsOwnColour)
{
    const auto darkestOf = [](const QImage& image) {
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
        return darkest;
    };
    // Red has a lightness of about half, so neither 0 here nor 255 below could come from the
    // colour passed in.
    const QImage light = render(Icon::community, 40, Qt::red, {});
    EXPECT_EQ(darkestOf(light), 0) << "black in the light appearance, whatever the colour";
    // Painted here and not through render, whose white ground would hide a white icon.
    QImage dark(40, 40, QImage::Format_ARGB32_Premultiplied);
    dark.fill(Qt::black);
    QPainter painter(&dark);
    drawIcon(painter, Icon::community, QRectF(0, 0, 40, 40), Qt::red, {}, Appearance::dark);
    // Painting ends before the pixels are read.
    painter.end();
    int brightest = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            brightest = std::max(brightest, QColor(dark.pixel(x, y)).lightness());
    EXPECT_EQ(brightest, 255) << "white in the dark appearance";
}

TEST(Icons, TheGalleryRendersEveryIcon)
{
    IconGallery gallery;
    gallery.resize(gallery.sizeHint().expandedTo({1500, 600}));
    const QImage image = gallery.grab().toImage();
    // With the variable set, the picture is also saved in the folder it names; the checks below
    // don't depend on that.
    if (const QByteArray keep = qgetenv("QUILLON_KEEP_RENDERS"); !keep.isEmpty())
        image.save(QString::fromLocal8Bit(keep) + "/icons.png");
    EXPECT_EQ(image.size(), gallery.size() * image.devicePixelRatio());
    // The backdrop is the sidebar colour; the selected home row sits on the fill colour.
    EXPECT_EQ(QColor(image.pixel(5, 5)).rgb(), palette::kSidebar.in(gallery).rgb());
    EXPECT_EQ(QColor(image.pixel(32 + 190, 32 + 3)).rgb(), palette::kFill.in(gallery).rgb());
    std::map<int, int> bySize;
    // IconView has no meta-object of its own: told apart by its type.
    for (QWidget* child : gallery.findChildren<QWidget*>())
        if (dynamic_cast<IconView*>(child))
            ++bySize[child->width()];
    // Compares the whole map, so an icon view of any other width fails too: 17 views at 21, and 72
    // each at 18 and 40.
    EXPECT_EQ(bySize, (std::map<int, int>{{21, 8 + 9}, {18, 2 * 36}, {40, 2 * 36}}));
}

} // namespace
