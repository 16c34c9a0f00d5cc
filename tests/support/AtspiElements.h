#pragma once
// A program's windows read over AT-SPI as assistive technology reads them: an element's text
// attribute, and the first element with a title, breadth first.

#include "platform/Accessibility.h"

#include <QString>

#include <deque>
#include <optional>

namespace quillon::testing {

// The search gives up after this many elements: a window that large is not the one looked for.
inline constexpr int kAtspiNodeLimit = 4000;

// The attribute's text; empty when it has none or cannot be read.
inline QString textAttribute(platform::Accessibility& ax, const platform::AXElement& element,
                             const char* name)
{
    const auto value = ax.copyAttribute(element, QString::fromLatin1(name));
    const QString* text = value.ok() ? platform::valueAs<QString>(value.value) : nullptr;
    return text ? *text : QString();
}

// The first element of the process's windows titled so, breadth first.
inline std::optional<platform::AXElement> firstTitled(platform::Accessibility& ax, qint64 pid,
                                                      const QString& title)
{
    std::deque<platform::AXElement> queue{ax.application(pid)};
    for (int visited = 0; !queue.empty() && visited < kAtspiNodeLimit; ++visited) {
        const platform::AXElement next = queue.front();
        queue.pop_front();
        if (textAttribute(ax, next, "AXTitle") == title)
            return next;
        const auto children = ax.copyAttribute(next, QStringLiteral("AXChildren"));
        if (const auto* list = children.ok()
                                   ? platform::valueAs<platform::AXElementList>(children.value)
                                   : nullptr)
            queue.insert(queue.end(), list->begin(), list->end());
    }
    return std::nullopt;
}

} // namespace quillon::testing
