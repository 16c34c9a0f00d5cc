/*
 * Implements the typed layer over a store's object and setObject: readers check the stored type
 * and refuse to convert between kinds, setters reduce values to variants. It also keeps the
 * observer list that stores notify through, and creates the user's store on first use.
 */
#include "platform/Defaults.h"

#include "platform/linux/JsonFileDefaults.h"

#include <cmath>

namespace quillon::platform {

namespace {

std::mutex g_userStoreLock;
std::shared_ptr<Defaults> g_userStore; // guarded by g_userStoreLock; made on first use

} // namespace

bool Defaults::isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

void Defaults::setUrl(const QString& key, const std::optional<QUrl>& value)
{
    // No URL becomes an invalid variant, which setObject takes as removal of the key.
    setObject(key, value ? QVariant(*value) : QVariant());
}

void Defaults::setStringArray(const QString& key, const QStringList& value)
{
    // Stored as a variant list, the form array() returns. An empty list is still a valid value, so
    // it does not remove the key.
    QVariantList list;
    for (const QString& item : value)
        list.append(item);
    setObject(key, list);
}

std::optional<QString> Defaults::string(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<QVariantList> Defaults::array(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    // A store may hand back a string list as such; it is converted so that callers see one list
    // type.
    if (value.typeId() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString& item : value.toStringList())
            list.append(item);
        return list;
    }
    return std::nullopt;
}

std::optional<QStringList> Defaults::stringArray(const QString& key) const
{
    const auto list = array(key);
    if (!list)
        return std::nullopt;
    QStringList strings;
    for (const QVariant& item : *list) {
        // One element of another type rejects the whole list rather than being dropped. An empty
        // list passes and gives an empty result, distinct from none.
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(item.toString());
    }
    return strings;
}

std::optional<QVariantMap> Defaults::dictionary(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return std::nullopt;
}

std::optional<QByteArray> Defaults::data(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return std::nullopt;
}

std::optional<QUrl> Defaults::url(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QUrl)
        return value.toUrl();
    return std::nullopt;
}

bool Defaults::boolValue(const QString& key) const
{
    const QVariant value = object(key);
    // Any nonzero number is true, so 0.5 reads as true, while the string "1" reads as false.
    return isNumber(value) && value.toDouble() != 0;
}

qint64 Defaults::integer(const QString& key) const
{
    const QVariant value = object(key);
    if (!isNumber(value))
        return 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // Casting a double outside the qint64 range is undefined, so the limit sits just below
        // 2^63, about 9.22e18. The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2,
        // while 1e19, NaN and infinity give 0.
        return std::isfinite(number) && std::abs(number) < 9.2e18 ? static_cast<qint64>(number) : 0;
    }
    return value.toLongLong();
}

double Defaults::doubleValue(const QString& key) const
{
    const QVariant value = object(key);
    return isNumber(value) ? value.toDouble() : 0.0;
}

float Defaults::floatValue(const QString& key) const
{
    return static_cast<float>(doubleValue(key));
}

int Defaults::addObserver(ChangeObserver observer)
{
    std::lock_guard lock(m_observerLock);
    const int token = m_nextObserver++;
    m_observers.emplace_back(token, std::move(observer));
    return token;
}

void Defaults::removeObserver(int token)
{
    std::lock_guard lock(m_observerLock);
    // An unknown or already removed token matches nothing and is harmless.
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

void Defaults::notifyChanged(const QString& key)
{
    // Observers are copied under the lock and called after it is released, so one may add or
    // remove observers without deadlocking on the non-recursive mutex. An observer removed during
    // a notification can therefore still receive that call.
    std::vector<ChangeObserver> observers;
    {
        std::lock_guard lock(m_observerLock);
        for (const auto& entry : m_observers)
            observers.push_back(entry.second);
    }
    for (const auto& observer : observers)
        observer(key);
}

std::shared_ptr<Defaults> settings()
{
    if (std::shared_ptr<Defaults> replacement = ScopedSettings::active())
        return replacement;
    // Guards creation, so threads that ask at the same time share one store. The returned shared
    // pointer keeps the store alive while a caller holds it.
    std::lock_guard lock(g_userStoreLock);
    if (!g_userStore)
        g_userStore = std::make_shared<JsonFileDefaults>(JsonFileDefaults::standardDomain());
    return g_userStore;
}

} // namespace quillon::platform
