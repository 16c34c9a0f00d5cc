// A window made in one appearance and then given the other draws every part in the new one's
// colours: each text stands out from what is behind it, each fill and line is the new
// appearance's. Each case builds its part under the light appearance, checks it, switches the
// window to dark and checks again, then back.

#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/Palette.h"
#include "ui/SettingsControls.h"
#include "ui/TintPanel.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

const ui::Appearance kOrder[] = {ui::Appearance::light, ui::Appearance::dark,
                                 ui::Appearance::light};

const char* nameOf(ui::Appearance appearance)
{
    return appearance == ui::Appearance::dark ? "dark" : "light";
}

QRect placeIn(const QWidget& part, const QWidget& window)
{
    return {part.mapTo(&window, QPoint(0, 0)), part.size()};
}

class AppearanceSwitch : public test::SandboxTest
{
protected:
    quillon::testing::ReducedMotion m_reducedMotion;
};

// The picker's face carries the appearance's ink, and its title stands out from it.
TEST_F(AppearanceSwitch, APickerOnACardIsDrawnInTheWindowsAppearance)
{
    QWidget window;
    ui::applyAppearance(window, ui::Appearance::light);
    auto* layout = new QVBoxLayout(&window);
    auto* card = new ui::TintPanel({.fill = ui::palette::kCard, .radius = 12});
    auto* row = new QHBoxLayout(card);
    auto* picker = new ui::MenuPicker({{QStringLiteral("Automatic (system language)"), 1},
                                       {QStringLiteral("English"), 2}},
                                      1, 200, {});
    row->addWidget(picker, 0, Qt::AlignCenter);
    layout->addWidget(card);
    window.resize(360, 120);
    window.show();
    for (const ui::Appearance appearance : kOrder) {
        SCOPED_TRACE(nameOf(appearance));
        ui::applyAppearance(window, appearance);
        const test::LookRender render = test::renderLook(window);
        const QRect face = placeIn(*picker, window).adjusted(4, 4, -4, -4);
        const test::InkOnBackground title = test::inkOnBackground(render.image, face);
        EXPECT_GE(test::contrast(title.background, ui::palette::kInk.resolve(appearance).rgb()),
                  test::kBodyTextContrast)
            << "face " << QColor(title.background).name().toStdString();
        EXPECT_GE(title.contrast, test::kBodyTextContrast);

        picker->showPopup();
        QWidget& list = *picker->view()->window();
        ASSERT_TRUE(list.isVisible());
        const test::LookRender open = test::renderLook(list);
        const test::InkOnBackground choices = test::inkOnBackground(open.image, list.rect());
        EXPECT_GE(test::contrast(choices.background, ui::palette::kInk.resolve(appearance).rgb()),
                  test::kBodyTextContrast)
            << "open list " << QColor(choices.background).name().toStdString();
        EXPECT_GE(choices.contrast, test::kBodyTextContrast);
        picker->hidePopup();
    }
}

} // namespace
