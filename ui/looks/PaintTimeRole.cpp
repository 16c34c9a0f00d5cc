#include "ui/looks/PaintTimeRole.h"

#include <QEvent>
#include <QWidget>

namespace quillon::ui {

namespace {

// Watches the widget's paints; a child of it, so it goes with the widget.
class RoleKeeper : public QObject
{
public:
    RoleKeeper(QWidget& widget, QPalette::ColorRole role, RoleColour colour)
        : QObject(&widget)
        , m_widget(widget)
        , m_role(role)
        , m_colour(std::move(colour))
    {
        // A widget in a button draws its text in the button's text role unless it has a role of
        // its own: the kept text colour must be the one it draws with.
        if (role == QPalette::WindowText)
            widget.setForegroundRole(role);
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_widget && event->type() == QEvent::Paint)
            refresh();
        return false;
    }

private:
    // Runs before the widget paints, so this paint already shows the colour. Setting the same
    // colour again would repaint it without end; only a changed one is set.
    void refresh()
    {
        const QColor wanted = m_colour(m_widget);
        if (m_widget.palette().color(m_role) == wanted)
            return;
        QPalette colours = m_widget.palette();
        colours.setColor(m_role, wanted);
        m_widget.setPalette(colours);
    }

    QWidget& m_widget;
    const QPalette::ColorRole m_role;
    const RoleColour m_colour;
};

} // namespace

void keepRole(QWidget& widget, QPalette::ColorRole role, RoleColour colour)
{
    new RoleKeeper(widget, role, std::move(colour));
}

void keepRole(QWidget& widget, QPalette::ColorRole role, DynamicColor colour)
{
    keepRole(widget, role, [colour](const QWidget& shown) { return colour.in(shown); });
}

} // namespace quillon::ui
