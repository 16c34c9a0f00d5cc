#pragma once
// A widget that knows whether the pointer is over it and draws itself again when that changes,
// for the hover fills of painted rows and buttons.

#include <QEnterEvent>
#include <QEvent>

namespace quillon::ui {

template <class Widget>
class Hovered : public Widget
{
public:
    using Widget::Widget;

protected:
    bool hovered() const { return m_hovered; }

    void enterEvent(QEnterEvent* event) override
    {
        m_hovered = true;
        this->update();
        Widget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        m_hovered = false;
        this->update();
        Widget::leaveEvent(event);
    }

private:
    bool m_hovered = false;
};

} // namespace quillon::ui
