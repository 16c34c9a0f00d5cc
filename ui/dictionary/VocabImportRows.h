#pragma once
// The small views the import sheet is built from: the full-width choice row with its leading
// view, title, detail and arrow; one candidate line of the preview with its check box; the check
// box; and the vertical scroller of the sheet's lists, which lays its content out whole while the
// sheet is drawn into an image.

#include "ui/components/Hovered.h"
#include <QAbstractButton>
#include <QString>

#include <optional>

class QLabel;

namespace quillon::ui {

class Fade;
class PaletteText;

// Set once by the sheet's image preview, before any sheet is built, and never cleared.
void setVocabImportRendering();
bool vocabImportRendering();

class CheckSquare : public QWidget
{
public:
    static constexpr int kSide = 17;
    static constexpr double kRadius = 5;
    static constexpr double kBorderWidth = 1.2;
    static constexpr double kCheckSize = 11;
    static constexpr double kCheckWeight = 1.8;

    explicit CheckSquare(bool on, QWidget* parent = nullptr);
    void setOn(bool on);
    bool on() const;
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fade* m_on;
};

enum class RowEnd { separator, last };

// A row's detail, a candidate's term and a page's title wrap to a second line at most and are
// cut after it.
inline constexpr int kMostLines = 2;

class ChoiceRow : public QAbstractButton
{
public:
    static constexpr int kSpacing = 12;
    static constexpr int kHorizontalPadding = 14;
    static constexpr int kVerticalPadding = 11;
    static constexpr int kSeparatorIndent = 56;
    static constexpr double kTitleSize = 14;
    static constexpr double kDetailSize = 12;
    static constexpr double kArrowSize = 11;
    static constexpr double kArrowWeight = 1.5;

    // The row owns `leading`; its accessible name is the title.
    ChoiceRow(const QString& title, const QString& detail, bool dim, RowEnd end, QWidget* leading,
              QWidget* parent = nullptr);
    QString detail() const;
    bool dimmed() const { return m_dim; }
    bool hasSeparator() const { return m_end == RowEnd::separator; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PaletteText* m_detail;
    bool m_dim;
    RowEnd m_end;
    Fade* m_hover;
};

class CandidateRow : public Hovered<QAbstractButton>
{
public:
    static constexpr int kSpacing = 12;
    static constexpr int kHorizontalPadding = 14;
    static constexpr int kPaddingWithOriginal = 8;
    static constexpr int kPaddingAlone = 11;
    static constexpr int kMinimumHeight = 42;
    static constexpr int kSeparatorIndent = 42;
    static constexpr double kTermSize = 13.5;
    static constexpr double kOriginalSize = 11.5;

    CandidateRow(const QString& term, const std::optional<QString>& original, bool on, RowEnd end,
                 QWidget* parent = nullptr);
    void setOn(bool on);
    bool on() const;
    // The "replaces" line as shown, cut in its middle to the width it has.
    QString shownOriginal() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CheckSquare* m_check;
    QLabel* m_original = nullptr;
    RowEnd m_end;
};

// A vertical scroll area around `content`, or, while the sheet is drawn into an image, a plain
// box that shows the content from its top and cuts what does not fit.
QWidget* makeScroller(QWidget* content, QWidget* parent = nullptr);

} // namespace quillon::ui
