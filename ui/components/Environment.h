#pragma once
// Values a part of the widget tree hands down to everything inside it, like the page inset of the
// settings container or a forced field look: set on a widget, read by its descendants, and the
// nearest widget that sets one wins. Readers take the value when they are shown and when their
// place in the tree changes.

#include <QVariant>
#include <QWidget>

namespace quillon::ui {

inline void setEnvironmentValue(QWidget& subtree, const char* key, const QVariant& value)
{
    subtree.setProperty(key, value);
}

// The value of the nearest widget, from `widget` up, that sets one; invalid when none does.
inline QVariant environmentValue(const QWidget& widget, const char* key)
{
    for (const QWidget* at = &widget; at; at = at->parentWidget())
        if (QVariant value = at->property(key); value.isValid())
            return value;
    return {};
}

} // namespace quillon::ui
