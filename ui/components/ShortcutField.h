#pragma once
// The key field with which the user records a new talk key, toggle or paste-last shortcut: a key
// button that shows the current shortcut and, once clicked, captures the next one (a blinking
// brand dot and the modifiers held so far), and before it a reset button while the shortcut is
// not the default and no capture runs in the field. The page that shows the field shows the
// capture's error beside it. A field that disappears while it captures ends the capture.

#include "input/ShortcutCapture.h"

#include <QAbstractButton>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace quillon::ui {

class Fade;

struct ShortcutFieldMetrics
{
    double padding;
    int minimumWidth;
    int minimumHeight;
    double radius;
    double activeFontSize;
    double shortcutFontSize;
    int resetSide;
    double resetIconSize;
};

// The button that shows the shortcut or the capture in progress.
class ShortcutKeyButton : public QAbstractButton
{
public:
    static constexpr int kSpacing = 8;
    static constexpr double kDot = 7;
    static constexpr double kDotDimmed = 0.3;
    static constexpr double kActiveFillOpacity = 0.08;
    static constexpr double kHoverFillOpacity = 0.6;
    static constexpr double kActiveBorder = 1.5;
    static constexpr double kBorder = 1;
    static constexpr double kBarHeight = 2;
    static constexpr double kBarInset = 3;

    ShortcutKeyButton(const ShortcutFieldMetrics& metrics, QWidget* parent);

    // Active: the dot and `live`, or the press placeholder when nothing is held yet.
    void showCapture(const QString& live);
    void showShortcut(const QString& displayText);
    bool active() const { return m_active; }
    const QString& shownText() const { return m_text; }
    // The blinking dot's opacity now: 1 at rest and where motion is reduced.
    double dotOpacity() const { return m_dotOpacity; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont textFont() const;
    void setActive(bool active);

    const ShortcutFieldMetrics& m_metrics;
    bool m_active = false;
    QString m_text;
    Fade* m_hover;
    Fade* m_activeLook;
    QVariantAnimation* m_blink;
    double m_dotOpacity = 1;
};

class ShortcutField : public QWidget
{
public:
    enum class Size { regular, large };
    static constexpr int kSpacing = 6;
    static constexpr double kDisabledOpacity = 0.45;

    explicit ShortcutField(input::ShortcutKind kind, Size size = Size::regular,
                           input::ShortcutCapture& capture = input::shortcutCapture(),
                           QWidget* parent = nullptr);
    ~ShortcutField() override;

    input::ShortcutKind kind() const { return m_kind; }
    // The capture runs for this field's kind.
    bool isActive() const;
    ShortcutKeyButton* keyButton() const { return m_key; }
    QAbstractButton* resetButton() const { return m_reset; }

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    input::ShortcutKind m_kind;
    input::ShortcutCapture& m_capture;
    ShortcutKeyButton* m_key;
    QAbstractButton* m_reset;
    QGraphicsOpacityEffect* m_disabledLook;
    NotificationObservation m_captureChanges;
    NotificationObservation m_shortcutChanges;
};

} // namespace quillon::ui
