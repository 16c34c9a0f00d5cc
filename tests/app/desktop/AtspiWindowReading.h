#pragma once
// Reading the real program's windows over AT-SPI, as assistive technology reads them: the named
// elements breadth first, whether one shows a title, and where an element sits on the screen to
// click it.

#include "platform/Accessibility.h"
#include "tests/app/desktop/QuillonOnTheDesktop.h"

#include <QPoint>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace quillon::testing::desktop {

constexpr int kNodeLimit = 4000;

struct Node
{
    platform::AXElement element;
    QString title;
};

inline QString text(platform::Accessibility& ax, const platform::AXElement& element,
                    const char* name)
{
    const auto value = ax.copyAttribute(element, QString::fromLatin1(name));
    const QString* found = value.ok() ? platform::valueAs<QString>(value.value) : nullptr;
    return found ? *found : QString();
}

// Every named element of the program's windows, breadth first.
inline std::vector<Node> namedElements(platform::Accessibility& ax, qint64 pid)
{
    std::vector<Node> named;
    std::deque<platform::AXElement> queue{ax.application(pid)};
    int visited = 0;
    while (!queue.empty() && visited++ < kNodeLimit) {
        const platform::AXElement element = queue.front();
        queue.pop_front();
        if (const QString title = text(ax, element, "AXTitle"); !title.isEmpty())
            named.push_back({element, title});
        const auto children = ax.copyAttribute(element, QStringLiteral("AXChildren"));
        if (const auto* list = children.ok()
                                   ? platform::valueAs<platform::AXElementList>(children.value)
                                   : nullptr)
            queue.insert(queue.end(), list->begin(), list->end());
    }
    return named;
}

inline bool showsTitled(platform::Accessibility& ax, qint64 pid, const QString& wanted)
{
    for (const Node& node : namedElements(ax, pid))
        if (node.title.contains(wanted))
            return true;
    return false;
}

// The centre of the first element with this title (and role, when given), in screen points.
inline std::optional<QPoint> centreOfElement(platform::Accessibility& ax, qint64 pid,
                                             const QString& title, const QString& role = {})
{
    for (const Node& node : namedElements(ax, pid)) {
        if (node.title != title || (!role.isEmpty() && text(ax, node.element, "AXRole") != role))
            continue;
        const auto at = ax.copyAttribute(node.element, "AXPosition");
        const auto size = ax.copyAttribute(node.element, "AXSize");
        const QPointF* position = at.ok() ? platform::valueAs<QPointF>(at.value) : nullptr;
        const QSizeF* extent = size.ok() ? platform::valueAs<QSizeF>(size.value) : nullptr;
        if (position && extent && extent->width() > 0)
            return QPoint(int(position->x() + extent->width() / 2),
                          int(position->y() + extent->height() / 2));
    }
    return std::nullopt;
}

inline void clickAt(const QPoint& point)
{
    tool("xdotool",
         {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

} // namespace quillon::testing::desktop
