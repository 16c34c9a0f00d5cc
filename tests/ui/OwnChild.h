#pragma once
// A descendant found by its own type. Qt's findChild casts through the meta-object, so for a
// class without a Q_OBJECT of its own it answers with any object of its nearest Qt base.

#include <QList>
#include <QObject>

namespace quillon::testing {

// The first descendant that is a T; null when there is none.
template<typename T> T* ownChild(const QObject& root)
{
    for (QObject* child : root.findChildren<QObject*>())
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

// Every descendant that is a T, in Qt's order.
template<typename T> QList<T*> ownChildren(const QObject& root)
{
    QList<T*> found;
    for (QObject* child : root.findChildren<QObject*>())
        if (auto* own = dynamic_cast<T*>(child))
            found.append(own);
    return found;
}

} // namespace quillon::testing
