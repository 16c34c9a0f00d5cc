#pragma once
// The program's own controls, drawn to match the palette in both appearances: the switch of every
// on/off setting, the ink pill of a main action, the soft rounded button of secondary ones (with
// a destructive variant) and the square icon-only button with a tooltip. A label never wraps or
// truncates: the button grows with its text.

#include "ui/looks/Icons.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"

#include <QAbstractButton>

#include <chrono>
#include <optional>

namespace quillon::ui {


// An icon beside a button's text, in a row with it: before the text or after it, in the
// label's own colour unless it has one of its own.
struct LabelIcon
{
    enum class Side { leading, trailing };
    Icon icon;
    double size;
    double weight;
    double spacing;
    Side side = Side::leading;
    std::optional<DynamicColor> colour;
    double opacity = 1;
    // A spinner: a ring turning in the icon's place while the button's work runs.
    enum class Mark { icon, spinner };
    Mark mark = Mark::icon;
};

// What the ink, soft and icon buttons share: the press and hover states and their fades, and
// the scale of a pressed button.
class PaintedButton : public QAbstractButton
{
public:
    static constexpr double kPressedScale = 0.97;
    // The keys that click a focused button: Space, and for a row that leads to a page (the
    // sidebar's, the settings tabs) Return and Enter as well.
    enum class ClickKeys { space, spaceAndReturn };

    // `hoverPace`: how long its hover look takes to come and go.
    explicit PaintedButton(QWidget* parent,
                           std::chrono::milliseconds hoverPace = motion::kHover);
    void setClickKeys(ClickKeys keys) { m_clickKeys = keys; }
    bool hovered() const { return m_hovered; }
    // The scale the button is drawn at now, around its centre.
    double scale() const;
    // The ink and soft buttons draw it with their text and grow by it.
    void setLabelIcon(std::optional<LabelIcon> icon);
    // The ink and soft buttons' opacity while disabled, where a view gives its own.
    void setDisabledOpacity(double opacity);
    // The share of its size it is drawn at while held, where a view gives its own.
    void setPressedScale(double scale) { m_pressedScale = scale; }
    const std::optional<LabelIcon>& labelIcon() const { return m_labelIcon; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The opacity given for the disabled look, else the button's own.
    double disabledOpacity(double own) const { return m_disabledOpacity.value_or(own); }
    // Scales the painter for the press; the caller draws in the widget's own coordinates.
    void applyPressScale(QPainter& painter) const;
    double pressAmount() const;
    double hoverAmount() const;
    // The text's size with the label icon, padded left and right, at the given height.
    QSize labelSize(const QFont& font, double padding, double height) const;
    // The text and the label icon, centred together in `rect`.
    void drawLabel(QPainter& painter, const QRectF& rect, const QFont& font,
                   const QColor& colour) const;

private:
    void setHovered(bool hovered);

    std::optional<LabelIcon> m_labelIcon;
    Turn* m_spinnerTurn = nullptr; // made with the first spinner label
    ClickKeys m_clickKeys = ClickKeys::space;
    std::optional<double> m_disabledOpacity;
    double m_pressedScale = kPressedScale;
    bool m_hovered = false;
    Fade* m_press;
    Fade* m_hover;
};

// The switch: the desktop's small switch, tinted with the ink colour while on.
class InkToggle : public QAbstractButton
{
public:
    static constexpr int kTrackWidth = 26;
    static constexpr int kTrackHeight = 15;
    static constexpr int kKnobInset = 2;
    // The off track: the tertiary ink, light enough to read as off yet 3:1 from the card in
    // either appearance, so the switch is seen at all.
    static constexpr double kOffTrackOpacity = 0.8;

    explicit InkToggle(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kTrackWidth, kTrackHeight}; }
    QColor trackColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    Fade* m_on;
};

// The main action: an ink-filled capsule with canvas-coloured text.
class InkButton : public PaintedButton
{
public:
    enum class Size { regular, small };
    static constexpr double kPressedOpacity = 0.75;
    static constexpr double kDisabledOpacity = 0.35;

