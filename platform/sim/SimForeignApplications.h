#pragma once
// Scriptable other applications: tests and diagnostics register installed copies, preference
// domains and text replacements.

#include "platform/ForeignApplications.h"

#include <mutex>

namespace quillon::platform::sim {

class SimForeignApplications : public ForeignApplications
{
public:
    void setApplicationPaths(const QString& applicationId, const QStringList& paths);
    void setPersistentDomain(const QString& domain, const QVariantMap& values);
    void setTextReplacements(const QMap<QString, QString>& replacements);

    QStringList applicationPaths(const QString& applicationId) const override;
    std::optional<QVariantMap> persistentDomain(const QString& domain) const override;
    QMap<QString, QString> textReplacements() const override;
    // Records the opening; starts nothing.
    bool open(const QString& applicationPath) override;
    QStringList opened() const;

private:
    mutable std::mutex m_lock;
    QMap<QString, QStringList> m_paths;
    QMap<QString, QVariantMap> m_domains;
    QMap<QString, QString> m_replacements;
    QStringList m_opened;
};

} // namespace quillon::platform::sim
