#include "ui/looks/Palette.h"

#include "platform/Appearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>
#include <QWidget>

namespace quillon::ui {

namespace {

// A window colour darker than the middle of the scale belongs to a dark appearance.
constexpr int kDarkLightness = 128;

Appearance appearanceOfWindowColour(const QColor& window)
{
    return window.lightness() < kDarkLightness ? Appearance::dark : Appearance::light;
}

// The scheme the desktop says it prefers, where it says one.
std::optional<Appearance> preferredAppearance()
{
    const std::optional<platform::ColourScheme> scheme =
        platform::appearance().preferredColourScheme();
    if (!scheme)
        return std::nullopt;
    return *scheme == platform::ColourScheme::dark ? Appearance::dark : Appearance::light;
}

} // namespace

std::optional<Appearance> desktopAppearance()
{
    if (!qGuiApp)
        return std::nullopt;
    if (const std::optional<Appearance> preferred = preferredAppearance())
        return preferred;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return Appearance::dark;
    case Qt::ColorScheme::Light:
        return Appearance::light;
    case Qt::ColorScheme::Unknown:
        break;
    }
#endif
    return appearanceOfWindowColour(QGuiApplication::palette().color(QPalette::Window));
}

Appearance appearanceOf(const QWidget& widget)
{
    return appearanceOfWindowColour(widget.palette().color(QPalette::Window));
}

void applyAppearance(QWidget& window, std::optional<Appearance> appearance)
{
    if (!appearance)
        appearance = preferredAppearance();
    QPalette colours = QGuiApplication::palette();
    if (appearance) {
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            colours.setColor(role, palette::kSidebar.resolve(appearance));
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            colours.setColor(role, palette::kInk.resolve(appearance));
        colours.setColor(QPalette::Button, palette::kFill.resolve(appearance));
    }
    window.setPalette(colours);
}

void followOwnerAppearance(QWidget& window)
{
    // A window inherits no palette from its parent unless told to; setting the attribute
    // resolves the palette from the parent at once, and later changes of it reach the window.
    window.setAttribute(Qt::WA_WindowPropagation);
}

QColor DynamicColor::resolve(std::optional<Appearance> appearance) const
{
    const QRgb value = appearance == Appearance::dark ? m_dark : m_light;
    return QColor::fromRgbF(float(qRed(value) / 255.0), float(qGreen(value) / 255.0),
                            float(qBlue(value) / 255.0), 1.0f);
}

namespace palette {

QColor brand()
{
    return QColor::fromRgbF(1.0f, float(75 / 255.0), float(43 / 255.0), 1.0f);
}

QGradientStops brandGradient()
{
    return {{0.0, QColor::fromRgbF(1.0f, 0.48f, 0.27f, 1.0f)},
            {0.5, brand()},
            {1.0, QColor::fromRgbF(0.92f, 0.20f, 0.29f, 1.0f)}};
}

} // namespace palette

} // namespace quillon::ui
