#pragma once
// The text-entry kit of the program's windows: every box the user types in is a soft rounded box
// whose fill and border follow hover and focus, with a faint ring outside it while focused and a
// placeholder of its own, and a click anywhere in the box focuses its text. Focus wins over
// hover; a disabled box never shows the hover look. A preview set on a part of the widget tree
// forces the look of every box inside it, without touching the real keyboard focus.

#include "ui/looks/Icons.h"

#include "ui/components/Hovered.h"
#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QHBoxLayout;

namespace quillon::ui {

class Fade;
class PaletteText;

struct FieldPreview
{
    bool hover = false;
    bool focused = false;
    bool operator==(const FieldPreview&) const = default;
};

// Like an environment value: the preview holds for the widget and everything inside it; the
// nearest one set on the widget or an ancestor wins. None removes it.
void setFieldPreview(QWidget& subtree, std::optional<FieldPreview> preview);
std::optional<FieldPreview> fieldPreview(const QWidget& widget);

// The box around a text-entry widget. Its content sits inside the box; around the box a band of
// kOutset carries the focus ring and the shadow. A press that no child takes (the padding, the
// space around a text line, an icon) runs the focus action and nothing else.
class FieldChrome : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kRingWidth = 3.5;
    static constexpr double kRingOpacity = 0.08;
    static constexpr double kBorderWidth = 1;
    static constexpr double kShadowOpacity = 0.06;
    static constexpr double kShadowBlur = 5;
    static constexpr double kShadowDrop = 1.5;
    // The band outside the box: the ring's width, rounded up to whole points.
    static constexpr int kOutset = 4;

    FieldChrome(double radius, std::function<void()> focus, QWidget* parent = nullptr);
    ~FieldChrome() override;

    // The content fills the box; `padding` keeps it off the box's edges.
    void setContent(QWidget* content, QMargins padding = {});
    // The caller's real keyboard focus of the wrapped widget.
    void setFocused(bool focused);
    bool focused() const { return m_focused; }
    void setFocusAction(std::function<void()> focus) { m_focus = std::move(focus); }

    // What the box shows: the preview's state where one is set, else the real one.
    bool shownFocus() const;
    bool shownHover() const;
    // The look the shown state leads to, in this widget's appearance.
    struct Look
    {
        QColor fill;
        QColor border;
        double ringOpacity = 0;
        double shadowOpacity = 0;
    };
    Look look() const;
    QRectF box() const;
    double radius() const { return m_radius; }

    // The preview above changed: the shown state is read again.
    void refreshShownState();

signals:
    void shownFocusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    double m_radius;
    std::function<void()> m_focus;
    bool m_focused = false;
    bool m_hovered = false;
    bool m_lastShownFocus = false;
    Fade* m_focusFade;
    Fade* m_hoverFade;
};

struct FieldOptions
{
    // Shown while the field is empty; also its accessible name.
    QString placeholder;
    double size = 13;
    double height = 32;
    double radius = 9;
};

// A single-line field with a leading and a trailing accessory. Return submits.
class InkTextField : public FieldChrome
{
    Q_OBJECT

public:
    static constexpr double kSpacing = 8;
    static constexpr double kSidePadding = 12;
    // Where the line edit draws its first character, past its text margin.
    static constexpr int kPlaceholderLead = 2;
    // A focused field's placeholder fades only as far as it stays readable as body text (4.5:1)
    // on the focused fill in both appearances: the ring and the fill already show the focus.
    static constexpr double kFocusedPlaceholderOpacity = 0.95;

    explicit InkTextField(FieldOptions options, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* line() const { return m_line; }
    PaletteText* placeholder() const { return m_placeholder; }
    // Accessories follow the shown focus through shownFocusChanged; the field owns them.
    void setLeading(QWidget* accessory);
    void setTrailing(QWidget* accessory);

signals:
    void submitted();
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshPlaceholder();

    QLineEdit* m_line;
    PaletteText* m_placeholder;
    QHBoxLayout* m_row;
};

// A multi-line editor with a placeholder that may span several lines. Return adds a line break.
class InkTextEditor : public FieldChrome
{
    Q_OBJECT

public:
    static constexpr int kPadding = 10;
    // Where the first line of text starts, horizontally.
    static constexpr int kPlaceholderInset = 15;

    InkTextEditor(const QString& placeholder, double size, double radius,
                  QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return m_editor; }
    PaletteText* placeholder() const { return m_placeholder; }

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followDirection();
    void refreshPlaceholder();

    QPlainTextEdit* m_editor;
    PaletteText* m_placeholder;
};

// A passive icon inside a field: ink while active, tertiary otherwise, fading between the two
// at the pace of the box's focus look. Clicks go to the field.
class FieldIcon : public QWidget
{
public:
    FieldIcon(Icon icon, double size, QWidget* parent = nullptr);
    void setActive(bool active);
    bool active() const { return m_active->on(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    Fade* m_active;
};

// The small round icon button inside a field (a clear button, say). It shows the arrow pointer
// and never takes the field's focus.
class FieldInlineButton : public Hovered<QAbstractButton>
{
public:
    static constexpr int kSide = 20;
    static constexpr int kCircle = 15;
    static constexpr double kGlyphSize = 8;
    static constexpr double kGlyphWeight = 1.4;

    FieldInlineButton(Icon icon, const QString& help, QWidget* parent = nullptr);
    QColor circleColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
};

} // namespace quillon::ui
