// The hover looks of painted rows and buttons fade in along their ease-out curve, read from the
// pixels half-way through; with reduced motion they are there at once.

#include "history/HistoryItem.h"
#include "tests/ui/HoverFrames.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/components/Buttons.h"
#include "ui/main/HistoryList.h"
#include "ui/settings/SignInButtons.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillon;
using namespace quillon::ui;

namespace {

// One widget under test. Its pace has to be the one the widget really fades with, since
// hoverFrames takes its half-way picture at pace / 2.
struct HoverCase
{
    const char* name;
    std::chrono::milliseconds pace;
    // Builds a new widget for each test, so no hover state carries over from one to the next.
    std::function<std::unique_ptr<QWidget>()> make;
};

const HoverCase kCases[] = {
    {"a history row", motion::kHover,
     [] {
         HistoryItem item;
         item.id = QStringLiteral("abc@1");
         item.speech = QStringLiteral("Hello there");
         auto row = std::make_unique<HistoryRow>(item, true, [] {}, [] {});
         row->resize(600, 70);
         return row;
     }},
    {"a sign-in button", motion::kHover,
     [] {
         auto button = std::make_unique<ProviderButton>(
             QStringLiteral("Google"), ProviderButton::Mark::google, QSize(200, 40));
         button->adjustSize();
         return button;
     }},
    {"the brand button's glow", BrandButton::kHoverPace,
     [] {
         auto button =
             std::make_unique<BrandButton>(QStringLiteral("Start"), BrandButton::Size::regular);
         button->adjustSize();
         return button;
     }},
};

// Ease-out over its pace: half-way in time is three quarters of the way.
TEST(HoverFades, HalfWayThroughItsPaceTheHoverLookIsThreeQuartersIn)
{
    for (const HoverCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Made before the widget, and so destroyed after it: the fade has its clock for the whole
        // of the widget's life.
        quillon::testing::VirtualAnimationClock clock;
        const std::unique_ptr<QWidget> widget = c.make();
        widget->show();
        const quillon::testing::HoverFrames frames = quillon::testing::hoverFrames(*widget, c.pace, clock);
        EXPECT_NE(frames.rest, frames.end) << "the hover shows";
        // 1 - (1 - 0.5)² = 0.75. The tolerance allows for rounded colour levels, yet still fails a
        // linear fade (0.5) and one that is already over (1).
        EXPECT_NEAR(frames.halfWayAlong(), 0.75, 0.12);
    }
}

TEST(HoverFades, WithReducedMotionTheHoverLookIsThereAtOnce)
{
    for (const HoverCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // In force before the widget is built, so it holds for the building as well as for the
        // hover.
        quillon::testing::ReducedMotion reduced;
        quillon::testing::VirtualAnimationClock clock;
        const std::unique_ptr<QWidget> widget = c.make();
        widget->show();
        const quillon::testing::HoverFrames frames = quillon::testing::hoverFrames(*widget, c.pace, clock);
        // Two equal frames would make halfWayAlong return 0, so this tells a missing hover look
        // from a slow one.
        EXPECT_NE(frames.rest, frames.end);
        EXPECT_DOUBLE_EQ(frames.halfWayAlong(), 1);
    }
}

} // namespace
