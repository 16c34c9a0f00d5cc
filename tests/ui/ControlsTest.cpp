// The buttons, the switch, the banner and the choice controls: their states, what a click or a
// key does, where their parts are laid out, and their light and dark looks.

#include "platform/MemoryDefaults.h"
#include "services/L.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/components/Banner.h"
#include "ui/components/Buttons.h"
#include "ui/components/ChoiceControls.h"
#include "ui/looks/PaletteText.h"
#include "ui/settings/SettingsControls.h"

#include <QApplication>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Switches a widget between looks through its palette's Window colour alone. Tests that create a
// child after this call rely on the child inheriting that palette, and colours resolved for the
// child then come out as those of the wanted appearance.
void setAppearance(QWidget& widget, Appearance appearance)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Window, appearance == Appearance::dark ? QColor(0x20, 0x20, 0x22)
                                                                      : QColor(0xF0, 0xF0, 0xF0));
    widget.setPalette(colours);
}

// Sends the enter or leave event straight to the widget, so the state changes at once and the real
// pointer plays no part. The enter carries the position (1, 1), which makes this unsuitable for a
// widget that hovers over part of its area; the BrandButton test below builds its own events.
void hover(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

TEST(InkButton, OpacityFollowsEnabledThenPressed)
{
    // Disabled wins over pressed: the last two rows both expect 0.35, so a press on a disabled
    // button must not change its look.
    const struct
    {
        bool enabled;
        bool pressed;
        double opacity;
    } cases[] = {{true, false, 1.0}, {true, true, 0.75}, {false, false, 0.35}, {false, true, 0.35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enabled " << c.enabled << " pressed " << c.pressed);
        InkButton button(QStringLiteral("Save"));
        button.setEnabled(c.enabled);
        // setDown puts the button in its pressed state without a mouse event, which also works on
        // a disabled button that would ignore a real press.
        button.setDown(c.pressed);
        EXPECT_DOUBLE_EQ(button.opacity(), c.opacity);
    }
}

TEST(InkButton, APressScalesItAndAClickOrSpaceRunsIt)
{
    // Held for the whole test, so that the scale has its final value right after the press and
    // after the release instead of being on its way there.
    quillon::testing::ReducedMotion still;
    InkButton button(QStringLiteral("Save"));
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(button.scale(), PaintedButton::kPressedScale);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    // Two clicks are expected: the mouse release inside the button gives the first, and the Space
    // key, pressed and released with the focus on the button, gives the second.
    EXPECT_EQ(clicked.count(), 2);
}

TEST(InkButton, ALongLabelWidensTheButtonInsteadOfBeingCut)
{
    const QString label = QStringLiteral("Download the on-device recognition model now");
    const struct
    {
        InkButton::Size size;
        double fontSize;
        int padding;
        int height;
    } cases[] = {{InkButton::Size::regular, 13.5, 18, 36}, {InkButton::Size::small, 12.5, 14, 30}};
    for (const auto& c : cases) {
        InkButton button(label, c.size);
        const int text = QFontMetrics(button.labelFont()).horizontalAdvance(label);
        // The font sizes are fractions but pixel sizes are whole, and qRound takes halves up: 13.5
        // becomes 14 and 12.5 becomes 13. The text has to be measured in this rounded font, or the
        // width expected below is off.
        EXPECT_EQ(button.labelFont().pixelSize(), qRound(c.fontSize));
        // The padding counts on both sides, so a regular button is 36 wider than its text and a
        // small one 28. The minimum hint equals the hint, which keeps a layout from squeezing the
        // label.
        EXPECT_EQ(button.sizeHint(), QSize(text + 2 * c.padding, c.height));
        EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
    }
    SoftButton soft(label);
    EXPECT_GT(soft.sizeHint().width(), QFontMetrics(soft.font()).horizontalAdvance(label) / 2);
    EXPECT_EQ(soft.sizeHint().height(), 32);
}

TEST(InkButton, IsANearBlackCapsuleInLightAndAnOffWhiteOneInDark)
{
    quillon::testing::ReducedMotion still;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QWidget window;
        setAppearance(window, appearance);
        // Created after the window's palette is set and as its child, so it takes on the window's
        // appearance. The window owns it and deletes it at the end of each round.
        auto* button = new InkButton(QStringLiteral("Go"), InkButton::Size::regular, &window);
        button->resize(button->sizeHint());
        // grab draws the button into a picture without it having been shown, provided that it has
        // its size already, hence the resize before.
        const QImage image = button->grab().toImage();
        // Inside the capsule, left of the label.
        EXPECT_EQ(image.pixelColor(8, image.height() / 2), palette::kInk.resolve(appearance));
        EXPECT_EQ(palette::kCanvas.in(*button), palette::kCanvas.resolve(appearance))
            << "the label's colour";
    }
}

TEST(BrandButton, EachSizeHasItsHeightAndTheSparkleWidensIt)
{
    const struct
    {
        BrandButton::Size size;
        int height;
    } cases[] = {{BrandButton::Size::small, 28},
                 {BrandButton::Size::regular, 32},
                 {BrandButton::Size::large, 44}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        BrandButton plain(QStringLiteral("Sign in"), c.size);
        // The capsule is laid out inside the button's current size, and a widget that was not
        // shown or resized still has Qt's default one. The resize to the hint therefore has to
        // come before capsule() is read.
        plain.resize(plain.sizeHint());
        EXPECT_EQ(int(plain.capsule().height()), c.height);
        BrandButton sparkling(QStringLiteral("Sign in"), c.size, BrandButton::Width::natural,
                              BrandButton::Glyph::sparkle);
        EXPECT_GT(sparkling.sizeHint().width(), plain.sizeHint().width());
    }
    // Full width is not a matter of the size hint: the button asks for an expanding policy, and a
    // layout then gives it the spare width.
    BrandButton wide(QStringLiteral("Sign in"), BrandButton::Size::regular,
                     BrandButton::Width::full);
    EXPECT_EQ(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

// The rows of a button's picture that hold its white label's ink.
int labelInkHeight(const QImage& image)
{
    // Both stay -1 until a row with ink is found, which is how a picture without ink is told from
    // one whose ink starts in row 0.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts as white when its darkest channel reaches 240. Testing the minimum
            // keeps out the coloured capsule, where one channel may be high while another is low.
            if (std::min({pixel.red(), pixel.green(), pixel.blue()}) >= 240) {
                // Rows run from top to bottom, so the first hit fixes the top and each later one
                // moves the bottom. One pixel is enough for a row, hence the break.
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    // Both end rows count, so ink from row 12 to row 25 is 14 high. Rows without ink between them
    // are counted as well.
    return top < 0 ? 0 : bottom - top + 1;
}

// The room around the capsule holds only its glow: a click there, or in a rounded end's corner,
// is not the button's.
TEST(BrandButton, OnlyTheCapsuleTakesClicks)
{
    BrandButton button(QStringLiteral("Sign in"), BrandButton::Size::large);
    button.resize(button.sizeHint());
    const QRectF capsule = button.capsule();
    // A large capsule is 44 high, so its ends have a radius of 22. The point 2 in and 2 down from
    // the corner lies about 28 from the end's centre and misses it, while the point 4 in at half
    // height lies 18 from it and hits.
    const struct
    {
        const char* name;
        QPointF at;
        bool clicks;
    } cases[] = {
        {"the centre", capsule.center(), true},
        {"the glow above", {capsule.center().x(), capsule.top() - 6}, false},
        {"the glow before", {capsule.left() - 6, capsule.center().y()}, false},
        {"the rounded end's corner", capsule.topLeft() + QPointF(2, 2), false},
        {"inside the rounded end", {capsule.left() + 4, capsule.center().y()}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case starts its count at zero, so a click in one case cannot hide a
        // missing one in the next.
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton, {}, c.at.toPoint());
        EXPECT_EQ(clicked.count(), c.clicks ? 1 : 0);
    }
}

// The pointer in the room around the capsule does not light the glow; over the capsule it does.
TEST(BrandButton, OnlyThePointerOverTheCapsuleHoversIt)
{
    BrandButton button(QStringLiteral("Sign in"), BrandButton::Size::large);
    button.resize(button.sizeHint());
    const QRectF capsule = button.capsule();
    const auto sendMove = [&button](QPointF at) {
        // Qt drops a move with no button held unless the widget has mouse tracking on, so the
        // button needs tracking for these moves to reach it.
        QMouseEvent move(QEvent::MouseMove, at, button.mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &move);
    };
    const QPointF glow(capsule.center().x(), capsule.top() - 6);
    // The pointer enters through the glow's room, so an enter event by itself must not count as
    // hovering: the position it carries decides.
    QEnterEvent enter(glow, glow, button.mapToGlobal(glow));
    QApplication::sendEvent(&button, &enter);
    EXPECT_FALSE(button.hovered()) << "hovered from the glow's room";
    sendMove(capsule.center());
    EXPECT_TRUE(button.hovered()) << "not hovered over the capsule";
    // No leave event comes between these moves. The pointer is still within the widget, and the
    // move alone has to end the hover.
    sendMove(capsule.topLeft() + QPointF(2, 2));
    EXPECT_FALSE(button.hovered()) << "hovered in the rounded end's corner";
}

TEST(BrandButton, ALabelTooWideForItsButtonShrinksBeforeItIsCut)
{
    quillon::testing::ReducedMotion still;
    // The word has a tall letter and one with a tail, so the rows of its ink follow the size of
    // the font it is drawn in.
    const QString label = QStringLiteral("Begin Begin Begin");
    BrandButton natural(label, BrandButton::Size::large);
    natural.resize(natural.sizeHint());
    const int naturalHeight = labelInkHeight(natural.grab().toImage());
    // Without this, a picture in which no ink was found would give 0 for the height that the
    // comparisons below are measured against.
    ASSERT_GT(naturalHeight, 0);

    BrandButton narrow(label, BrandButton::Size::large);
    // The height stays the same and the width drops to 85 percent, so a smaller label can come
    // from the lack of width alone.
    narrow.resize(int(natural.width() * 0.85), natural.height());
    const int narrowHeight = labelInkHeight(narrow.grab().toImage());
    EXPECT_LT(narrowHeight, naturalHeight) << "a label with too little room is drawn smaller";
    // The lower bound matters as much as the upper one: shrinking stops at a least size, and a
    // label that still does not fit is cut rather than made unreadable.
    EXPECT_GE(narrowHeight, naturalHeight * 0.75) << "and by no more than its least share";
}

TEST(BrandButton, OpacityFollowsEnabledThenPressedAndTheGlossLightsTheUpperHalf)
{
    const struct
    {
        bool enabled;
        bool pressed;
        double opacity;
    } cases[] = {{true, false, 1.0}, {true, true, 0.85}, {false, false, 0.55}, {false, true, 0.55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enabled " << c.enabled << " pressed " << c.pressed);
        BrandButton button(QStringLiteral("Go"), BrandButton::Size::large);
        button.setEnabled(c.enabled);
        button.setDown(c.pressed);
        EXPECT_DOUBLE_EQ(button.opacity(), c.opacity);
    }
    quillon::testing::ReducedMotion still;
    BrandButton button(QStringLiteral("Go"), BrandButton::Size::large);
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage();
    const QRectF capsule = button.capsule();
    // Left of the label, a quarter of the way down and a quarter up from the bottom.
    const int x = int(capsule.left() + capsule.height() / 2 + 2);
    // With a capsule 44 high, the samples lie 11 below its top and 11 above its bottom, at 24 from
    // its left end. That is just past the rounded end of 22, so both are on the fill and at the
    // same place along the gradient's width.
    const QColor upper = image.pixelColor(x, int(capsule.top() + capsule.height() / 4));
    const QColor lower = image.pixelColor(x, int(capsule.bottom() - capsule.height() / 4));
    EXPECT_GT(upper.lightness(), lower.lightness()) << "the gloss covers the upper half only";
    EXPECT_GT(lower.red(), lower.blue()) << "the brand gradient shows below";
}

TEST(SoftButton, HoverFillsItFullyAndADestructiveOneIsBrandColoured)
{
    SoftButton normal(QStringLiteral("Cancel"));
    SoftButton destructive(QStringLiteral("Delete"), SoftButton::Role::destructive);
    EXPECT_EQ(normal.textColour(), palette::kInk.in(normal));
    EXPECT_EQ(destructive.textColour(), palette::brand());
    // The role changes the text's colour but not the fill, so both buttons go through the same
    // rest, hover and rest again. The last check makes sure that leaving undoes the hover.
    for (SoftButton* button : {&normal, &destructive}) {
        EXPECT_DOUBLE_EQ(button->fillOpacity(), SoftButton::kRestFillOpacity);
        hover(*button, true);
        EXPECT_DOUBLE_EQ(button->fillOpacity(), 1.0);
        hover(*button, false);
        EXPECT_DOUBLE_EQ(button->fillOpacity(), SoftButton::kRestFillOpacity);
    }
    normal.setDown(true);
    EXPECT_DOUBLE_EQ(normal.opacity(), SoftButton::kPressedOpacity);
    // The press is taken back as well, so the opacity read next belongs to the disabled state and
    // not to a mix of the two.
    normal.setEnabled(false);
    normal.setDown(false);
    EXPECT_DOUBLE_EQ(normal.opacity(), SoftButton::kDisabledOpacity) << "its disabled look";
}

namespace {

// The same red in both looks, so the search for it does not depend on the palette that the tests
// run under.
constexpr DynamicColor kMarked{0xFF0000, 0xFF0000};

// The mean x of the button's pixels in the marked colour; -1 without any.
double markedCentre(SoftButton& button)
{
    // The button is resized here, and callers rely on it: they read width() after this call to
    // work out where the icon should be, so the two steps must stay in that order.
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage();
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y);
                c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                // Summing the columns of all matching pixels and dividing by their count gives the
                // middle of a shape that is about symmetrical. Pale edge pixels fall outside the
                // limits on both sides and hardly move it.
                sum += x;
                ++count;
            }
    return count ? sum / count : -1;
}

} // namespace

// An icon beside a button's text widens the button by itself and its spacing and is drawn before
// or after the text, in its own colour when it has one.
TEST(SoftButton, ALabelIconWidensItAndSitsOnItsSide)
{
    quillon::testing::ReducedMotion still;
    const QString text = QStringLiteral("Save the card");
    SoftButton plain(text);
    SoftButton alone{QString()};
    // With no text there is nothing to keep a distance from, so the spacing is 0 and the icon
    // should end up in the middle of the button.
    alone.setLabelIcon(LabelIcon{Icon::download, 13, 1.5, 0, LabelIcon::Side::leading, kMarked});
    SoftButton leading(text);
    leading.setLabelIcon(LabelIcon{Icon::download, 13, 1.5, 7, LabelIcon::Side::leading, kMarked});
    SoftButton trailing(text);
    trailing.setLabelIcon(
        LabelIcon{Icon::external, 11, 1.4, 5, LabelIcon::Side::trailing, kMarked});
    // The icon adds its size and its spacing to the width, here 13 + 7 = 20, and 11 + 5 = 16 for
    // the trailing one. The number between those two has no part in the width.
    EXPECT_EQ(leading.sizeHint().width(), plain.sizeHint().width() + 13 + 7);
    EXPECT_EQ(trailing.sizeHint().width(), plain.sizeHint().width() + 11 + 5);
    const double aloneAt = markedCentre(alone);
    EXPECT_NEAR(aloneAt, alone.width() / 2.0, 1.5) << "alone it is centred";
    const double leadingAt = markedCentre(leading);
    // Stops the test when no marked pixel was found, as the -1 would otherwise be compared as if
    // it were a position.
    ASSERT_GE(leadingAt, 0);
    // The middle of a 13 wide icon lies 6.5 after the leading padding. The trailing one mirrors
    // this from the right edge with 5.5, and the tolerance of 2 allows for a drawing that does not
    // fill its square evenly.
    EXPECT_NEAR(leadingAt, SoftButton::kPadding + 13 / 2.0, 2);
    const double trailingAt = markedCentre(trailing);
    ASSERT_GE(trailingAt, 0);
    EXPECT_NEAR(trailingAt, trailing.width() - SoftButton::kPadding - 11 / 2.0, 2);
    // A button without an icon has no marked pixel, which shows that the positions above come from
    // the icons and not from the text.
    EXPECT_LT(markedCentre(plain), 0);
}

// A wrapped text held to its most lines ends there with an ellipsis; centred lines sit in the
// middle of the width, leading ones at its start.
TEST(PaletteText, WrappedTextKeepsToItsMostLinesAndItsAlignment)
{
    const QString text =
        QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    const TextStyle wrapped{.size = 12.5, .lines = TextStyle::Lines::wrapped};
    TextStyle heldStyle = wrapped;
    heldStyle.maxLines = 2;
    const PaletteText free(text, wrapped);
    const PaletteText held(text, heldStyle);
    // A yardstick for two lines: each word is short enough for the width, so the forced break
    // gives exactly two lines, and the held text must be as high as that.
    const PaletteText twoLines(QStringLiteral("one\ntwo"), wrapped);
    constexpr int kWidth = 80;
    EXPECT_GT(free.heightForWidth(kWidth), held.heightForWidth(kWidth));
    EXPECT_EQ(held.heightForWidth(kWidth), twoLines.heightForWidth(kWidth));
    // The most lines are a limit and not a reserved height, so one word takes the same room with
    // the limit as without it.
    EXPECT_EQ(PaletteText(QStringLiteral("one"), heldStyle).heightForWidth(kWidth),
              PaletteText(QStringLiteral("one"), wrapped).heightForWidth(kWidth))
        << "a short text keeps its one line";

    // Draws one word in black, 200 wide, and returns the mean column of its dark pixels. Centred
    // text should give about 100, and leading text a small number, as the short word begins at the
    // left edge.
    const auto inkCentre = [](TextStyle::Align align) {
        TextStyle style{.size = 13,
                        .colour = DynamicColor{0x000000, 0x000000},
                        .lines = TextStyle::Lines::wrapped,
                        .align = align};
        PaletteText shown(QStringLiteral("word"), style);
        shown.resize(200, shown.heightForWidth(200));
        QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is filled first; otherwise leftovers in
        // memory could count as ink.
        image.fill(Qt::white);
        shown.render(&image);
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 128) {
                    sum += x;
                    ++count;
                }
        return count ? sum / count : -1;
    };
    EXPECT_NEAR(inkCentre(TextStyle::Align::centre), 100, 4);
    EXPECT_LT(inkCentre(TextStyle::Align::leading), 30);
}

// A shrinking line as wide as it is given: with room it is drawn at its size; a little short
// of room it shrinks, whole; far too short it stops at its least size and is cut, its ink
// filling its width but never beyond it.
TEST(PaletteText, AShrinkingLineShrinksToItsLeastSizeBeforeItIsCut)
{
    const QString text = QStringLiteral("Keys held by the other Quillon");
    const TextStyle style{.size = 20,
                          .colour = DynamicColor::fixed(0x000000),
                          .lines = TextStyle::Lines::shrinking,
                          .leastScale = 0.8};
    PaletteText line(text, style);
    const int natural = line.sizeHint().width();
    const int full = line.font().pixelSize();
    struct Case
    {
        const char* name;
        int width;
        int smallest;
        int largest;
    };
    // The least size is 0.8 of 20, which is 16. At nine tenths of its natural width the line needs
    // about size 18, so it shrinks but stays above the least; at half the width even 16 is too
    // wide, and the line is cut there.
    const Case cases[] = {
        {"room enough: its size", natural + 2, full, full},
        {"a tenth short: shrunk", natural * 9 / 10, 16, full - 1},
        {"half the room: its least size, cut", natural / 2, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.resize(c.width, line.sizeHint().height());
        EXPECT_GE(line.shownFont().pixelSize(), c.smallest);
        EXPECT_LE(line.shownFont().pixelSize(), c.largest);
        // The picture is 40 wider than the line, so ink drawn past the line's edge would land in
        // it and be found instead of being lost at the picture's border.
        QImage image(line.width() + 40, line.height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        line.render(&image);
        // Starts at -1, so a line that draws nothing fails the check for filled room instead of
        // passing both.
        int rightmost = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    rightmost = std::max(rightmost, x);
        EXPECT_LT(rightmost, c.width) << "ink beyond its width";
        // Guards against shrinking or cutting too much: the ink has to reach past 80 percent of
        // the width in all three cases.
        EXPECT_GT(rightmost, c.width * 8 / 10) << "the line leaves its room empty";
    }
}

// Where a widget's dark pixels lie, on white.
QRect inkBox(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image);
    // A default QRect is null, and uniting it with a pixel gives that pixel, so the box grows from
    // the first dark one. Without ink it stays empty, which the caller checks before using its
    // edges.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Its contents margins hold the text in (the size it asks for grows by them), and its lines
// start at the leading edge of what they leave: the right one in a right-to-left window.
TEST(PaletteText, ItsMarginsAndItsDirectionPlaceItsLines)
{
    // Four different margins, so that a mix-up of sides changes a result. Together they take 24
    // from the width and 9 from the height.
    const QMargins margins(20, 6, 4, 3);
    constexpr int kWidth = 240;
    const QString text = QStringLiteral("Held keys");
    const TextStyle::Lines kinds[] = {TextStyle::Lines::one, TextStyle::Lines::shrinking,
                                      TextStyle::Lines::wrapped};
    for (const TextStyle::Lines lines : kinds) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(int(lines));
            SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
            const TextStyle style{
                .size = 14, .colour = DynamicColor::fixed(0x000000), .lines = lines};
            PaletteText bare(text, style);
            PaletteText held(text, style);
            held.setContentsMargins(margins);
            EXPECT_EQ(held.sizeHint(), bare.sizeHint().grownBy(margins));
            if (lines == TextStyle::Lines::wrapped) {
                // Wrapping happens in what the margins leave, 240 - 24 = 216, so the bare text is
                // asked for its height at that width and the vertical margins are added to it.
                EXPECT_EQ(held.heightForWidth(kWidth),
                          bare.heightForWidth(kWidth - 24) + margins.top() + margins.bottom());
            }
            held.setLayoutDirection(direction);
            held.resize(kWidth, held.sizeHint().height());
            const QRect ink = inkBox(held);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_GE(ink.top(), margins.top());
            if (direction == Qt::LeftToRight) {
                // The ink may start up to 3 after the margin, because a letter's drawing begins
                // slightly after its own origin.
                EXPECT_GE(ink.left(), margins.left());
                EXPECT_LE(ink.left(), margins.left() + 3) << "it starts at the leading margin";
            } else {
                // The margins name real sides and are not mirrored, so the right one stays 4 in a
                // right-to-left window. The last column is 239, which puts the ink's right edge
                // between 232 and 235.
                EXPECT_LE(ink.right(), kWidth - 1 - margins.right());
                EXPECT_GE(ink.right(), kWidth - 1 - margins.right() - 3)
                    << "it starts at the leading margin, on the right";
            }
        }
    }
}

// However long its text, it lays out no more than its limit of it, cut at a character's end
// with an ellipsis; a text within the limit is laid out whole.
TEST(PaletteText, ItLaysOutABoundedPartOfAnyText)
{
    // The limit counts QChar units, not visible characters: the face below takes two of them, and
    // an accent is a unit of its own on the letter before it.
    constexpr qsizetype kLimit = PaletteText::kLaidOutCharacters;
    const QString face = QStringLiteral(u"\U0001F600");
    const struct
    {
        const char* name;
        QString text;
    } cases[] = {
        {"one line of 100 kB", QString(100'000, u'a')},
        {"2 MB of \"> \"", QStringLiteral("> ").repeated(1'000'000)},
        {"a face across the limit", QString(kLimit - 1, u'a') + face.repeated(4)},
        {"a letter with 5 000 accents", u'a' + QString(5'000, QChar(0x0301))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PaletteText shown(c.text, {.lines = TextStyle::Lines::wrapped});
        const QString laidOut = shown.laidOutText();
        // The one unit above the limit is the ellipsis, which is added to the part that was kept.
        ASSERT_LE(laidOut.size(), kLimit + 1);
        EXPECT_EQ(laidOut.back(), QChar(0x2026));
        // Without its ellipsis the result must be an unchanged beginning of the text.
        EXPECT_TRUE(c.text.startsWith(laidOut.chopped(1)));
        // In the case with faces, the limit falls between the two halves of the first one. The cut
        // therefore has to move back to the letters before it, or half a pair would remain. The
        // call to back() also needs at least one kept unit, even for the letter whose accents run
        // past the limit.
        EXPECT_FALSE(laidOut.chopped(1).back().isHighSurrogate()) << "a face cut in two";
        EXPECT_GT(shown.heightForWidth(300), 0);
    }
    // A text of exactly the limit still counts as within it and gets no ellipsis.
    const QString within(kLimit, u'a');
    EXPECT_EQ(PaletteText(within, {}).laidOutText(), within);
}

TEST(IconButton, APlainOneShowsABoxOnlyUnderThePointer)
{
    // An empty fill or border means that nothing is drawn there. The plain box gains a fill under
    // the pointer but no border, while the bordered one keeps its border and changes its fill; the
    // icon darkens in both.
    const struct
    {
        IconButton::Box box;
        bool hovered;
        std::optional<DynamicColor> fill;
        std::optional<DynamicColor> border;
        DynamicColor icon;
    } cases[] = {
        {IconButton::Box::bordered, false, palette::kCard, palette::kLine, palette::kInkSecondary},
        {IconButton::Box::bordered, true, palette::kFill, palette::kLine, palette::kInk},
        {IconButton::Box::plain, false, std::nullopt, std::nullopt, palette::kInkSecondary},
        {IconButton::Box::plain, true, palette::kFill, std::nullopt, palette::kInk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "plain " << (c.box == IconButton::Box::plain) << " hovered " << c.hovered);
        IconButton button(Icon::copy, QStringLiteral("Copy"), c.box);
        hover(button, c.hovered);
        // Turns an expected colour into the one for this button's look and passes an empty value
        // on as empty, so a missing fill is not taken for some colour.
        const auto resolved = [&](const std::optional<DynamicColor>& colour) {
            return colour ? std::optional(colour->in(button)) : std::nullopt;
        };
        EXPECT_EQ(button.fillColour(), resolved(c.fill));
        EXPECT_EQ(button.borderColour(), resolved(c.border));
        EXPECT_EQ(button.iconColour(), c.icon.in(button));
        // The button was neither shown nor resized, so its size must be set by its constructor.
        EXPECT_EQ(button.size(), QSize(32, 32));
        EXPECT_EQ(button.toolTip(), "Copy");
        // The icon has no text of its own, so the one label serves both as the tooltip and as the
        // name read out by assistive technology.
        EXPECT_EQ(button.accessibleName(), "Copy");
    }
}

TEST(InkToggle, AClickOrSpaceSwitchesItAndTheTrackTurnsInk)
{
    quillon::testing::ReducedMotion still;
    InkToggle toggle;
    toggle.show();
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    EXPECT_FALSE(toggle.isChecked());
    // The expected colour is built the same way, with the opacity set as its alpha, because
    // comparing QColors includes the alpha.
    QColor off = palette::kInkTertiary.in(toggle);
    off.setAlphaF(float(InkToggle::kOffTrackOpacity));
    EXPECT_EQ(toggle.trackColour(), off);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.trackColour(), palette::kInk.in(toggle));
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    // Stops here if a signal is missing, as reading the first entry of an empty spy would be out
    // of range.
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled.at(0).at(0).toBool(), true);
}

// Banners keep their dismissal in the settings.
class BannerTest : public ::testing::Test
{
protected:
    quillon::testing::ReducedMotion m_still;
    // The test keeps its own pointer to the store under the settings, so it can look at what a
    // banner wrote and take it away again. It is declared before m_settings, which is built from
    // it.
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
};

TEST_F(BannerTest, ClosingOneHidesEveryBannerOfItsIdForGood)
{
    QWidget page;
    auto* dictionary = new Banner("dictionary", "Your words", "Add names.", nullptr, &page);
    auto* sameId = new Banner("dictionary", "Your words", "Add names.", nullptr, &page);
    auto* other = new Banner("style", "Tone", "Pick a tone.", nullptr, &page);
    page.show();
    EXPECT_EQ(dictionary->closeButton()->toolTip(), L(QStringLiteral("main.banner.close")));
    QTest::mouseClick(dictionary->closeButton(), Qt::LeftButton);
    // A dismissal is stored under "banner." followed by the banner's id. The other banner's key
    // must not exist at all, not merely be false.
    EXPECT_TRUE(m_defaults->boolValue("banner.dictionary"));
    EXPECT_FALSE(m_defaults->contains("banner.style"));
    EXPECT_TRUE(dictionary->isHidden());
    // This one was not clicked: banners that share an id go together, even when they are already
    // on the page.
    EXPECT_TRUE(sameId->isHidden());
    EXPECT_FALSE(other->isHidden());
    // A page opened later, or after a restart, shows it no more; its space is gone too.
    Banner reopened("dictionary", "Your words", "Add names.", nullptr);
    EXPECT_TRUE(reopened.isHidden());
    // With the key gone, a banner built afterwards shows again, so being closed depends on the
    // stored value and on nothing kept elsewhere.
    m_defaults->remove("banner.dictionary");
    Banner again("dictionary", "Your words", "Add names.", nullptr);
    EXPECT_FALSE(again.isHidden());
}

// Closed, the banner fades out while the page below it rises into its place, both over the
// dismissal's 0.2 s.
TEST(BannerMotion, ThePageRisesIntoTheClosedBannersPlaceWhileItFades)
{
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    // This test stands outside the fixture, whose reduced motion would leave no halfway state to
    // look at, and steps through the animation with a virtual clock instead.
    quillon::testing::VirtualAnimationClock clock;
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    // Without margins and spacing, the y of the widget below is exactly the room that the banner
    // takes up, and it can end at 0. The stretch at the end takes the spare height, so the two
    // widgets stay at the top.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* banner = new Banner("dictionary", "Your words", "Add names.", nullptr);
    auto* below = new QWidget;
    below->setFixedHeight(40);
    column->addWidget(banner);
    column->addWidget(below);
    column->addStretch(1);
    page.resize(480, 400);
    page.show();
    QApplication::processEvents();
    const int start = below->y();
    ASSERT_GT(start, Banner::kBottomSpacing) << "the page starts under the banner";

    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    // 100 ms is half of the 200 ms dismissal. The bounds of 4 at each end tell a page that is
    // moving from one that has not started or has jumped straight to its place.
    clock.play({{100, 0.5}}, [&](const auto&) {
        QApplication::processEvents();
        EXPECT_TRUE(banner->isVisible()) << "still fading";
        EXPECT_GT(below->y(), 4) << "on its way up";
        EXPECT_LT(below->y(), start - 4) << "on its way up";
    });
    // Another 150 ms leads well past the end of the 200 ms, and the events processed next let the
    // layout settle without the banner.
    clock.step(std::chrono::milliseconds(150));
    QApplication::processEvents();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(below->y(), 0) << "in the banner's place";
}

TEST_F(BannerTest, TheTextAndTheExtraStartUnderTheTitleAndCloseSitsAtTheFarRight)
{
    // The row becomes part of the banner: mapTo below works for a widget inside the banner only,
    // so the banner has to take it in as a child.
    auto* extra = new ChipRow({"Kubernetes", "Postgres"});
    Banner banner("dictionary",
                  "A heading long enough to take most of the line in the banner's header",
                  "Quillon learns the words you add here.", extra);
    // heightForWidth gives -1 for a widget whose height does not depend on its width, and 200 then
    // stands in for it.
    banner.resize(520, banner.heightForWidth(520) > 0 ? banner.heightForWidth(520) : 200);
    banner.show();
    QApplication::processEvents();
    QList<PaletteText*> texts;
    // Collects the banner's own texts and passes over those within the extra. findChildren lists
    // children in the order they were added, which makes the first one the title and the second
    // the text.
    for (QWidget* child : banner.findChildren<QWidget*>())
        if (auto* text = dynamic_cast<PaletteText*>(child); text && !extra->isAncestorOf(text))
            texts.append(text);
    ASSERT_EQ(texts.size(), 2);
    const int indent = Banner::kPadding + Banner::kTextIndent;
    EXPECT_EQ(texts[0]->mapTo(&banner, QPoint()).x(), indent) << "the title";
    EXPECT_EQ(texts[1]->mapTo(&banner, QPoint()).x(), indent) << "the text";
    EXPECT_EQ(extra->mapTo(&banner, QPoint()).x(), indent);
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the -1.
    EXPECT_EQ(banner.closeButton()->geometry().right(), banner.width() - Banner::kPadding - 1);
    // The space below the banner is part of its own height and not of the layout around it, so it
    // disappears together with the banner.
    EXPECT_EQ(banner.box().height(), banner.height() - Banner::kBottomSpacing);
}

TEST(ChipRow, DrawsOneCapsulePerItemSixApartAndTwentyWiderThanItsText)
{
    const QStringList items{"Kubernetes", "Postgres", "gRPC", "Tailwind"};
    ChipRow row(items);
    row.show();
    QApplication::processEvents();
    const QList<QWidget*> chips = row.findChildren<QWidget*>();
    // Expects one widget for each item and none nested inside, as findChildren searches all levels
    // and the loop below pairs chips with items by index.
    ASSERT_EQ(chips.size(), 4);
    // Rebuilds the font that the chips draw with, from family to rounded size to weight. A
    // difference in any of them changes the text's width and so the expected chip.
    QFont chipFont = QApplication::font();
    chipFont.setPixelSize(qRound(ChipRow::kFontSize));
    chipFont.setWeight(QFont::Medium);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(items[i].toStdString());
        EXPECT_EQ(chips[i]->height(), ChipRow::kHeight);
        // The text and ten on either side.
        EXPECT_EQ(chips[i]->width(), QFontMetrics(chipFont).horizontalAdvance(items[i]) + 20);
        if (i > 0) {
            // right() is the last column of the chip before, so one more is taken off: a chip
            // ending at column 89 and the next starting at 96 leave 96 - 89 - 1 = 6.
            EXPECT_EQ(chips[i]->x() - chips[i - 1]->geometry().right() - 1, ChipRow::kSpacing);
        }
    }
}

TEST(OptionCard, TheBorderShowsSelectionFirstThenHover)
{
    // Selection decides both colour and width, and hovering a selected card changes neither. Hover
    // darkens the line of an unselected card without making it thicker.
    const struct
    {
        bool selected;
        bool hovered;
        DynamicColor colour;
        double width;
    } cases[] = {
        {false, false, palette::kLine, 1},
        {false, true, palette::kInkTertiary, 1},
        {true, false, palette::kInk, 1.5},
        {true, true, palette::kInk, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "selected " << c.selected << " hovered " << c.hovered);
        OptionCard card({.title = "Casual", .detail = "Relaxed."}, c.selected);
        hover(card, c.hovered);
        EXPECT_EQ(card.border().colour, c.colour.in(card));
        EXPECT_DOUBLE_EQ(card.border().width, c.width);
    }
}

TEST(OptionCard, AClickAnywhereInsideRunsItAndThePressShrinksTheWholeCard)
{
    quillon::testing::ReducedMotion still;
    OptionCard card({.title = "Casual", .detail = "Relaxed and short."});
    card.resize(260, 140);
    card.show();
    QSignalSpy clicked(&card, &QAbstractButton::clicked);
    // The padding, away from any text.
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(6, 120));
    // The scale is a graphics effect on the card, which is why it shrinks the texts and boxes
    // inside together with the card itself.
    auto* scale = dynamic_cast<PressScale*>(card.graphicsEffect());
    ASSERT_TRUE(scale);
    EXPECT_DOUBLE_EQ(scale->scale(), PressScale::kPressedScale);
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(6, 120));
    EXPECT_DOUBLE_EQ(scale->scale(), 1.0);
    EXPECT_EQ(clicked.count(), 1);
    // The text, too.
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.detail()->geometry().center());
    EXPECT_EQ(clicked.count(), 2);
    // The very corner is outside the rounded shape that takes clicks.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 2);
}

