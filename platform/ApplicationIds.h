#pragma once
// How an application id is looked up in a list of applications, in one place for every list.
// The entries of the other platform are compared with the id exactly, as there. The Linux
// entries are compared with every name Linux gives the application (the id and
// Workspace::alsoKnownAs: both parts of WM_CLASS, the desktop-file id) without regard to case,
// as applications write WM_CLASS either way ("xterm", "XTerm").

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace quillon::platform {

// The id first, then the other names the process-wide workspace gives it.
QStringList applicationNamesOf(const QString& bundleId);

class ApplicationIdSet
{
public:
    ApplicationIdSet() = default;
    // Entries of the other platform only.
    ApplicationIdSet(std::initializer_list<QString> entries);
    ApplicationIdSet(QSet<QString> entries, const QSet<QString>& linuxEntries = {});

    bool contains(const QString& bundleId) const;
    // Every entry as listed, those of the other platform and the Linux ones.
    const QSet<QString>& entries() const { return m_entries; }
    QSet<QString>::const_iterator begin() const { return m_entries.cbegin(); }
    QSet<QString>::const_iterator end() const { return m_entries.cend(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

    // The union, each entry keeping its kind.
    ApplicationIdSet& unite(const ApplicationIdSet& other);

    bool operator==(const ApplicationIdSet&) const = default;

private:
    QSet<QString> m_entries;
    QSet<QString> m_linuxFolded; // the Linux entries, case-folded
};

} // namespace quillon::platform
