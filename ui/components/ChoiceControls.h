#pragma once
// The controls with which pages offer and show choices: a row of capsule chips, the option card
// of one of several mutually exclusive options with its radio dot, and the press scale that
// shrinks any control a little while it is pressed. The page holds the selection: a click on a
// card only reports it, and the page sets the new `selected` values.

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QStringList>

#include <optional>

class QVariantAnimation;

namespace quillon::ui {

class Fade;
class PaletteText;

class ChipRow : public QWidget
{
public:
    static constexpr int kSpacing = 6;
    static constexpr double kFontSize = 12;
    static constexpr int kPadding = 10;
    static constexpr int kHeight = 24;

    // One chip per item, in order; the items of a row are distinct.
    explicit ChipRow(const QStringList& items, QWidget* parent = nullptr);
};

// The selection ring of an option card: the dot grows out of its centre when chosen and shrinks
// into it when another card is.
class RadioDot : public QWidget
{
public:
    static constexpr int kSide = 15;
    static constexpr double kRingWidth = 1.4;
    static constexpr double kDot = 6;
    static constexpr double kUnselectedDotScale = 0.2;

    explicit RadioDot(bool selected = false, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    // The dot as drawn now: its scale and its opacity.
    double dotScale() const;
    double dotOpacity() const;
    QColor ringColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    double m_amount;
    QVariantAnimation* m_spring;
};

// Draws its widget at 98 % of its size, around its centre, while the widget's button is held.
class PressScale : public QGraphicsEffect
{
public:
    static constexpr double kPressedScale = 0.98;

    explicit PressScale(QAbstractButton& button);
    double scale() const;

protected:
    void draw(QPainter* painter) override;

private:
    // Back to plain painting once the release has played out.
    void rest();

    Fade* m_press;
};

struct OptionCardContent
{
    QString title;
    QString detail;
    // A sample text in an inset box at the foot of the card.
    std::optional<QString> example;
    // A short label in a capsule after the title.
    std::optional<QString> badge;
};

class OptionCard : public QAbstractButton
{
public:
    static constexpr int kPadding = 18;
    static constexpr int kSpacing = 8;
    static constexpr int kHeaderSpacing = 6;
    static constexpr double kRadius = 14;
    // The clickable shape is rounder inside than the drawn one.
    static constexpr double kHitRadius = 12;
    static constexpr double kSelectedBorder = 1.5;
    static constexpr double kBorder = 1;

    explicit OptionCard(OptionCardContent content, bool selected = false,
                        QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    struct Border
    {
        QColor colour;
        double width = 1;
    };
    Border border() const;
    RadioDot* radioDot() const { return m_dot; }
    PaletteText* detail() const { return m_detail; }
    QWidget* exampleBox() const { return m_example; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_selected;
    bool m_hovered = false;
    Fade* m_hover;
    RadioDot* m_dot;
    PaletteText* m_detail;
    QWidget* m_example = nullptr;
};

} // namespace quillon::ui
