#include "accessibility/ScreenContextRecord.h"

#include "core/Files.h"
#include "core/Json.h"
#include "services/SessionFileReads.h"

#include <QDir>

namespace quillon::ScreenContext {

namespace {

// The larger of any sensible record; a bigger file is not read.
constexpr qint64 kLargestFile = 4 * 1024 * 1024;

JsonArray arrayOf(const QStringList& strings)
{
    JsonArray array;
    for (const QString& each : strings)
        array.emplace_back(each);
    return array;
}

std::optional<QStringList> stringsOf(const JsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const JsonValue& each : value.toArray()) {
        if (!each.isString())
            return std::nullopt;
        strings << each.toString();
    }
    return strings;
}

} // namespace

QStringList Read::texts() const
{
    if (source == u"none")
        return {};
    QStringList texts;
    if (selected)
        texts << *selected;
    if (caret)
        texts << *caret;
    texts << column << ocr;
    if (title)
        texts << *title;
    return texts;
}

void Read::write(const QString& sessionFolder) const
{
    JsonObject object;
    object.insert("source", source);
    if (reason)
        object.insert("reason", *reason);
    object.insert("readMs", std::int64_t(readMs));
    object.insert("terms", arrayOf(terms));
    object.insert("backstopWords", arrayOf(backstopWords));
    // Written atomically like every session file, so a crash never leaves half a record.
    writeAtomically(QDir(sessionFolder).filePath(kScreenContextFile), writeJson(object));
}

std::optional<Read> Read::load(const QString& sessionFolder)
{
    const Result<QByteArray> bytes = SessionFiles::readSessionPart(
        QDir(sessionFolder).filePath(kScreenContextFile), kLargestFile);
    if (!bytes)
        return std::nullopt;
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JsonObject& object = parsed->toObject();
    const JsonValue& source = object.value("source");
    const JsonValue& readMs = object.value("readMs");
    const auto terms = stringsOf(object.value("terms"));
    const auto backstop = stringsOf(object.value("backstopWords"));
    if (!source.isString() || !readMs.isInteger() || !terms || !backstop)
        return std::nullopt;
    Read read;
    read.source = source.toString();
    // A null reason is no reason, as a missing one.
    if (const JsonValue* reason = object.find("reason"); reason && !reason->isNull()) {
        if (!reason->isString())
            return std::nullopt;
        read.reason = reason->toString();
    }
    read.readMs = readMs.toInteger();
    read.terms = *terms;
    read.backstopWords = *backstop;
    return read;
}

} // namespace quillon::ScreenContext
