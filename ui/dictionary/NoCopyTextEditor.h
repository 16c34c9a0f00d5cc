#pragma once
// The dictionary page's bulk editor: the whole vocabulary as text, one term per line, in a
// NoCopyTextView inside the text fields' chrome, padded by 10. A click anywhere in the chrome puts
// the keyboard focus into the text.

#include "ui/components/TextFields.h"

namespace quillon {

class NoCopyTextView;

class NoCopyTextEditor : public ui::FieldChrome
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
    bool isFocused() const { return focused(); }
    NoCopyTextView* textView() const { return m_view; }

signals:
    // Every edit by the user, with the whole new text.
    void textEdited(const QString& text);

private:
    NoCopyTextView* m_view;
    bool m_settingText = false;
};

} // namespace quillon
