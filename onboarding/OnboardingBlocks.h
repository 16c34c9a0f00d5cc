#pragma once
// The small kit the onboarding pages are built from: the title block, the granted line, notes,
// buttons in three looks, language chips and the framed stage the illustrations stand in. Each
// piece carries the space above it that the pages rely on, so a page stacks them without spacing
// of its own. Colours are looked up when a piece paints, in the appearance of its window.

#include "ui/looks/Palette.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <optional>

namespace quillon::ui {
class KeyTextLabel;
}

class QVBoxLayout;

namespace quillon::onboarding {

// Space above a piece, in points.
inline constexpr int kGrantedAbove = 14;
inline constexpr int kNoteAbove = 14;
inline constexpr int kPrimaryAbove = 14;
inline constexpr int kLinkAbove = 8;
inline constexpr int kStepTextBelow = 18;

// A button of the onboarding: the filled ink capsule of a main action, the quiet text of a
// secondary one, or an accent link. Its text is its accessible name.
class OnboardingButton : public QAbstractButton
{
public:
    enum class Look { ink, quiet, link };
    OnboardingButton(const QString& text, Look look, QWidget* parent = nullptr);
    Look look() const { return m_look; }
    void setLook(Look look);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins insets() const;
    Look m_look;
};

// A chip of a language: a capsule in ink with a check when chosen, in the panel colour when not.
class LanguageChip : public QAbstractButton
{
public:
    // A chosen chip's check before its name, and the room between them.
    static constexpr double kCheckSize = 9;
    static constexpr double kCheckSpacing = 4;
    LanguageChip(const QString& code, const QString& text, bool chosen, QWidget* parent = nullptr);
    const QString& code() const { return m_code; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_code;
};

// The framed panel of an illustration, 330 × 300 points; its content is centred in it.
class Stage : public QWidget
{
public:
    static constexpr QSize kSize{330, 300};
    static constexpr double kCornerRadius = 22;
    explicit Stage(QWidget* content = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The pieces added to a page's column (a vertical layout without spacing of its own).
void addStepText(QVBoxLayout& column, const QString& title, const QString& text,
                 const std::optional<QString>& kicker = std::nullopt);
void addGranted(QVBoxLayout& column);
// The hint that what was asked for opened on another display, in the accent.
void addElsewhereHint(QVBoxLayout& column);
QWidget* addNote(QVBoxLayout& column, const QString& text);
// A text of the muted colour at the size, with the space above it.
QLabel* addMutedText(QVBoxLayout& column, const QString& text, double size, int above);
OnboardingButton* addPrimary(QVBoxLayout& column, const QString& title);
OnboardingButton* addLink(QVBoxLayout& column, const QString& title);
// An empty space of the height.
void addGap(QVBoxLayout& column, int height);

// A practice task: its circle, checked in green once done, and its title with the talk key as a
// cap, in ink while it is done or the one to do, muted otherwise.
QWidget* taskRow(bool done, const QString& title, bool active);
// A numbered instruction: the number on a pale accent disc, the headline (the text's first
// line, keys as caps), an optional quote behind an accent bar, and the rest of the text below.
QWidget* numberRow(int number, const QString& text, const std::optional<QString>& quote);
// The headline and the detail of a numbered instruction's text: the first line that is not
// empty (the whole text when none is), and what follows the line feed that ends it.
struct NumberRowText
{
    QString headline;
    QString detail;
};
NumberRowText splitNumberRowText(const QString& text);

// A label whose ink follows the appearance of the window it is drawn in, which may not be the
// one it was made in: the entry is looked up each time it paints. The appearance is the window's:
// a label, or the field it lies on, may fill its own background with a style sheet, which its
// own palette then reports.
class InkLabel : public QLabel
{
public:
    InkLabel(const QString& text, ui::DynamicColor ink, QWidget* parent = nullptr);
    void setInk(ui::DynamicColor ink);
    // The ink at a share of its strength, over whatever lies behind.
    void setInkOpacity(double opacity);
    // A rounded rectangle of the entry behind the text, looked up like the ink.
    void setFill(ui::DynamicColor fill, double radius);
    // The colour of the links of a rich text, looked up like the ink.
    void setLinkInk(ui::DynamicColor ink);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Wrapped right to left, Qt breaks a line as if its trailing space took no room but aligns
    // it with the space, which pushes the line past the label's trailing (left) edge by up to a
    // space: the label keeps a space's width free there.
    void reserveTrailingSpace();
    void showLinksIn(const QColor& ink);

    ui::DynamicColor m_ink;
    double m_inkOpacity = 1;
    int m_reserved = 0;
    std::optional<ui::DynamicColor> m_fill;
    double m_fillRadius = 0;
    std::optional<ui::DynamicColor> m_linkInk;
};

// A label in the colour of the palette entry, at the size and weight, wrapping.
// A plain wrapping text with room between its lines, in points, which a label cannot give.
ui::KeyTextLabel* spacedText(const QString& text, double size, QFont::Weight weight,
                             ui::DynamicColor ink, double lineSpacing);
InkLabel* makeText(const QString& text, double size, QFont::Weight weight,
                   ui::DynamicColor colour, QWidget* parent = nullptr);
// The same in a colour fixed whatever the appearance (white on a coloured plate).
QLabel* makeText(const QString& text, double size, QFont::Weight weight, QColor colour,
                 QWidget* parent = nullptr);

} // namespace quillon::onboarding