TEST(OptionCard, WithoutExampleItEndsBelowTheDetailAndInARowTheExamplesLineUp)
{
    OptionCard bare({.title = "Formal", .detail = "Complete sentences."});
    const int width = 260;
    bare.resize(width, bare.heightForWidth(width));
    // Places the card's children for its new size at once; without showing the card, this would
    // not have happened yet, and the detail's geometry would be out of date.
    bare.layout()->activate();
    // bottom() is the last row of the detail, so one is added to count from the first row below
    // it. Without an example, the spacing and the padding are all that follows.
    EXPECT_EQ(bare.height() - (bare.detail()->geometry().bottom() + 1),
              OptionCard::kSpacing + OptionCard::kPadding);
    EXPECT_EQ(bare.exampleBox(), nullptr);

    QWidget grid;
    auto* layout = new QGridLayout(&grid);
    auto* shortCard = new OptionCard({.title = "Casual", .detail = "Short.", .example = "hey"});
    auto* longCard = new OptionCard(
        {.title = "Structured",
         .detail = "Headings and lists where the speech has them, one idea per paragraph, and "
                   "nothing left out of what was said, however long it runs.",
         .example = "Plan:\n• one\n• two",
         .badge = "Default"});
    layout->addWidget(shortCard, 0, 0);
    layout->addWidget(longCard, 0, 1);
    grid.resize(560, 400);
    grid.show();
    QApplication::processEvents();
    // Cards in one grid row get the same height, which the long one sets. The short card has room
    // to spare, and it must lie above its example and not below.
    EXPECT_EQ(shortCard->height(), longCard->height());
    for (OptionCard* card : {shortCard, longCard})
        EXPECT_EQ(card->height() - (card->exampleBox()->geometry().bottom() + 1),
                  OptionCard::kPadding);
}

