// The symbols the windows name, on their pixels: each is its own drawing, unlike every icon; the
// improvement details and the try page's press badge draw the symbols they name; the badge casts
// its shadow; a button's disabled look takes the opacity its view gives.
#include "onboarding/ImproveDetails.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/StepIllustrations.h"
#include "onboarding/TryPageVisual.h"
#include "services/L.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "ui/components/Buttons.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Palette.h"
#include "ui/looks/Symbols.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quillon;
using namespace quillon::ui;

namespace {

// A square of this side has 1600 pixels, so the 40 that must differ below are 2.5 percent of it.
constexpr int kSide = 40;

// Runs the drawing on a transparent image, so each pixel's alpha tells how much of it the drawing
// covers.
QImage drawn(const std::function<void(QPainter&, const QRectF&)>& draw, QSize size = {kSide, kSide})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(0, 0), size));
    return image;
}

// The colour is of no weight here, since differing() compares alpha alone; opaque black gives full
// coverage where the symbol is solid.
QImage symbolImage(Symbol symbol, QSize size = {kSide, kSide})
{
    return drawn([symbol](QPainter& p, const QRectF& r) { drawSymbol(p, symbol, r, Qt::black); },
                 size);
}

// What the widget paints itself, without its background, as coverage.
QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which the default flags include
    // and which would fill the image and hide the shape.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The pixels whose coverage differs by more than a quarter.
int differing(const QImage& one, const QImage& other)
{
    // A wrong size counts as the whole first image, so it fails the checks for likeness: 18 by 13
    // gives 234 against a limit of 4.
    if (one.size() != other.size())
        return one.width() * one.height();
    int count = 0;
    // The comparison is what gets added, 0 or 1 for each pixel: alphas 64 apart do not count, 65
    // apart do. This lets smoothed edges vary a little.
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            count += std::abs(qAlpha(one.pixel(x, y)) - qAlpha(other.pixel(x, y))) > 64;
    return count;
}

// Only the symbols listed here are compared, so a new one has to be added to be covered.
constexpr Symbol kSymbols[] = {Symbol::waveform,        Symbol::raisedHand,
                               Symbol::raisedHandFilled, Symbol::lockShield,
                               Symbol::sliders,         Symbol::boltFilled,
                               Symbol::cursorArrowRays, Symbol::characterCursorIBeam};

TEST(SymbolLooks, EachSymbolIsItsOwnDrawingUnlikeEveryIcon)
{
    for (const Symbol symbol : kSymbols) {
        SCOPED_TRACE(int(symbol));
        const QImage shown = symbolImage(symbol);
        // Compared with an empty drawing, so a symbol that paints nothing fails here and not just
        // by chance against an icon.
        EXPECT_GT(differing(shown, drawn([](QPainter&, const QRectF&) {})), 40)
            << "it draws something";
        // Icons are drawn in the same square and colour as the symbol, which leaves shape as the
        // difference.
        for (const Icon icon : allIcons()) {
            SCOPED_TRACE(rawValue(icon).toStdString());
            const QImage iconImage = drawn([icon](QPainter& p, const QRectF& r) {
                drawIcon(p, icon, r, Qt::black, {}, Appearance::light);
            });
            EXPECT_GT(differing(shown, iconImage), 40);
        }
        for (const Symbol other : kSymbols) {
            if (other != symbol) {
                EXPECT_GT(differing(shown, symbolImage(other)), 40) << int(other);
            }
        }
    }
}

// The views that `root` holds at exactly `size`, top to bottom.
std::vector<QWidget*> viewsOfSize(QWidget& root, QSize size)
{
    // The search goes to any depth but keeps only widgets without child widgets, so a container
    // that happens to have the size is not taken for a symbol.
    std::vector<QWidget*> found;
    for (QWidget* child : root.findChildren<QWidget*>())
        if (child->size() == size && child->findChildren<QWidget*>().isEmpty())
            found.push_back(child);
    // Heights are compared in the root's coordinates because the views may have different parents.
    // Views at the same height come in no fixed order.
    std::sort(found.begin(), found.end(), [&root](QWidget* a, QWidget* b) {
        return a->mapTo(&root, QPoint()).y() < b->mapTo(&root, QPoint()).y();
    });
    return found;
}

