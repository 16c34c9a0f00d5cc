#include "ui/components/KeptFocus.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <typeinfo>

namespace quillon::ui {

namespace {

QByteArray typeOf(const QWidget& widget)
{
    return QByteArray(typeid(widget).name());
}

// A retired widget is hidden by hand and waits for its deletion; one not shown yet is not.
bool retired(const QWidget& widget)
{
    return widget.isHidden() && widget.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// The parent's children of the type that are not retired, in the order they were made.
std::vector<QWidget*> livingOfType(const QWidget& parent, const QByteArray& type)
{
    std::vector<QWidget*> found;
    for (QObject* child : parent.children())
        if (child->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(child);
            if (!widget->isWindow() && !retired(*widget) && typeOf(*widget) == type)
                found.push_back(widget);
        }
    return found;
}

} // namespace

KeptFocus::KeptFocus(QWidget& view)
    : m_view(&view)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !view.isAncestorOf(focus))
        return;
    for (QWidget* step = focus; step != &view; step = step->parentWidget()) {
        const QByteArray type = typeOf(*step);
        const std::vector<QWidget*> siblings = livingOfType(*step->parentWidget(), type);
        const auto at = std::find(siblings.begin(), siblings.end(), step);
        if (at == siblings.end()) {
            m_place.clear();
            return;
        }
        m_place.insert(m_place.begin(), Step{type, int(at - siblings.begin())});
    }
}

QWidget* KeptFocus::childAt(const QWidget& parent, const Step& step)
{
    const std::vector<QWidget*> siblings = livingOfType(parent, step.type);
    return step.index < int(siblings.size()) ? siblings[std::size_t(step.index)] : nullptr;
}

QWidget* KeptFocus::restoredIn(const QWidget& view, const std::vector<Step>& place)
{
    const QWidget* parent = &view;
    QWidget* found = nullptr;
    for (const Step& step : place) {
        found = childAt(*parent, step);
        if (!found)
            return nullptr;
        parent = found;
    }
    return found;
}

void KeptFocus::restoreLater() const
{
    if (m_place.empty() || !m_view)
        return;
    // The rebuilt controls show on a later turn of the event loop, once their layout has them.
    QTimer::singleShot(0, m_view.data(), [view = m_view, place = m_place] {
        QWidget* focus = QApplication::focusWidget();
        if (!view || (focus && focus != view->window()))
            return;
        QWidget* control = restoredIn(*view, place);
        if (control && control->isVisible() && control->isEnabled() &&
            control->focusPolicy() != Qt::NoFocus)
            control->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace quillon::ui