TEST(PressScale, IsOnFromThePressUntilTheReleaseHasPlayedOut)
{
    quillon::testing::ReducedMotion still;
    OptionCard card({.title = "Casual", .detail = "Relaxed and short."});
    card.resize(260, 140);
    card.show();
    // The effect is there from the start and is switched on and off, so the same pointer stays
    // valid through the whole press.
    QGraphicsEffect* effect = card.graphicsEffect();
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->isEnabled()) << "at rest the card paints itself";
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(6, 120));
    EXPECT_TRUE(effect->isEnabled());
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(6, 120));
    // Drawn once more at full size, then back to plain painting.
    card.grab();
    // Switching the effect off takes a pass of the event loop after that last drawing, so the
    // state is read after events have been processed.
    QApplication::processEvents();
    EXPECT_FALSE(effect->isEnabled());
}

TEST(MenuPicker, IsAsWideAsItsLongestChoiceAndNeverNarrowerThanAsked)
{
    const QString longest = QStringLiteral("Automatic (the language of the system)");
    // The chosen entry is the short one, yet the width has to follow the longest, so the picker
    // does not change its size with the choice.
    MenuPicker picker({{"One", 1}, {longest, 2}}, 1, 100, {});
    picker.show();
    EXPECT_GE(picker.width(), picker.fontMetrics().horizontalAdvance(longest));
    MenuPicker narrow({{"A", 1}}, 1, 100, {});
    narrow.show();
    EXPECT_GE(narrow.width(), 100);
}

