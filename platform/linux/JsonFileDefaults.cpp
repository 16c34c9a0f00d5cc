/*
 * Holds the settings in memory, each as a decoded value beside its JSON text, and writes the whole
 * set on each change. The constructor loads once and settles the file state, which save() follows
 * to choose the path and whether the old bytes are copied first. The private methods take no lock:
 * setObject, remove and synchronize hold m_lock around save(), and only the constructor runs
 * without it. Observers are told after the lock is released.
 */
#include "platform/linux/JsonFileDefaults.h"

#include "core/Files.h"
#include "core/Json.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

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
        // Through 64 bits, so that an unsigned 4294967295 does not turn negative.
        return JsonValue(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return JsonValue(value.toDouble());
    case QMetaType::QByteArray:
        // Base64 is plain ASCII, so Latin-1 loses nothing: the bytes of "hi" become {"$data":
        // "aGk="}.
        return JsonObject{{kDataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QUrl:
        return JsonObject{{kUrlTag, value.toUrl().toString()}};
    case QMetaType::QStringList:
    // After a reload both kinds come back as a QVariantList, a string list as a list of strings.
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
    // Other types are stored as their text, and after a reload they are strings.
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
        // Only a lone tag with a string value is decoded; an object with a second member beside
        // "$data" stays a map.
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

void warn(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

const JsonWriteOptions kFileFormat{.sortedKeys = true, .pretty = true};

// The value's JSON as the file shows it one level down.
QByteArray valueText(const QVariant& value)
{
    // JSON strings hold their line breaks escaped, so this moves only the layout: each line after
    // the first goes two blanks to the right, under its key.
    return writeJson(toJson(value), kFileFormat).replace('\n', "\n  ");
}

// The pretty, sorted object of the stored texts: untouched values keep their own spelling.
template<typename Values> QByteArray objectText(const Values& values)
{
    QStringList keys = values.keys();
    if (keys.isEmpty())
        return writeJson(JsonObject(), kFileFormat);
    // A hash has no fixed order; sorting gives the same settings the same file.
    std::sort(keys.begin(), keys.end());
    QByteArray text = "{";
    for (qsizetype i = 0; i < keys.size(); ++i) {
        text += i == 0 ? "\n  " : ",\n  ";
        // The stored text is pasted in without parsing, so each Stored::text must already be valid
        // JSON.
        text += writeJson(JsonValue(keys.at(i))) + " : " + values.value(keys.at(i)).text;
    }
    return text + "\n}";
}

} // namespace

JsonFileDefaults::JsonFileDefaults(const QString& domain)
    : m_path(paths::settingsFolder() + u'/' + domain + QStringLiteral(".json"))
{
    load();
}

QString JsonFileDefaults::changesPath() const
{
    QString path = m_path;
    // The constructor ends m_path in ".json", so "quillon.mac.json" becomes
    // "quillon.mac.changes.json".
    return path.insert(path.size() - qsizetype(std::strlen(".json")), QStringLiteral(".changes"));
}

void JsonFileDefaults::load()
{
    const Result<QByteArray> read = readRegularFile(m_path, kFileLimitBytes);
    // No file yet is the normal first run: the state stays Readable and the first save creates it.
    if (read.failedWith(ErrorKind::NotFound))
        return;
    if (!read) {
        m_fileState = FileState::NeverOverwrite;
        m_unreadableReason = read.error().message;
        warn(QStringLiteral("Quillon settings: %1; it is not replaced, and changes are kept in %2")
                 .arg(m_unreadableReason, changesPath()));
        // The changes of an earlier run that found the file as unusable.
        if (const Result<QByteArray> kept = readRegularFile(changesPath(), kFileLimitBytes); kept)
            loadFrom(*kept);
        // The state stays NeverOverwrite for the life of this object, whatever the changes file
        // held.
        return;
    }
    if (!loadFrom(*read)) {
        m_fileState = FileState::SetAsideBeforeWriting;
        m_unreadableBytes = *read;
        warn(QStringLiteral("Quillon settings: %1 does not parse; it is set aside before the next "
                            "change")
                 .arg(m_path));
    }
}

bool JsonFileDefaults::loadFrom(const QByteArray& bytes)
{
    const auto members = parseJsonObjectMemberTexts(bytes);
    if (!members)
        return false;
    for (const JsonMemberText& member : *members) {
        const auto parsed = parseJson(member.text);
        // The text is kept because the value alone loses the spelling: 1.50 decodes to 1.5 but is
        // written back as 1.50.
        m_values.insert(member.key, {fromJson(*parsed), member.text});
    }
    return true;
}

bool JsonFileDefaults::setAsideUnreadableFile()
{
    const QString target = freeSetAsidePath(m_path);
    // On failure the state and the bytes stay, so save() leaves the original alone and the next
    // save tries again. On success the state turns Readable, so the copy is made once.
    if (!writeAtomically(target, m_unreadableBytes, 0600))
        return false;
    warn(QStringLiteral("Quillon settings: the unreadable file was kept as %1").arg(target));
    m_fileState = FileState::Readable;
    m_unreadableBytes.clear();
    return true;
}

bool JsonFileDefaults::save()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (m_fileState == FileState::NeverOverwrite)
        return bool(writeAtomically(changesPath(), objectText(m_values), 0600));
    if (m_fileState == FileState::SetAsideBeforeWriting && !setAsideUnreadableFile())
        return false;
    return bool(writeAtomically(m_path, objectText(m_values), 0600));
}

QVariant JsonFileDefaults::object(const QString& key) const
{
    std::lock_guard lock(m_lock);
    return m_values.value(key).value;
}

void JsonFileDefaults::setObject(const QString& key, const QVariant& value)
{
    // Handed over before m_lock is taken: remove() locks the same mutex, which is not recursive.
    if (!value.isValid()) {
        remove(key);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_values.insert(key, {value, valueText(value)});
        save();
    }
    // Outside the lock, as an observer that reads a setting on this thread would otherwise block
    // on m_lock.
    notifyChanged(key);
}

void JsonFileDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(m_lock);
        // An absent key changes nothing, so there is no write and no notification.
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
        copy.insert(it.key(), it.value().value);
    return copy;
}

bool JsonFileDefaults::synchronize()
{
    std::lock_guard lock(m_lock);
    return save();
}

std::optional<UnusableSettingsFile> JsonFileDefaults::unusableFile() const
{
    std::lock_guard lock(m_lock);
    // A file that merely does not parse is not reported here, since save() copies it aside and
    // then uses its place.
    if (m_fileState != FileState::NeverOverwrite)
        return std::nullopt;
    return UnusableSettingsFile{m_path, m_unreadableReason, changesPath()};
}

} // namespace quillon::platform