TEST(SymbolLooks, TheImprovementDetailsDrawTheirItemsSymbols)
{
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{QStringLiteral("en")};
    onboarding::ImproveDetails details(onboarding::ImproveDetails::Scroll::no);
    details.resize(400, 600);
    details.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));
    // Each item's symbol, 13 points in a column 18 wide.
    const std::vector<QWidget*> icons = viewsOfSize(details, QSize(18, 13));
    const Symbol expected[] = {Symbol::waveform, Symbol::raisedHand, Symbol::lockShield,
                               Symbol::sliders};
    // Stops the test on a wrong count, since the loop indexes `expected` by the icons' positions.
    ASSERT_EQ(icons.size(), std::size(expected));
    for (std::size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(i);
        // The reference is drawn at the view's own size, and the order of `expected` is that of
        // the items from top to bottom.
        EXPECT_LE(differing(painted(*icons[i]), symbolImage(expected[i], icons[i]->size())), 4);
    }
}

TEST(SymbolLooks, ThePressBadgeShowsTheRaisedHandAndCastsItsShadow)
{
    quillon::testing::ReducedMotion reducedMotion;
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{QStringLiteral("en")};
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        QWidget window;
        applyAppearance(window, appearance);
        window.setAutoFillBackground(true);
        window.resize(420, 320);
        auto* page = new onboarding::TryPageVisual(&window);
        // Leaves a margin of 12 on every side of the 420 by 320 window.
        page->setGeometry(12, 12, 396, 296);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The press goes to the window, which finds the widget under it. The page is the window's
        // direct child, so its geometry is already in window coordinates and the centre is (209,
        // 159). The button stays down while the badge is examined.
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, page->geometry().center());
        QWidget* badge = page->badge();
        ASSERT_TRUE(badge->isVisible());

        const std::vector<QWidget*> hand = viewsOfSize(*badge, QSize(14, 14));
        // Must hold before front() is used below.
        ASSERT_EQ(hand.size(), 1u);
        EXPECT_LE(
            differing(painted(*hand.front()), symbolImage(Symbol::raisedHandFilled, {14, 14})), 3);

        const QImage image = test::renderLook(window).image;
        const int room = onboarding::TryPageVisual::badgeShadowRoom();
        // The badge's widget is larger than its plate by the shadow's room on each side, so taking
        // that room off leaves the plate.
        const QRect plate = QRect(badge->mapTo(&window, QPoint()), badge->size())
                                .adjusted(room, room, -room, -room);
        const int x = plate.center().x();
        // Three pixels under the plate, where the shadow should fall. The next sample lies six
        // pixels past the badge's lower edge, as plate bottom plus room is that edge, and so shows
        // the plain backdrop.
        const int below = qGray(image.pixel(x, plate.bottom() + 3));
        const int further = qGray(image.pixel(x, plate.bottom() + room + 6));
        // On the dark backdrop the shadow's edge is within a level of grey of it: only the light
        // one shows where it falls.
        if (appearance == Appearance::light) {
            EXPECT_LT(below, further) << "darker just under the plate";
        }
        // Ends the press before the window goes and the next appearance starts its own.
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, page->geometry().center());
    }
}