// A text's advance is rarely whole pixels: the picker leaves room for all of it, or the
// shortened form shows.
TEST(MenuPicker, EachChoiceShowsWholeInTheInterfaceFontsOfItsLanguage)
{
    const struct
    {
        const char* family;
        const char* choice;
    } cases[] = {
        {"Noto Sans CJK JP", "システム既定（—）"},  {"Noto Sans CJK JP", "自動（システムの言語）"},
        {"Noto Sans CJK SC", "系统默认（—）"},      {"Noto Sans CJK KR", "시스템 기본값()"},
        {"Noto Sans Thai UI", "ค่าเริ่มต้นของระบบ ()"}, {"DejaVu Sans", "System Default (—)"},
        {"DejaVu Sans", "Järjestelmän oletus ()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const QString choice = QString::fromUtf8(c.choice);
        MenuPicker picker({{choice, 1}}, 1, 0, {});
        picker.setFont(QFont(QString::fromLatin1(c.family)));
        // The font is set after the picker was built, so the width is asked for again in the new
        // font. The picker then gets exactly that width, with no spare pixel to hide a wrong
        // rounding.
        picker.setMinimumWidth(picker.idealWidth());
        picker.resize(picker.minimumSize());
        picker.show();
        // shownText gives what is really drawn, so a shortened form differs from the full choice
        // here.
        EXPECT_EQ(picker.shownText().toStdString(), c.choice);
    }
}

TEST(RadioDot, TheDotGrowsOutOfTheCentreWhenChosen)
{
    quillon::testing::ReducedMotion still;
    OptionCard first({.title = "A", .detail = "a"}, true);
    OptionCard second({.title = "B", .detail = "b"}, false);
    EXPECT_DOUBLE_EQ(first.radioDot()->dotScale(), 1.0);
    EXPECT_DOUBLE_EQ(first.radioDot()->dotOpacity(), 1.0);
    // An unchosen dot is both small and fully transparent: the scale is where its growth starts,
    // and the opacity is what hides it.
    EXPECT_DOUBLE_EQ(second.radioDot()->dotScale(), RadioDot::kUnselectedDotScale);
    EXPECT_DOUBLE_EQ(second.radioDot()->dotOpacity(), 0.0);
    EXPECT_EQ(first.radioDot()->ringColour(), palette::kInk.in(first));
    EXPECT_EQ(second.radioDot()->ringColour(), palette::kInkTertiary.in(second));
    // The test changes both cards itself, as they share no group here, and each dot follows the
    // state of its own card.
    first.setSelected(false);
    second.setSelected(true);
    EXPECT_DOUBLE_EQ(first.radioDot()->dotOpacity(), 0.0);
    EXPECT_DOUBLE_EQ(second.radioDot()->dotScale(), 1.0);
}

} // namespace
