#pragma once
// The standard edit shortcuts, for windows whose menus do not carry them: Ctrl+X, C, V, A, Z and
// Ctrl+Shift+Z send cut, copy, paste, select all, undo and redo to the focused widget (or the
// nearest of its parents that has that action). Ctrl is the Linux form of Command.

#include <QKeyEvent>
#include <QWidget>

namespace quillon {

// True when the key is one of the edit shortcuts and a widget received its action. Any other
// modifier held as well (Alt, Meta, the keypad, Caps Lock) leaves the key unhandled.
bool performEditKey(const QKeyEvent& event);

// A window that applies performEditKey to every key pressed inside it before anything else.
class EditingWindow : public QWidget
{
public:
    explicit EditingWindow(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quillon
