#include "services/TranscriptFacts.h"

#include "core/Files.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

bool isAbsent(const JsonObject& object, const QString& key)
{
    const JsonValue* value = object.find(key);
    return !value || value->isNull();
}

bool isWholeNumber(const JsonValue& value)
{
    return value.isInteger() ||
           (value.isNumber() && std::floor(value.toDouble()) == value.toDouble());
}

template<typename Predicate>
bool optionalIs(const JsonObject& object, const QString& key, Predicate predicate)
{
    return isAbsent(object, key) || predicate(object.value(key));
}

bool isArrayOf(const JsonValue& value, bool (*element)(const JsonValue&))
{
    const JsonArray& array = value.toArray();
    return value.isArray() && std::all_of(array.cbegin(), array.cend(), element);
}

bool isString(const JsonValue& value)
{
    return value.isString();
}

bool isNumber(const JsonValue& value)
{
    return value.isNumber();
}

bool isNumberList(const JsonValue& value)
{
    return isArrayOf(value, isNumber);
}

bool isSegment(const JsonValue& value)
{
    if (!value.isObject())
        return false;
    const JsonObject& segment = value.toObject();
    // "unsure" is not checked: an older form stored it as a string, and readers ignore it then.
    return segment.value(QStringLiteral("start")).isNumber() &&
           segment.value(QStringLiteral("end")).isNumber() &&
           segment.value(QStringLiteral("text")).isString() &&
           optionalIs(segment, QStringLiteral("raw"), isString);
}

} // namespace

std::optional<TranscriptFacts> transcriptFacts(const JsonValue& record)
{
    if (!record.isObject())
        return std::nullopt;
    const JsonObject& object = record.toObject();
    const QString textFields[] = {QStringLiteral("language"),       QStringLiteral("prompt"),
                                  QStringLiteral("polishModel"),    QStringLiteral("polishError"),
                                  QStringLiteral("tone"),           QStringLiteral("toneNote"),
                                  QStringLiteral("transcribeError")};
    const bool decodes =
        object.value(QStringLiteral("model")).isString() &&
        isArrayOf(object.value(QStringLiteral("segments")), isSegment) &&
        std::all_of(std::begin(textFields), std::end(textFields),
                    [&object](const QString& key) { return optionalIs(object, key, isString); }) &&
        optionalIs(object, QStringLiteral("noteApplied"),
                   [](const JsonValue& value) { return value.isBool(); }) &&
        optionalIs(object, QStringLiteral("speech"),
                   [](const JsonValue& value) { return isArrayOf(value, isNumberList); }) &&
        optionalIs(object, QStringLiteral("paragraphBreaks"),
                   [](const JsonValue& value) { return isArrayOf(value, isWholeNumber); });
    if (!decodes)
        return std::nullopt;
    return TranscriptFacts{qsizetype(object.value(QStringLiteral("segments")).toArray().size()),
                           !isAbsent(object, QStringLiteral("transcribeError"))};
}

Result<TranscriptFacts> readTranscriptFacts(const QString& path)
{
    const Result<QByteArray> read = SessionFiles::readSessionPart(path);
    if (!read)
        return read.error();
    const Result<JsonValue> parsed = parseJson(*read);
    if (!parsed)
        return Error{parsed.error().kind, path + QStringLiteral(": ") + parsed.error().message};
    if (std::optional<TranscriptFacts> facts = transcriptFacts(*parsed))
        return *facts;
    return Error{ErrorKind::Malformed, path + QStringLiteral(" is no transcript record")};
}

} // namespace quillon
