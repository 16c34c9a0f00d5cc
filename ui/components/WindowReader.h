#pragma once
// Tells an owner when a widget may have moved on screen: when it enters, changes or leaves a
// window, when its geometry is set, when its window is resized and when the nearest scroll area
// around it scrolls. A window moved on the screen is no cause. The callback comes on the main
// thread after the event that caused it, once per pass of the event loop however many causes
// arrived meanwhile.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>


namespace quillon::ui {

class WindowReader : public QObject
{
public:
    WindowReader(QWidget& watched, std::function<void()> moved);
    ~WindowReader() override;

    // Replaces the callback: the next call reaches the new one.
    void setMoved(std::function<void()> moved) { m_moved = std::move(moved); }
    // The watched widget's window; none when it is in none.
    QWidget* window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void scheduleRecheck();

    QPointer<QWidget> m_watched;
    std::function<void()> m_moved;
    QPointer<QWidget> m_window;
    // Held as a QWidget: the scroll area may already be only a QWidget while it is destroyed.
    QPointer<QWidget> m_scrollArea;
    QMetaObject::Connection m_vertical;
    QMetaObject::Connection m_horizontal;
    bool m_recheckQueued = false;
};

// The pointer over a widget: the text pointer where the user types, the arrow over the small
// buttons inside such places.
enum class HoverPointer { text, arrow };
void setHoverPointer(QWidget& widget, HoverPointer pointer);

} // namespace quillon::ui
