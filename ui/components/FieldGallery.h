#pragma once
// A diagnostic page with every text-entry look side by side: a row each at rest, hovered and
// focused (forced, whatever the pointer and the keyboard do), an editor always focused, and the
// three shortcut fields, each with the capture's message beside it. The fields of the rows share
// two texts, "empty" and "filled", so typing in one shows in all.

#include "input/ShortcutCapture.h"

#include <QWidget>

namespace quillon::ui {

class FieldGallery : public QWidget
{
public:
    static constexpr int kSpacing = 22;
    static constexpr int kRowSpacing = 10;
    static constexpr int kFieldSpacing = 16;
    static constexpr int kPadding = 32;
    static constexpr int kSearchWidth = 240;
    static constexpr int kEditorHeight = 90;

    explicit FieldGallery(input::ShortcutCapture& capture = input::shortcutCapture(),
                          QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeForeground();
};

} // namespace quillon::ui
