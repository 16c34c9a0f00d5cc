#pragma once
// The bulk editor's text view: text can be typed and pasted in, but never taken out. Copy and
// cut only beep, the selection cannot be dragged or written to a clipboard (nor to the X11
// selection), and the context menu offers only the actions that bring text in or edit in place.

#include <QPlainTextEdit>

#include <functional>

namespace quillon {

class NoCopyTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NoCopyTextView(QWidget* parent = nullptr);

    // Called after the view gained (true) or lost (false) the keyboard focus.
    std::function<void(bool)> onFocusChange;

    // The context menu the view shows; none when no allowed action remains.
    QMenu* createFilteredContextMenu();

public slots:
    // These hide QPlainTextEdit's slots, so edit keys and menus that send them by name land here.
    void copy();
    void cut();

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace quillon
