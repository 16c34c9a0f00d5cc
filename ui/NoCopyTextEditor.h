#pragma once
// The dictionary page's bulk editor: the whole vocabulary as text, one term per line, in a
// NoCopyTextView inside a text field's chrome (rounded background, border, hover highlight and a
// focus ring). A click anywhere in the chrome puts the keyboard focus into the text.

#include <QWidget>

namespace quillon {

class NoCopyTextView;

class NoCopyTextEditor : public QWidget
{
    Q_OBJECT

public:
    NoCopyTextEditor(double size, double radius, const QString& accessibilityLabel,
                     QWidget* parent = nullptr);
    ~NoCopyTextEditor() override;

    QString text() const;
    // Replaces the text from outside; what the selection still covers stays selected.
    void setText(const QString& text);
    void setFontSize(double size);
    // Whether the chrome shows its focus ring (it follows the view's focus one turn later).
    bool isFocused() const { return m_focused; }
    NoCopyTextView* textView() const { return m_view; }

signals:
    // Every edit by the user, with the whole new text.
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void requestFocus();

    NoCopyTextView* m_view;
    double m_radius;
    bool m_focused = false;
    bool m_hovered = false;
    bool m_settingText = false;
};

} // namespace quillon
