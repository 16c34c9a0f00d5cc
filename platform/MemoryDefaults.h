#pragma once
// Settings kept in memory for the life of the object: values stored unchanged, nothing
// registered elsewhere is visible, nothing reaches disk, and writes notify nobody. Diagnostic
// runs put one in place of the user's settings.

#include "platform/Defaults.h"

#include <QHash>

namespace quillon::platform {

class MemoryDefaults : public Defaults
{
public:
    QVariant object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QVariantMap dictionaryRepresentation() const override;
    bool synchronize() override { return true; }

private:
    mutable std::mutex m_lock;
    QHash<QString, QVariant> m_values;
};

} // namespace quillon::platform
