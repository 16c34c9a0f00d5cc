// The home page's small marks on their pixels, in light and dark: the key cap's brand face over
// its darker side with white text that stands out, the brand dots of the greeting and the health
// rows, a health row's text centred on its row, and the statistics row's dividers kept off the
// row's edges.
#include "input/HealthMonitor.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/looks/AccentKey.h"
#include "ui/looks/BrandDot.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/HomeCards.h"
#include "ui/main/StatsRow.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

constexpr Appearance kAppearances[] = {Appearance::light, Appearance::dark};

const char* named(Appearance appearance)
{
    return appearance == Appearance::dark ? "dark" : "light";
}

// The piece alone on a card of the appearance, rendered as the looks suite renders.
struct OnCard
{
    OnCard(QWidget* piece, Appearance appearance, QSize size = {320, 120})
        : piece(piece)
    {
        window.setAutoFillBackground(true);
        applyAppearance(window, appearance);
        QPalette card = window.palette();
        card.setColor(QPalette::Window, palette::kCard.resolve(appearance));
        window.setPalette(card);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(piece, 0, Qt::AlignCenter);
        window.resize(size);
        window.show();
        image = test::renderLook(window).image;
    }
    QPoint at(QPointF local) const { return piece->mapTo(&window, local.toPoint()); }
    QRgb pixel(QPointF local) const { return image.pixel(at(local)) & RGB_MASK; }

    QWidget window;
    QWidget* piece;
    QImage image;
};

QRgb opaque(const QColor& colour)
{
    return colour.rgb() & RGB_MASK;
}

class HomePiecesLooks : public test::SandboxTest
{
protected:
    HomePiecesLooks() { m_localisation.preferredLanguages = QStringList{QStringLiteral("en")}; }

    LocalisationHooks m_localisation;
    quillon::testing::ReducedMotion m_reducedMotion;
};

TEST_F(HomePiecesLooks, TheKeyCapIsABrandFaceOverADarkerSideWithWhiteTextThatStandsOut)
{
    for (const Appearance appearance : kAppearances) {
        SCOPED_TRACE(named(appearance));
        auto* cap = new AccentKey(QStringLiteral("Ctrl+R"), 25);
        OnCard shown(cap, appearance);
        const QRectF face = cap->faceRect();
        EXPECT_EQ(shown.pixel({face.center().x(), face.top() + 1}), opaque(palette::brand()))
            << "the face";
        EXPECT_EQ(shown.pixel({face.center().x(), face.bottom() + AccentKey::kSideDepth / 2}),
                  QRgb(AccentKey::kSideColour))
            << "the side shows below the face";
        EXPECT_NE(shown.pixel({face.center().x(), face.bottom() + AccentKey::kSideDepth + 2}),
                  QRgb(AccentKey::kSideColour))
            << "and no further";
        // Clear of the rounded corners, where the card shows.
        const double corner = AccentKey::kRadius * 25;
        const QRectF inner = face.adjusted(corner, 1, -corner, -1);
        const test::InkOnBackground text =
            test::inkAgainst(shown.image, QRect(shown.at(inner.topLeft()), inner.size().toSize()),
                             opaque(palette::brand()));
        EXPECT_EQ(text.ink & RGB_MASK, QRgb(0xFFFFFF));
        EXPECT_GE(text.contrast, test::kLargeTextContrast);
    }
}

TEST_F(HomePiecesLooks, TheDotsAreBrandCirclesOfTheirSize)
{
    for (const Appearance appearance : kAppearances) {
        for (const double diameter : {7.0, 6.0}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(named(appearance)).arg(diameter).toStdString());
            auto* dot = new BrandDot(diameter);
            OnCard shown(dot, appearance);
            EXPECT_EQ(dot->size(), QSize(int(diameter), int(diameter)));
            EXPECT_EQ(shown.pixel({diameter / 2, diameter / 2}), opaque(palette::brand()));
            const QRgb card = opaque(palette::kCard.resolve(appearance));
            const QRgb corner = shown.pixel({0, 0});
            EXPECT_LT(test::contrast(corner, card), 1.3) << "a circle leaves its box's corners clear";
            EXPECT_GT(test::contrast(corner, opaque(palette::brand())), 2.0);
            EXPECT_EQ(shown.pixel({diameter + 1, diameter / 2}), card);
        }
    }
}

