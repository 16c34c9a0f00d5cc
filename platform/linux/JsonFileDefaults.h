#pragma once
// The real settings store: one JSON file per settings domain in the settings folder, written
// atomically on every change, observers told of each change.

#include "platform/Defaults.h"

#include <QHash>

namespace quillon::platform {

class JsonFileDefaults : public Defaults
{
public:
    // The application's own domain, named by its identifier.
    static QString standardDomain() { return QStringLiteral("quillon.mac"); }

    explicit JsonFileDefaults(const QString& domain);

    QString filePath() const { return m_path; }

    QVariant object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QVariantMap dictionaryRepresentation() const override;
    bool synchronize() override;

private:
    void load();
    bool save() const;

    QString m_path;
    mutable std::mutex m_lock;
    QHash<QString, QVariant> m_values;
};

} // namespace quillon::platform
