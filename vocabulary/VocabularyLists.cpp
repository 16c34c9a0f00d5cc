/*
 * Converts the five vocabulary lists to and from one JSON object. A single table pairs each JSON
 * key with its list member, and both directions walk it, so writing and reading cover the same
 * keys. Reading is all or nothing: one bad list rejects the whole record.
 */
#include "vocabulary/VocabularyLists.h"

#include "core/Json.h"

namespace quillon {

namespace {

struct Field
{
    const char* key;
    QStringList VocabularyLists::*list;
};

constexpr Field kFields[] = {
    {"terms", &VocabularyLists::terms},         {"auto", &VocabularyLists::automatic},
    {"rejected", &VocabularyLists::rejected},   {"seenOnce", &VocabularyLists::seenOnce},
    {"tentative", &VocabularyLists::tentative},
};

// Null gives an empty list, which also covers an absent key; one non-string item, as in ["a", 1],
// rejects the list.
std::optional<QStringList> stringList(const JsonValue& value)
{
    if (value.isNull())
        return QStringList();
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const JsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

} // namespace

bool VocabularyLists::isEmpty() const
{
    return terms.isEmpty() && automatic.isEmpty() && rejected.isEmpty() && seenOnce.isEmpty() &&
           tentative.isEmpty();
}

QByteArray VocabularyLists::toJson() const
{
    JsonObject object;
    for (const Field& field : kFields) {
        JsonArray array;
        for (const QString& entry : this->*field.list)
            array.emplace_back(entry);
        object.insert(QString::fromLatin1(field.key), std::move(array));
    }
    return writeJson(object);
}

std::optional<VocabularyLists> VocabularyLists::fromJson(QByteArrayView json)
{
    const Result<JsonValue> parsed = parseJson(json);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    VocabularyLists lists;
    for (const Field& field : kFields) {
        // Keys outside the table are ignored here and so are gone after the next write.
        auto list = stringList(parsed->toObject().value(QString::fromLatin1(field.key)));
        if (!list)
            return std::nullopt;
        lists.*field.list = std::move(*list);
    }
    return lists;
}

} // namespace quillon