TEST_F(HomePiecesLooks, EachHealthRowShowsItsDotBeforeItsText)
{
    for (const Appearance appearance : kAppearances) {
        SCOPED_TRACE(named(appearance));
        input::HealthReport report;
        report.screen = false;
        auto* card = new HealthCard(report, {}, [] {});
        card->setFixedWidth(600);
        OnCard shown(card, appearance, {640, 200});
        BrandDot* dot = nullptr;
        for (QWidget* child : card->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<BrandDot*>(child))
                dot = found;
        ASSERT_TRUE(dot);
        const QPoint centre = dot->mapTo(card, QPoint(3, 3));
        EXPECT_EQ(shown.pixel(centre), opaque(palette::brand()));
        EXPECT_LT(centre.x(), card->width() / 4) << "at the row's start";
    }
}

// A health row's text is as tall as its lines and centred on the row with the dot and the
// buttons, its lines starting at the text's leading edge: a one-line message beside the taller
// buttons of the conflict row is not drawn at the row's top.
TEST_F(HomePiecesLooks, AHealthRowsTextIsCentredOnTheRowWithItsDot)
{
    for (const Appearance appearance : kAppearances) {
        SCOPED_TRACE(named(appearance));
        input::HealthReport report;
        report.talkConflict = QStringLiteral("taken");
        auto* card = new HealthCard(report, {}, [] {});
        card->setFixedWidth(600);
        OnCard shown(card, appearance, {640, 200});
        QWidget* row = card->conflictRow();
        ASSERT_TRUE(row);
        PaletteText* text = nullptr;
        BrandDot* dot = nullptr;
        for (QWidget* child : row->findChildren<QWidget*>()) {
            if (auto* found = dynamic_cast<PaletteText*>(child))
                text = found;
            if (auto* found = dynamic_cast<BrandDot*>(child))
                dot = found;
        }
        ASSERT_TRUE(text && dot);
        // The band's own colour, left of the dot; ink is what stands out from it.
        const QRgb band = shown.image.pixel(row->mapTo(&shown.window, QPoint(6, row->height() / 2)));
        const QPoint from = row->mapTo(&shown.window, QPoint(dot->geometry().right() + 2, 0));
        const int right = row->mapTo(&shown.window, text->geometry().topRight()).x();
        int top = -1;
        int bottom = -1;
        int left = -1;
        for (int y = from.y(); y < from.y() + row->height(); ++y)
            for (int x = from.x(); x <= right; ++x)
                if (test::contrast(shown.image.pixel(x, y) & RGB_MASK, band & RGB_MASK) > 1.8) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    left = left < 0 ? x : std::min(left, x);
                }
        ASSERT_GE(top, 0) << "no text drawn";
        const double inkCentre = (top + bottom) / 2.0;
        const double dotCentre = dot->mapTo(&shown.window, QPointF(3, 3).toPoint()).y();
        EXPECT_NEAR(inkCentre, dotCentre, 2.5) << "the text sits on the row's middle, as the dot";
        EXPECT_LE(left - text->mapTo(&shown.window, QPoint(0, 0)).x(), 2)
            << "the line starts at the text's leading edge";
    }
}

TEST_F(HomePiecesLooks, TheStatsRowsDividersStandOffItsTopAndBottom)
{
    for (const Appearance appearance : kAppearances) {
        SCOPED_TRACE(named(appearance));
        history::UsageTotals totals;
        totals.words = 1200;
        auto* row = new StatsRow(totals, 0, [] {});
        row->setFixedWidth(600);
        OnCard shown(row, appearance, {640, 200});
        // The first divider lies where the first cell ends.
        int x = -1;
        for (QWidget* child : row->findChildren<QWidget*>())
            if (child->width() == 1 && (x < 0 || child->x() < x))
                x = child->x();
        ASSERT_GE(x, 0);
        const QRgb line = opaque(palette::kLine.resolve(appearance));
        EXPECT_EQ(shown.pixel({double(x), row->height() / 2.0}), line);
        EXPECT_NE(shown.pixel({double(x), StatsRow::kDividerInset - 4.0}), line);
        EXPECT_NE(shown.pixel({double(x), row->height() - StatsRow::kDividerInset + 3.0}), line);
    }
}

} // namespace
