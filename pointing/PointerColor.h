#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace quillon {

struct TrailSample;

// The laser colour the user picked; read from "pointerColor" at every use, red by default.
class PointerColor
{
public:
    enum Value { red, orange, yellow, green, blue, purple, pink };
    static constexpr std::array<Value, 7> kAllCases{red, orange, yellow, green, blue, purple, pink};

    constexpr PointerColor(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static std::optional<PointerColor> fromRawValue(QStringView raw);
    QString rawValue() const;

    static PointerColor current();
    void save() const;

    QColor color() const; // sRGB, alpha 1
    QString label() const;

    // The three colours of the beam.
    QColor glowColor() const;
    QColor beamColor() const;
    QColor coreColor() const;
    QColor markColor() const;
    QColor dragLineColor() const;

    // Fills the trail's three ribbons in this colour: glow, beam, core (nothing for no samples).
    // The overlay draws at width scale 1, trails on screenshots at 1.8.
    void laserColors(QPainter& painter, const std::vector<TrailSample>& samples,
                     double widthScale) const;

private:
    Value m_value;
};

// The "pointerEffect" setting: true unless a bool false is stored.
bool pointerEffectEnabled();

// The hint shown beside the sensitivity control.
QString sensitivityHint(double sensitivity);

} // namespace quillon
