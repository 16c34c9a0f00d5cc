#pragma once
// The small kit the onboarding pages are built from: the title block, the granted line, notes,
// buttons in three looks, language chips and the framed stage the illustrations stand in. Each
// piece carries the space above it that the pages rely on, so a page stacks them without spacing
// of its own. Colours are resolved when a piece is built; the view rebuilds its pages when the
// appearance changes.

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <optional>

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
    LanguageChip(const QString& code, const QString& text, bool chosen, QWidget* parent = nullptr);
    const QString& code() const { return m_code; }
    QSize sizeHint() const override;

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
QLabel* addNote(QVBoxLayout& column, const QString& text);
// A text of the muted colour at the size, with the space above it.
QLabel* addMutedText(QVBoxLayout& column, const QString& text, double pointSize, int above);
OnboardingButton* addPrimary(QVBoxLayout& column, const QString& title);
OnboardingButton* addLink(QVBoxLayout& column, const QString& title);
// An empty space of the height.
void addGap(QVBoxLayout& column, int height);

// A label in the colour of the palette entry, at the size and weight, wrapping.
QLabel* makeText(const QString& text, double pointSize, QFont::Weight weight, QColor colour,
                 QWidget* parent = nullptr);

} // namespace quillon::onboarding
