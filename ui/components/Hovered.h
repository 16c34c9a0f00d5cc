#pragma once
// A widget that knows whether the pointer is over it and draws itself again when that changes,
// for the hover fills of painted rows and buttons: the state changes at once, its look fades.

#include "ui/looks/Motion.h"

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
    // How far the hover look is drawn now: 0 away, 1 over it.
    double hoverAmount() const { return m_look ? m_look->value() : 0; }

    void enterEvent(QEnterEvent* event) override
    {
        setHovered(true);
        Widget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        setHovered(false);
        Widget::leaveEvent(event);
    }

private:
    void setHovered(bool hovered)
    {
        m_hovered = hovered;
        if (!m_look)
            m_look = new Fade(*this, motion::kHover);
        m_look->set(hovered);
        this->update();
    }

    bool m_hovered = false;
    Fade* m_look = nullptr; // owned by the widget, made at the first hover
};

} // namespace quillon::ui
