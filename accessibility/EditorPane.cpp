#include "accessibility/EditorPane.h"

#include "accessibility/AX.h"
#include "accessibility/FocusProbe.h"

#include <algorithm>

namespace quillon::AX {

namespace {

// The focused element and up to 24 ancestors.
constexpr int kMostElements = 25;
const QStringList kChatBoxClasses = {"interactive-input", "chat-input", "chat-editor",
                                     "aislash",           "composer",   "cascade"};

QStringList lowerCasedClassesOf(const AXElement& element)
{
    const std::optional<AXValue> value = attribute(element, classListAttribute());
    if (!value)
        return {};
    QStringList classes;
    if (const auto* list = platform::valueAs<QStringList>(*value))
        classes = *list;
    else if (const auto* text = platform::valueAs<QString>(*value))
        classes = text->split(u' ', Qt::SkipEmptyParts);
    for (QString& name : classes)
        name = name.toLower();
    return classes;
}

std::optional<EditorPane> paneOfClasses(const QStringList& classes)
{
    const auto any = [&](auto test) { return std::any_of(classes.cbegin(), classes.cend(), test); };
    if (any([](const QString& name) { return name.startsWith(u"xterm"); }))
        return EditorPane::terminal;
    for (const QString& name : classes)
        for (const QString& marker : kChatBoxClasses)
            if (name.contains(marker))
                return EditorPane::chatBox;
    if (any([](const QString& name) {
            return name.startsWith(u"editor-group") || name == u"editor-instance";
        }))
        return EditorPane::editor;
    return std::nullopt;
}

} // namespace

EditorPane focusedEditorPane()
{
    std::optional<AXElement> element = focusedElement();
    if (!element)
        return EditorPane::unreadable;
    bool seenClasses = false;
    for (int examined = 1; element; ++examined) {
        const QStringList classes = lowerCasedClassesOf(*element);
        seenClasses = seenClasses || !classes.isEmpty();
        if (const std::optional<EditorPane> pane = paneOfClasses(classes))
            return *pane;
        if (examined == kMostElements)
            break;
        element = elementAttribute(*element, QStringLiteral("AXParent"));
    }
    return seenClasses ? EditorPane::editor : EditorPane::unreadable;
}

} // namespace quillon::AX
