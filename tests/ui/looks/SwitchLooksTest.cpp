// A switch shows its state at a glance on the card it sits on, in light and dark: its track stands
// out from the card, and its knob from the track, by the graphics contrast (3:1), off as well as
// on.

#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/components/Buttons.h"
#include "ui/looks/Palette.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

using ui::InkToggle;

constexpr int kKnobDiameter = InkToggle::kTrackHeight - 2 * InkToggle::kKnobInset;
constexpr int kMiddleRow = InkToggle::kTrackHeight / 2;

enum class State { off, on };

struct SwitchPixels
{
    QRgb card = 0;
    QRgb track = 0;
    QRgb knob = 0;
};

// The switch drawn on a card: a pixel of the card beside it, of its track on the side the knob
// has left, and of the knob's centre.
SwitchPixels drawnSwitch(State state, ui::Appearance appearance)
{
    QWidget window;
    test::paintAsCard(window, appearance);
    auto* layout = new QHBoxLayout(&window);
    auto* toggle = new InkToggle;
    toggle->setChecked(state == State::on);
    layout->addWidget(toggle, 0, Qt::AlignCenter);
    window.resize(120, 60);
    window.show();
    const QImage image = test::renderLook(window).image;
    const QPoint origin = toggle->mapTo(&window, QPoint(0, 0));
    const int knobLeft = state == State::on
                             ? InkToggle::kTrackWidth - InkToggle::kKnobInset - kKnobDiameter
                             : InkToggle::kKnobInset;
    const int freeTrack =
        state == State::on ? knobLeft / 2 : (knobLeft + kKnobDiameter + InkToggle::kTrackWidth) / 2;
    return {image.pixel(origin + QPoint(-4, kMiddleRow)),
            image.pixel(origin + QPoint(freeTrack, kMiddleRow)),
            image.pixel(origin + QPoint(knobLeft + kKnobDiameter / 2, kMiddleRow))};
}

class SwitchLooks : public test::SandboxTest
{
protected:
    quillon::testing::ReducedMotion m_reducedMotion;
};

TEST_F(SwitchLooks, TrackAndKnobStandOutOffAndOnInBothAppearances)
{
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        for (const State state : {State::off, State::on}) {
            SCOPED_TRACE(::testing::Message()
                         << (state == State::on ? "on" : "off")
                         << (appearance == ui::Appearance::dark ? ", dark" : ", light"));
            const SwitchPixels drawn = drawnSwitch(state, appearance);
            EXPECT_EQ(drawn.card, ui::palette::kCard.resolve(appearance).rgb());
            EXPECT_GE(test::contrast(drawn.track, drawn.card), test::kGraphicContrast)
                << QColor(drawn.track).name().toStdString() << " on "
                << QColor(drawn.card).name().toStdString();
            EXPECT_GE(test::contrast(drawn.knob, drawn.track), test::kGraphicContrast)
                << QColor(drawn.knob).name().toStdString() << " on "
                << QColor(drawn.track).name().toStdString();
        }
    }
}

} // namespace
