// A disabled control looks disabled, and is still there: drawn on the card in light and dark,
// each control's strongest ink stands out from the card clearly less when it is disabled than
// when it is enabled, and still clearly more than not at all. Contrast is compared as the eye
// sees it, on a logarithmic scale.

#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/components/Buttons.h"
#include "ui/looks/Palette.h"
#include "ui/settings/ContributeSettingRow.h"
#include "ui/settings/Prefs.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quillon;

namespace {

// A disabled control keeps between a fifth and four fifths of its enabled contrast.
constexpr double kMostKept = 0.8;
constexpr double kLeastKept = 0.2;

double kept(double enabled, double disabled)
{
    return std::log(disabled) / std::log(enabled);
}

std::string contrasts(double enabled, double disabled)
{
    return QStringLiteral("enabled %1:1, disabled %2:1")
        .arg(enabled, 0, 'f', 2)
        .arg(disabled, 0, 'f', 2)
        .toStdString();
}

// The strongest contrast of the control's pixels with the card it is drawn on.
double standsOut(QWidget& control, ui::Appearance appearance)
{
    QWidget window;
    test::paintAsCard(window, appearance);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(&control, 0, Qt::AlignCenter);
    window.resize(240, 80);
    window.show();
    const test::LookRender render = test::renderLook(window);
    const QRect where(control.mapTo(&window, QPoint(0, 0)), control.size());
    const double ratio =
        test::inkAgainst(render.image, where, ui::palette::kCard.resolve(appearance).rgb())
            .contrast;
    control.setParent(nullptr);
    return ratio;
}

using Make = std::function<QAbstractButton*()>;

QAbstractButton* toggle(bool on)
{
    auto* made = new ui::InkToggle;
    made->setChecked(on);
    return made;
}

class DisabledLooks : public test::SandboxTest
{
protected:
    quillon::testing::ReducedMotion m_reducedMotion;
};

TEST_F(DisabledLooks, EveryControlDimsWhenDisabledAndStaysVisible)
{
    const struct
    {
        const char* name;
        Make make;
    } controls[] = {
        {"soft button", [] { return new ui::SoftButton(QStringLiteral("Check for Updates")); }},
        {"destructive soft button",
         [] {
             return new ui::SoftButton(QStringLiteral("Delete"), ui::SoftButton::Role::destructive);
         }},
        {"ink button", [] { return new ui::InkButton(QStringLiteral("Continue")); }},
        {"brand button",
         [] {
             return new ui::BrandButton(QStringLiteral("Sign in"), ui::BrandButton::Size::regular);
         }},
        {"icon button",
         [] { return new ui::IconButton(ui::Icon::info, QStringLiteral("Information")); }},
        {"switch, off", [] { return toggle(false); }},
        {"switch, on", [] { return toggle(true); }},
    };
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        for (const auto& c : controls) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (appearance == ui::Appearance::dark ? ", dark" : ", light"));
            std::unique_ptr<QAbstractButton> enabled(c.make());
            std::unique_ptr<QAbstractButton> disabled(c.make());
            disabled->setEnabled(false);
            const double on = standsOut(*enabled, appearance);
            const double off = standsOut(*disabled, appearance);
            EXPECT_LE(kept(on, off), kMostKept) << contrasts(on, off);
            EXPECT_GE(kept(on, off), kLeastKept) << contrasts(on, off);
        }
    }
}

TEST_F(DisabledLooks, TheContributionSwitchWithoutAnAccountIsDimmedOnceNotTwice)
{
    ui::Prefs prefs;
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        SCOPED_TRACE(appearance == ui::Appearance::dark ? "dark" : "light");
        ui::ContributeSettingRow row(prefs, QStringLiteral("test"),
                                     ui::ContributeSettingRow::Divider::none);
        ui::InkToggle* shown = row.toggle();
        ASSERT_FALSE(shown->isEnabled()) << "no account: the switch cannot be used";
        std::unique_ptr<QAbstractButton> enabled(toggle(shown->isChecked()));
        const double on = standsOut(*enabled, appearance);
        shown->setParent(nullptr);
        const double off = standsOut(*shown, appearance);
        EXPECT_GE(kept(on, off), kLeastKept) << contrasts(on, off);
        EXPECT_LE(kept(on, off), kMostKept) << contrasts(on, off);
        delete shown;
    }
}

} // namespace
