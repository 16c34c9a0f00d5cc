#include "platform/MemoryDefaults.h"

namespace quillon::platform {

QVariant MemoryDefaults::object(const QString& key) const
{
    std::lock_guard lock(m_lock);
    return m_values.value(key);
}

void MemoryDefaults::setObject(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    std::lock_guard lock(m_lock);
    m_values.insert(key, value);
}

void MemoryDefaults::remove(const QString& key)
{
    std::lock_guard lock(m_lock);
    m_values.remove(key);
}

QVariantMap MemoryDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_lock);
    QVariantMap copy;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        copy.insert(it.key(), it.value());
    return copy;
}

} // namespace quillon::platform
