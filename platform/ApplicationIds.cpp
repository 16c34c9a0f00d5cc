/*
 * Answers whether an application is listed: first by its exact id, then, if the set has Linux
 * entries, by each name the workspace gives it. Linux entries are case-folded when a set is built
 * and stay folded through unite, so a lookup folds just the names it asks about.
 */
#include "platform/ApplicationIds.h"

#include "platform/Workspace.h"

#include <algorithm>

namespace quillon::platform {

QStringList applicationNamesOf(const QString& bundleId)
{
    if (bundleId.isEmpty())
        return {};
    QStringList names{bundleId};
    for (const QString& name : workspace().alsoKnownAs(bundleId)) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

ApplicationIdSet::ApplicationIdSet(std::initializer_list<QString> entries)
    : m_entries(entries)
{
}

ApplicationIdSet::ApplicationIdSet(QSet<QString> entries, const QSet<QString>& linuxEntries)
    : m_entries(std::move(entries))
{
    for (const QString& entry : linuxEntries) {
        // Stored as listed for enumeration and exact matches, and folded so that an entry "XTerm"
        // is also found as "xterm".
        m_entries.insert(entry);
        m_linuxFolded.insert(entry.toCaseFolded());
    }
}

bool ApplicationIdSet::contains(const QString& bundleId) const
{
    if (bundleId.isEmpty())
        return false;
    if (m_entries.contains(bundleId))
        return true;
    // Sets without Linux entries stop here and never ask the workspace.
    if (m_linuxFolded.isEmpty())
        return false;
    const QStringList names = applicationNamesOf(bundleId);
    return std::any_of(names.cbegin(), names.cend(), [this](const QString& name) {
        return m_linuxFolded.contains(name.toCaseFolded());
    });
}

ApplicationIdSet& ApplicationIdSet::unite(const ApplicationIdSet& other)
{
    m_entries.unite(other.m_entries);
    m_linuxFolded.unite(other.m_linuxFolded);
    return *this;
}

} // namespace quillon::platform
