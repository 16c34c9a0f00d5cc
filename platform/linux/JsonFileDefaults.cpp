#include "platform/linux/JsonFileDefaults.h"

#include "core/Files.h"
#include "core/Json.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::platform {

namespace {

// JSON cannot tell bytes or addresses from text, so those two travel as tagged objects.
const QString kDataTag = QStringLiteral("$data");
const QString kUrlTag = QStringLiteral("$url");

JsonValue toJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return JsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return JsonValue(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return JsonValue(value.toDouble());
    case QMetaType::QByteArray:
        return JsonObject{{kDataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QUrl:
        return JsonObject{{kUrlTag, value.toUrl().toString()}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        JsonArray array;
        for (const QVariant& item : value.toList())
            array.push_back(toJson(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        JsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    default:
        return JsonValue(value.toString());
    }
}

QVariant fromJson(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::Null:
        return {};
    case JsonValue::Type::Bool:
        return value.toBool();
    case JsonValue::Type::Integer:
        return QVariant(static_cast<qint64>(value.toInteger()));
    case JsonValue::Type::Double:
        return value.toDouble();
    case JsonValue::Type::String:
        return value.toString();
    case JsonValue::Type::Array: {
        QVariantList list;
        for (const JsonValue& item : value.toArray())
            list.append(fromJson(item));
        return list;
    }
    case JsonValue::Type::Object: {
        const JsonObject& object = value.toObject();
        if (object.size() == 1 && object.value(kDataTag).isString())
            return QByteArray::fromBase64(object.value(kDataTag).toString().toLatin1());
        if (object.size() == 1 && object.value(kUrlTag).isString())
            return QUrl(object.value(kUrlTag).toString());
        QVariantMap map;
        for (const auto& member : object.members())
            map.insert(member.key, fromJson(member.value));
        return map;
    }
    }
    return {};
}

} // namespace

JsonFileDefaults::JsonFileDefaults(const QString& domain)
    : m_path(paths::settingsFolder() + u'/' + domain + QStringLiteral(".json"))
{
    load();
}

void JsonFileDefaults::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto parsed = parseJson(file.readAll());
    if (!parsed || !parsed.value->isObject())
        return; // an unreadable file counts as empty; it is replaced on the next change
    for (const auto& member : parsed.value->toObject().members())
        m_values.insert(member.key, fromJson(member.value));
}

bool JsonFileDefaults::save() const
{
    JsonObject object;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        object.insert(it.key(), toJson(it.value()));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return bool(
        writeAtomically(m_path, writeJson(object, {.sortedKeys = true, .pretty = true}), 0600));
}

QVariant JsonFileDefaults::object(const QString& key) const
{
    std::lock_guard lock(m_lock);
    return m_values.value(key);
}

void JsonFileDefaults::setObject(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_values.insert(key, value);
        save();
    }
    notifyChanged(key);
}

void JsonFileDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_values.remove(key))
            return;
        save();
    }
    notifyChanged(key);
}

QVariantMap JsonFileDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_lock);
    QVariantMap copy;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        copy.insert(it.key(), it.value());
    return copy;
}

bool JsonFileDefaults::synchronize()
{
    std::lock_guard lock(m_lock);
    return save();
}

} // namespace quillon::platform