// The accessibility picture's one row: the settings symbol in white on its accent tile.
TEST(SymbolLooks, TheAccessibilityPicturesTileDrawsItsSymbol)
{
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{QStringLiteral("en")};
    onboarding::SwitchVisual picture(false, false);
    const QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Where the picture lays its row: a 250-wide card of 46 under a 24-high heading, centred.
    const double left = (picture.width() - 250) / 2.0;
    // Heading and card form a block 70 high, centred: in a picture 190 high it starts at 60 and
    // the card at 84.
    const double cardTop = (picture.height() - 24 - 46) / 2.0 + 24;
    // The tile starts 14 into the card and is 24 high about the card's middle at 23; the symbol of
    // 12 sits 6 inside it. With `left` 25 and `cardTop` 84 the symbol starts at (45, 101).
    const QRectF symbol(left + 14 + 6, cardTop + 23 - 12 + 6, 12, 12);
    // Grows to whole pixels: a symbol from 45.5 to 57.5 takes the 13 columns from 45 to 58.
    const QRect icon = symbol.toAlignedRect();
    // The tile's own fill with the symbol on it.
    QImage expected = shown.copy(icon);
    QPainter painter(&expected);
    // The colour comes from 3 pixels up and left of the symbol, within the tile's margin of 6, and
    // wipes the copied symbol before it is drawn afresh.
    painter.fillRect(expected.rect(), shown.pixelColor(icon.topLeft() - QPoint(3, 3)));
    // Subtracting the whole-pixel corner keeps any fraction, such as 0.5, so the edges are
    // smoothed as in the picture.
    drawSymbol(painter, Symbol::sliders, QRectF(symbol.topLeft() - QPointF(icon.topLeft()),
                                                QSizeF(12, 12)),
               Qt::white);
    painter.end();
    int differs = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QColor a = expected.pixelColor(x, y);
            const QColor b = shown.pixelColor(icon.topLeft() + QPoint(x, y));
            // The sum of the three channel differences is compared and the result added as 0 or 1:
            // 30 in each channel makes 90 and does not count.
            differs += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                           std::abs(a.blue() - b.blue()) >
                       90;
        }
    EXPECT_LE(differs, 4);
}

// The share of the capsule's ink a disabled button shows over the card.
double inkShown(InkButton& button, Appearance appearance)
{
    QWidget window;
    applyAppearance(window, appearance);
    window.setAutoFillBackground(true);
    QPalette card = window.palette();
    // The backdrop must be the very colour used as `paper` below, or the share would be measured
    // from the wrong end.
    card.setColor(QPalette::Window, palette::kCard.resolve(appearance));
    window.setPalette(card);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(&button, 0, Qt::AlignCenter);
    window.resize(200, 80);
    window.show();
    const QImage image = test::renderLook(window).image;
    // The capsule's end, clear of its label.
    const QPoint at =
        button.mapTo(&window, QPoint(int(button.height() / 2), 3 * button.height() / 4));
    const double paper = qGray(palette::kCard.resolve(appearance).rgb());
    const double ink = qGray(palette::kInk.resolve(appearance).rgb());
    // The layout made the button a child of the local window, which would delete it on leaving.
    // The caller owns it, so it is released first.
    button.setParent(nullptr);
    // Solves shown = paper + share * (ink - paper) for the share. With paper 255 and ink 20, a
    // grey of 161 gives -94 / -235 = 0.4. Where ink is lighter than paper both signs turn and the
    // share stays positive.
    return (qGray(image.pixel(at)) - paper) / (ink - paper);
}

TEST(SymbolLooks, ADisabledButtonTakesTheOpacityItsViewGives)
{
    quillon::testing::ReducedMotion reducedMotion;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        for (const double opacity : {0.4, 0.5}) {
            SCOPED_TRACE(opacity);
            InkButton button(QStringLiteral("Preview"), InkButton::Size::small);
            button.setDisabledOpacity(opacity);
            button.setEnabled(false);
            // The tolerance allows for grey being whole levels, yet is small enough to tell 0.4
            // from 0.5.
            EXPECT_NEAR(inkShown(button, appearance), opacity, 0.03);
        }
        // A button given no opacity of its own falls back to the class's constant.
        InkButton own(QStringLiteral("Preview"), InkButton::Size::small);
        own.setEnabled(false);
        EXPECT_NEAR(inkShown(own, appearance), InkButton::kDisabledOpacity, 0.03);
    }
}

} // namespace
