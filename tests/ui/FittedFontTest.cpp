// A line too wide for its room shrinks first, down to its limit, and only then is cut.

#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace quillon::ui;

namespace {

TEST(FittedFont, ShrinksToFitBeforeItCutsAndNeverBelowItsLimit)
{
    const QFont font = systemFont(20);
    const QString text = QStringLiteral("Installs when you finish dictating");
    // Widths are given as shares of the measured one, so the cases hold whatever font the machine
    // supplies.
    const double full = QFontMetricsF(font).horizontalAdvance(text);
    const struct
    {
        const char* name;
        double width;
        bool shrunk;
        bool cut;
    } cases[] = {
        {"room enough: as it is", full + 1, false, false},
        {"a tenth too wide: shrunk, whole", full * 0.9, true, false},
        {"half the room: at the limit, cut", full * 0.5, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont fitted = fittedFont(font, text, c.width, 0.8);
        EXPECT_EQ(fitted.pixelSize() < font.pixelSize(), c.shrunk);
        // The limit is a share of the starting size: 20 * 0.8 = 16. Half the room would need about
        // 10, so the size stops at 16 and fittedText has to cut the rest.
        EXPECT_GE(fitted.pixelSize(), 16) << "never below 80 %";
        const QString shown = fittedText(fitted, text, c.width);
        EXPECT_EQ(shown != text, c.cut) << shown.toStdString();
        EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(shown), c.width);
    }
}

TEST(FittedFont, AFontSizedInPointsShrinksFromItsOwnPixelSize)
{
    QFont font = systemFont(20);
    font.setPointSizeF(15);
    // Once a font is sized in points, its pixelSize() is -1 and useless as a starting value.
    // QFontInfo gives the size really used.
    const int own = QFontInfo(font).pixelSize();
    const QString text = QStringLiteral("Installs when you finish dictating");
    const double full = QFontMetricsF(font).horizontalAdvance(text);
    EXPECT_EQ(fittedFont(font, text, full + 1, 0.8).pixelSize(), own);
    const QFont shrunk = fittedFont(font, text, full * 0.9, 0.8);
    EXPECT_LT(shrunk.pixelSize(), own);
    // The limit is rounded down, as pixel sizes are whole numbers: from 21 it would be int(16.8) =
    // 16.
    EXPECT_GE(shrunk.pixelSize(), int(own * 0.8));
}

} // namespace
