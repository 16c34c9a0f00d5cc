#pragma once
// A descendant found by its own type. Qt's findChild casts through the meta-object, so for a
// class without a Q_OBJECT of its own it answers with any object of its nearest Qt base.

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

} // namespace quillon::testing
