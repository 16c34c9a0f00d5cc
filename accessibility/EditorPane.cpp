#include "accessibility/EditorPane.h"

#include "accessibility/AX.h"
#include "accessibility/FocusProbe.h"

#include <algorithm>

namespace quillon::AX {

namespace {

constexpr int kMostAncestors = 25;
const QStringList kChatBoxClasses = {"interactive-input", "chat-input", "chat-editor",
                                     "aislash",           "composer",   "cascade"};

QStringList classesOf(const AXElement& element)
{
    const std::optional<AXValue> value = attribute(element, classListAttribute());
    if (!value)
        return {};
    if (const auto* list = platform::valueAs<QStringList>(*value))
        return *list;
    if (const auto* text = platform::valueAs<QString>(*value))
        return text->split(u' ', Qt::SkipEmptyParts);
    return {};
}

} // namespace

EditorPane focusedEditorPane()
{
    std::optional<AXElement> element = focusedElement();
    if (!element)
        return EditorPane::unreadable;
    bool classed = false;
    for (int level = 0; element && level <= kMostAncestors; ++level) {
        for (const QString& name : classesOf(*element)) {
            classed = true;
            if (std::any_of(kChatBoxClasses.cbegin(), kChatBoxClasses.cend(),
                            [&](const QString& chat) { return name.contains(chat); }))
                return EditorPane::chatBox;
            if (name.startsWith(u"xterm"))
                return EditorPane::terminal;
        }
        element = elementAttribute(*element, QStringLiteral("AXParent"));
    }
    return classed ? EditorPane::editor : EditorPane::unreadable;
}

} // namespace quillon::AX