    InkButton(const QString& text, Size size = Size::regular, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The opacity the state leads to: disabled, else pressed, else full.
    double opacity() const;
    QFont labelFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Size m_size;
};

// Whether a point of a button lies in the capsule drawn in `shape` (a circle, where it is a
// square): the hit area of a button drawn as one.
bool inCapsule(const QRectF& shape, const QPoint& position);

// The accent button: a white semibold label on a capsule of the brand gradient, a gloss on its
// upper half, a faint rim and a brand glow that grows while the pointer is over it.
class BrandButton : public PaintedButton
{
public:
    enum class Size { small, regular, large };
    enum class Width { natural, full };
    enum class Glyph { none, sparkle };
    static constexpr double kDisabledOpacity = 0.55;
    static constexpr double kPressedOpacity = 0.85;
    // Room around the capsule for its glow: the hovered shadow's blur and drop.
    static constexpr int kGlowMargin = 12;
    // Its glow grows and shrinks a little more slowly than other hover looks.
    static constexpr std::chrono::milliseconds kHoverPace{180};

    struct Metrics
    {
        double padding;
        double fontSize;
        double height;
        double glyphSpacing;
    };
    static Metrics metrics(Size size);

    BrandButton(const QString& text, Size size, Width width = Width::natural,
                Glyph glyph = Glyph::none, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The opacity the state leads to: disabled, else pressed, else full.
    double opacity() const;
    // The capsule, inside the room left for the glow.
    QRectF capsule() const;

protected:
    // Only the capsule takes clicks, not the room left around it for the glow.
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGlow(QPainter& painter, const QRectF& shape) const;

    Size m_size;
    Width m_width;
    Glyph m_glyph;
};

// The button of the home page's dark card: an ivory capsule with dark text.
class HeroButton : public PaintedButton
{
public:
    static constexpr double kFontSize = 12.5;
    static constexpr double kHeight = 30;
    static constexpr double kPadding = 15;
    static constexpr double kPressedOpacity = 0.8;
    static constexpr QColor kIvory{244, 240, 232};
    static constexpr QColor kText{20, 20, 20};

    explicit HeroButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The opacity the state leads to: pressed, else full.
    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};

// A secondary action: a soft rounded fill, ink text (brand-coloured when it deletes something).
class SoftButton : public PaintedButton
{
public:
    enum class Role { normal, destructive };
    static constexpr double kHeight = 32;
    static constexpr double kPadding = 14;
    static constexpr double kRadius = 9;
    static constexpr double kRestFillOpacity = 0.75;
    static constexpr double kPressedOpacity = 0.7;
    static constexpr double kDisabledOpacity = 0.45;

    SoftButton(const QString& text, Role role = Role::normal, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    double fillOpacity() const;
    // The opacity the state leads to: disabled, else pressed, else full.
    double opacity() const;
    QColor textColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Role m_role;
};

// A square icon-only button; its help is its tooltip and accessible name. A plain one shows no
// box until the pointer is over it.
class IconButton : public PaintedButton
{
public:
    enum class Box { bordered, plain };
    static constexpr int kSide = 32;
    static constexpr double kIconSize = 15;
    static constexpr double kRadius = 8;
    static constexpr double kDisabledOpacity = 0.45;

    IconButton(Icon icon, const QString& help, Box box = Box::bordered, QWidget* parent = nullptr);
    Icon shownIcon() const { return m_icon; }
    void setShownIcon(Icon icon);
    // None where the box is clear.
    std::optional<QColor> fillColour() const;
    std::optional<QColor> borderColour() const;
    QColor iconColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    Box m_box;
};

// A bare glyph in a square that takes clicks all over: no box, no fade. The glyph is inked as
// the pointer is over it, where the look gives an ink for that.
class GlyphButton : public QAbstractButton
{
public:
    struct Look
    {
        int side;
        double iconSize;
        double weight;
        DynamicColor ink;
        std::optional<DynamicColor> hoverInk;
    };

    GlyphButton(Icon icon, const QString& help, Look look, QWidget* parent = nullptr);
    // The colour the glyph is drawn in now.
    QColor glyphColour() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    Look m_look;
    bool m_hovered = false;
};

// A button without chrome: its text alone, in its own size, weight and colour (a link).
class PlainTextButton : public QAbstractButton
{
public:
    PlainTextButton(const QString& text, double size, QFont::Weight weight, DynamicColor colour,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor textColour() const { return m_colour.in(*this); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_colour;
};

} // namespace quillon::ui
