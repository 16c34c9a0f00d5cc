#include "diagnostics/support/ScrollAreas.h"

#include <QScrollArea>

#include <vector>

namespace quillon::diagnostics {

namespace {

// The scroll areas of a view: the view itself when it is one, else those of its children in
// order, never looking inside a scroll area.
void collectScrollAreas(QWidget& view, std::vector<QScrollArea*>& found)
{
    if (auto* area = qobject_cast<QScrollArea*>(&view)) {
        found.push_back(area);
        return;
    }
    for (QObject* child : view.children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            collectScrollAreas(*widget, found);
}

} // namespace

QScrollArea* tallestScrollArea(QWidget& view)
{
    std::vector<QScrollArea*> areas;
    collectScrollAreas(view, areas);
    QScrollArea* tallest = nullptr;
    for (QScrollArea* area : areas)
        if (area->widget() && (!tallest || area->widget()->height() > tallest->widget()->height()))
            tallest = area;
    return tallest;
}

bool scrollTallestToEnd(QWidget& view)
{
    QScrollArea* tallest = tallestScrollArea(view);
    if (!tallest)
        return false;
    tallest->ensureVisible(0, tallest->widget()->height() - 1, 0, 0);
    return true;
}

} // namespace quillon::diagnostics
