// The step illustrations: the greetings evenly round their ellipse, the mini pill's bars as the
// clock moves them, and the switch and the dialog following their grants.
#include "onboarding/StepIllustrations.h"

#include "services/L.h"

#include <QImage>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

constexpr double pi = std::numbers::pi;

TEST(StepIllustrations, TheGreetingsCircleTheGlobeFortyFiveDegreesApart)
{
    const QStringList& words = illustration::greetings();
    ASSERT_EQ(words.size(), 8);
    EXPECT_EQ(words.first(), "Hello");
    EXPECT_EQ(words[3], "Hola");
    // At an angle of a whole turn, Hello is 112 points right of the centre and Hola at 3π/4.
    const double turn = 2 * pi / 0.35;
    const QPointF hello = illustration::greetingOffset(0, 8, turn);
    EXPECT_NEAR(hello.x(), 112, 1e-9);
    EXPECT_NEAR(hello.y(), 0, 1e-9);
    const QPointF hola = illustration::greetingOffset(3, 8, turn);
    EXPECT_NEAR(hola.x(), 112 * std::cos(3 * pi / 4), 1e-9);
    EXPECT_NEAR(hola.y(), 92 * std::sin(3 * pi / 4), 1e-9);
}

TEST(StepIllustrations, TheMiniPillsBarsStayBetweenTwoPointFourAndTwelvePoints)
{
    for (double t = 0; t < 3; t += 0.01) {
        for (int i = 0; i <= 10; ++i) {
            EXPECT_GE(illustration::miniPillBar(i, t), 2.4 - 1e-9);
            EXPECT_LE(illustration::miniPillBar(i, t), 12 + 1e-9);
        }
    }
}

TEST(StepIllustrations, TheSwitchAndTheDialogShowTheirGrants)
{
    LocalisationHooks localisation;
    LivePicture::previewTime() = 0.5;
    EXPECT_NE(SwitchVisual(true).grab().toImage(), SwitchVisual(false).grab().toImage());
    EXPECT_NE(DialogVisual(true).grab().toImage(), DialogVisual(false).grab().toImage());
    LivePicture::previewTime().reset();
}

} // namespace
