/*
 * Checks which recognised lines a drag selects, where line breaks are put back into selected text,
 * and how lines are joined. The helpers build lines and drags in the pixels of one square image,
 * so the numbers in a test can be compared directly.
 */
#include "session/ShotText.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using ShotText::Line;

Line line(const char* text, double x, double y, double w, double h)
{
    return {QString::fromUtf8(text), QRectF(x, y, w, h), 0.9};
}

// A drag given in pixels of a 1000 × 1000 image.
InputEvent drag(double x, double y, std::optional<double> endX, std::optional<double> endY)
{
    // Events hold positions as fractions of the image, so pixel 300 becomes 0.3. Either end
    // coordinate can be left out alone.
    InputEvent event;
    event.kind = InputEvent::Kind::drag;
    event.x = x / 1000;
    event.y = y / 1000;
    if (endX)
        event.endX = *endX / 1000;
    if (endY)
        event.endY = *endY / 1000;
    return event;
}

QStringList texts(const std::vector<Line>& lines)
{
    QStringList result;
    for (const Line& each : lines)
        result << each.text;
    return result;
}

TEST(LinesUnderDrag, OneLineSelection)
{
    // The two boxes overlap between y 290 and 295, but the drag at y 300 to 302 runs only through
    // the lower one.
    const std::vector<Line> lines = {line("above", 80, 275, 420, 20), line("target", 80, 290, 420, 20)};
    EXPECT_EQ(texts(ShotText::linesUnderDrag(lines, drag(100, 300, 400, 302), 1000, 1000)),
              QStringList{QStringLiteral("target")});
}

TEST(LinesUnderDrag, SeveralLines)
{
    const std::vector<Line> lines = {
        line("first reaches", 100, 90, 510, 20),   // right edge 610 ≥ 600
        line("middle", 300, 190, 100, 20),         // overlaps 192 ... 608
        line("last starts late", 250, 290, 300, 20), // left edge 250 > 200
    };
    EXPECT_EQ(texts(ShotText::linesUnderDrag(lines, drag(600, 100, 200, 300), 1000, 1000)),
              (QStringList{QStringLiteral("first reaches"), QStringLiteral("middle")}));
    // Here the first line ends at 550, before the drag's start at 600, and drops out, while the
    // last starts at 150, before the drag's end at 200, and counts.
    const std::vector<Line> shortFirst = {line("first short", 100, 90, 450, 20),
                                          line("last", 150, 290, 300, 20)};
    EXPECT_EQ(texts(ShotText::linesUnderDrag(shortFirst, drag(600, 100, 200, 300), 1000, 1000)),
              QStringList{QStringLiteral("last")});
}

TEST(LinesUnderDrag, ADragWithoutAnEndCoversNothing)
{
    const std::vector<Line> lines = {line("target", 80, 290, 420, 20)};
    // One missing coordinate is enough, even though the other is given.
    EXPECT_TRUE(ShotText::linesUnderDrag(lines, drag(100, 300, std::nullopt, 302), 1000, 1000).empty());
}

TEST(RestoreLineBreaks, ParagraphEndsAndBullets)
{
    // The first line ends well short of the second's right edge: a break after its tail.
    const std::vector<Line> under = {line("Short heading", 0, 0, 130, 20),
                                     line("A much longer body line of text", 0, 30, 600, 20)};
    // The break goes in before the space, which stays at the head of the next line.
    EXPECT_EQ(ShotText::restoreLineBreaks(
                  QStringLiteral("Short heading A much longer body line of text"), under),
              QStringLiteral("Short heading\n A much longer body line of text"));
    // Text that already has a break is returned as it is.
    EXPECT_EQ(ShotText::restoreLineBreaks(QStringLiteral("already\nbroken"), under),
              QStringLiteral("already\nbroken"));
    // Bullets need no recognised lines: each gets a break before it except the one that opens the
    // text.
    EXPECT_EQ(ShotText::restoreLineBreaks(QStringLiteral("• one • two ◦ three"), {}),
              QStringLiteral("• one \n• two \n◦ three"));
}

TEST(ShotTextJoined, OneLinePerLine)
{
    // Both boxes are the same, so the order comes from the list and not from positions.
    EXPECT_EQ(ShotText::joined({line("a", 0, 0, 1, 1), line("b", 0, 0, 1, 1)}), QStringLiteral("a\nb"));
    EXPECT_EQ(ShotText::joined({}), QString());
}

} // namespace
} // namespace quillon
