#pragma once
// The program's own interface colours. Each dynamic colour has a light and a dark value and takes
// the dark one exactly when the appearance it is drawn in is dark, so one value shows rightly in
// a light and in a dark window at the same time. The brand colour and gradient are the same in
// both.

#include <QColor>
#include <QGradientStops>
#include <QRgb>

#include <optional>

class QWidget;

namespace quillon::ui {

enum class Appearance { light, dark };

// The desktop's colour scheme: the one the desktop says it prefers (platform/Appearance.h), else
// the platform theme's where it reports one, else read from the lightness of the application's
// window colour. None when none tells.
std::optional<Appearance> desktopAppearance();
// The appearance a widget is drawn in: its own window colour decides.
Appearance appearanceOf(const QWidget& widget);
// Gives a window the appearance: its window and text colours from the palette's sidebar and ink;
// none gives it the scheme the desktop prefers, or back the desktop's colours where it prefers
// none.
void applyAppearance(QWidget& window, std::optional<Appearance> appearance);
// A window opened over another (a sheet, a dialog) takes that window's appearance, now and each
// time it changes, rather than the desktop's.
void followOwnerAppearance(QWidget& window);

class DynamicColor
{
public:
    constexpr DynamicColor(QRgb light, QRgb dark)
        : m_light(light)
        , m_dark(dark)
    {
    }
    // The same value in both appearances.
    static constexpr DynamicColor fixed(QRgb value) { return {value, value}; }
    // The dark value only for a dark appearance; the light one otherwise, also when the
    // appearance is unknown.
    QColor resolve(std::optional<Appearance> appearance) const;
    QColor in(const QWidget& widget) const { return resolve(appearanceOf(widget)); }
    QRgb light() const { return m_light; }
    QRgb dark() const { return m_dark; }

private:
    QRgb m_light;
    QRgb m_dark;
};

namespace palette {

inline constexpr DynamicColor kSidebar{0xEEEBE5, 0x0B0B0C};
inline constexpr DynamicColor kCanvas{0xFBFAF8, 0x141415};
inline constexpr DynamicColor kSidebarSelection{0xE6E2DA, 0x232325};
inline constexpr DynamicColor kCard{0xFFFFFF, 0x1B1B1D};
inline constexpr DynamicColor kLine{0xECE8E1, 0x29292B};
inline constexpr DynamicColor kFill{0xE9E5DD, 0x252527};
inline constexpr DynamicColor kHover{0xF7F5F1, 0x202022};
inline constexpr DynamicColor kInk{0x141414, 0xF4F0E8};
inline constexpr DynamicColor kInkSecondary{0x625E57, 0xAEAAA2};
inline constexpr DynamicColor kInkTertiary{0x6F6B63, 0x928E86};
// The faint ink of a drawing rather than a text (the brand mark's line): not darkened for a
// text's contrast like the tertiary ink.
inline constexpr DynamicColor kFaintMark{0x8F8B83, 0x7E7A73};
inline constexpr DynamicColor kAccent{0x2E9E5B, 0x45BE76};

// The text-field chrome's colours.
namespace field {
inline constexpr DynamicColor kFill{0xF6F4F0, 0x19191B};
inline constexpr DynamicColor kFillHover{0xF0EDE7, 0x1F1F22};
inline constexpr DynamicColor kFillFocus{0xFFFFFF, 0x1D1D20};
inline constexpr DynamicColor kBorder{0xE3DFD7, 0x2D2D30};
inline constexpr DynamicColor kBorderHover{0xCDC8BE, 0x47474C};
inline constexpr DynamicColor kBorderFocus{0x7A756C, 0x8E8A82};
} // namespace field

// The glyph of the community icon, whatever colour its view is given.
inline constexpr DynamicColor kCommunityGlyph{0x000000, 0xFFFFFF};
// The dark rounded panel of the home page.
inline constexpr DynamicColor kHomePanel{0x141414, 0x222224};

QColor brand();
// Three evenly spaced stops, brand in the middle; drawn from the top-leading to the
// bottom-trailing corner.
QGradientStops brandGradient();

} // namespace palette

} // namespace quillon::ui
