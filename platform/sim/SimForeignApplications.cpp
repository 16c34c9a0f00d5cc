#include "platform/sim/SimForeignApplications.h"

namespace quillon::platform::sim {

void SimForeignApplications::setApplicationPaths(const QString& applicationId,
                                                 const QStringList& paths)
{
    std::lock_guard lock(m_lock);
    m_paths.insert(applicationId, paths);
}

void SimForeignApplications::setPersistentDomain(const QString& domain, const QVariantMap& values)
{
    std::lock_guard lock(m_lock);
    m_domains.insert(domain, values);
}

void SimForeignApplications::setTextReplacements(const QMap<QString, QString>& replacements)
{
    std::lock_guard lock(m_lock);
    m_replacements = replacements;
}

QStringList SimForeignApplications::applicationPaths(const QString& applicationId) const
{
    std::lock_guard lock(m_lock);
    return m_paths.value(applicationId);
}

std::optional<QVariantMap> SimForeignApplications::persistentDomain(const QString& domain) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_domains.constFind(domain);
    if (found == m_domains.constEnd())
        return std::nullopt;
    return *found;
}

QMap<QString, QString> SimForeignApplications::textReplacements() const
{
    std::lock_guard lock(m_lock);
    return m_replacements;
}

bool SimForeignApplications::open(const QString& applicationPath)
{
    std::lock_guard lock(m_lock);
    m_opened.append(applicationPath);
    return true;
}

QStringList SimForeignApplications::opened() const
{
    std::lock_guard lock(m_lock);
    return m_opened;
}

} // namespace quillon::platform::sim
