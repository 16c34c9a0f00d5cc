/*
 * Maps the stored laser colour to the shades used for drawing and fills the trail with them. A
 * colour is just an enum value: its stored name and RGB parts come from one table, and the glow,
 * beam, core, mark and drag-line shades are derived from those parts on request, with nothing
 * cached here. Painting goes from laserColors() to PointerTrail::paths() for the outlines, then
 * fills them. Two small helpers for the pointer effect switch and the sensitivity hint sit at the
 * end.
 */
#include "pointing/PointerColor.h"

#include "platform/Defaults.h"
#include "pointing/PointerTrail.h"
#include "services/L.h"

#include <QPainter>

namespace quillon {

namespace {

const QString kColorSetting = QStringLiteral("pointerColor");
const QString kEffectSetting = QStringLiteral("pointerEffect");

struct ColorFacts
{
    const char16_t* raw;
    float r, g, b;
};

// Indexed by the enum's numeric value, so the rows must stay in the order of PointerColor::Value,
// with one row for each case.
constexpr ColorFacts kFacts[] = {
    {u"red", 1.0f, 0.17f, 0.25f},    {u"orange", 1.0f, 0.5f, 0.05f}, {u"yellow", 1.0f, 0.78f, 0.0f},
    {u"green", 0.12f, 0.78f, 0.36f}, {u"blue", 0.1f, 0.5f, 1.0f},    {u"purple", 0.6f, 0.32f, 1.0f},
    {u"pink", 1.0f, 0.27f, 0.66f},
};

const ColorFacts& factsOf(PointerColor::Value value)
{
    return kFacts[static_cast<int>(value)];
}

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

std::optional<PointerColor> PointerColor::fromRawValue(QStringView raw)
{
    for (const Value value : kAllCases) {
        if (raw == QStringView(factsOf(value).raw))
            return PointerColor(value);
    }
    return std::nullopt;
}

QString PointerColor::rawValue() const
{
    return QString::fromUtf16(factsOf(m_value).raw);
}

PointerColor PointerColor::current()
{
    const auto stored = platform::settings()->string(kColorSetting);
    return stored ? fromRawValue(*stored).value_or(red) : PointerColor(red);
}

void PointerColor::save() const
{
    platform::settings()->setString(kColorSetting, rawValue());
}

QColor PointerColor::color() const
{
    const ColorFacts& f = factsOf(m_value);
    return QColor::fromRgbF(f.r, f.g, f.b, 1.0f);
}

QString PointerColor::label() const
{
    return L(QStringLiteral("color.") + rawValue());
}

QColor PointerColor::glowColor() const
{
    return withAlpha(color(), 0.13f);
}

QColor PointerColor::beamColor() const
{
    return color();
}

QColor PointerColor::coreColor() const
{
    // Moves each channel 78% of the way to white: red's green channel of 0.17 becomes 0.17 + 0.83
    // * 0.78, about 0.82, while a channel at 1 stays there.
    constexpr float kToWhite = 0.78f;
    const QColor c = color();
    return QColor::fromRgbF(c.redF() + (1 - c.redF()) * kToWhite,
                            c.greenF() + (1 - c.greenF()) * kToWhite,
                            c.blueF() + (1 - c.blueF()) * kToWhite, 1.0f);
}

QColor PointerColor::markColor() const
{
    return withAlpha(color(), 0.95f);
}

QColor PointerColor::dragLineColor() const
{
    return withAlpha(color(), 0.55f);
}

void PointerColor::laserColors(QPainter& painter, const std::vector<TrailSample>& samples,
                               double widthScale) const
{
    const std::optional<TrailPaths> paths = PointerTrail::paths(samples, widthScale);
    if (!paths)
        return;
    // Widest first: each later fill lies on top of the one before, so the pale core ends up
    // uppermost.
    painter.fillPath(paths->glow, glowColor());
    painter.fillPath(paths->beam, beamColor());
    painter.fillPath(paths->core, coreColor());
}

bool pointerEffectEnabled()
{
    // Read as a raw variant so that the type can be checked: a missing value, or one of another
    // type such as a string, counts as on.
    const QVariant stored = platform::settings()->object(kEffectSetting);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    return true;
}

QString sensitivityHint(double sensitivity)
{
    // Each bound belongs to the band above it: 0.2 gives l1, and 0.8 or more keeps l4.
    const char* key = "sensitivity.l4";
    if (sensitivity < 0.2)
        key = "sensitivity.l0";
    else if (sensitivity < 0.4)
        key = "sensitivity.l1";
    else if (sensitivity < 0.6)
        key = "sensitivity.l2";
    else if (sensitivity < 0.8)
        key = "sensitivity.l3";
    return L(QString::fromLatin1(key));
}

} // namespace quillon
