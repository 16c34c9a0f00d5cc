// The try-here tag on its pixels, in light and dark: laid over a picture it hides what lies
// beneath it, and its text stands out from its own tinted capsule as body text does.
#include "onboarding/OnboardingPalette.h"
#include "onboarding/TryHereTag.h"
#include "services/L.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/looks/Palette.h"

#include <gtest/gtest.h>

using namespace quillon;
using onboarding::TryHereTag;

namespace {

TEST(TryHereTagLooks, ItHidesThePictureBeneathAndItsTextReadsOnItsCapsule)
{
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{QStringLiteral("en")};
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        SCOPED_TRACE(appearance == ui::Appearance::dark ? "dark" : "light");
        QWidget window;
        ui::applyAppearance(window, appearance);
        window.resize(400, 200);
        // A picture of the colour no capsule has.
        auto* picture = new QWidget(&window);
        picture->setAutoFillBackground(true);
        QPalette magenta = picture->palette();
        magenta.setColor(QPalette::Window, Qt::magenta);
        picture->setPalette(magenta);
        picture->setGeometry(50, 60, 300, 120);
        auto* tag = new TryHereTag;
        tag->layOver(*picture);
        window.show();
        const QImage image = test::renderLook(window).image;

        const QRect shown(tag->mapTo(&window, QPoint(0, 0)), tag->size());
        EXPECT_EQ(shown.top(), picture->y() - TryHereTag::kAboveEdge);
        // Inside the capsule, below the text, where the picture lies beneath.
        const QPoint beneath(shown.center().x(), shown.bottom() - 3);
        ASSERT_GE(beneath.y(), picture->y());
        const QRgb seen = image.pixel(beneath) & RGB_MASK;
        EXPECT_GT(test::contrast(seen, QColor(Qt::magenta).rgb()), 1.5)
            << "the capsule is opaque";
        const QRgb paper = onboarding::palette::kPaper.resolve(appearance).rgb();
        EXPECT_LT(test::contrast(seen, paper), 1.3) << "paper under a faint tint";
        const QRect text = shown.adjusted(TryHereTag::kInset + int(TryHereTag::kGlyphSize), 4,
                                          -TryHereTag::kInset, -4);
        EXPECT_GE(test::inkAgainst(image, text, seen).contrast, test::kBodyTextContrast);
    }
}

} // namespace
