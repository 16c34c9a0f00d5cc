#pragma once
// The one JSON value type. Objects keep insertion order (the writer can sort); integers and
// floating-point numbers stay distinct, as the files we read and write distinguish them.

#include "core/Result.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quillon {

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;

class JsonObject
{
public:
    JsonObject() = default;
    JsonObject(std::initializer_list<JsonMember> members);
    // In linear time, for large objects: a repeated key keeps its first place and last value,
    // as with insert.
    explicit JsonObject(std::vector<JsonMember> members);

    // Replaces an existing key in place, else appends.
    void insert(const QString& key, JsonValue value);
    bool remove(const QString& key);
    bool contains(const QString& key) const;
    // The member's value, or null when missing.
    const JsonValue& value(const QString& key) const;
    const JsonValue& operator[](const QString& key) const { return value(key); }
    const JsonValue* find(const QString& key) const;

    std::size_t size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.empty(); }
    const std::vector<JsonMember>& members() const { return m_members; }
    bool operator==(const JsonObject& other) const;

private:
    std::vector<JsonMember> m_members;
};

class JsonValue
{
public:
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value)
        : m_value(value)
    {
    }
    JsonValue(int value)
        : m_value(std::int64_t(value))
    {
    }
    JsonValue(std::int64_t value)
        : m_value(value)
    {
    }
    JsonValue(double value)
        : m_value(value)
    {
    }
    JsonValue(const QString& value)
        : m_value(value)
    {
    }
    JsonValue(const char* utf8)
        : m_value(QString::fromUtf8(utf8))
    {
    }
    JsonValue(JsonArray value)
        : m_value(std::move(value))
    {
    }
    JsonValue(JsonObject value)
        : m_value(std::move(value))
    {
    }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Double; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    // Typed reads give the empty answer for another type; numbers convert between each other.
    bool toBool(bool fallback = false) const;
    std::int64_t toInteger(std::int64_t fallback = 0) const;
    double toDouble(double fallback = 0) const;
    QString toString(const QString& fallback = {}) const;
    std::optional<QString> stringValue() const;
    const JsonArray& toArray() const;
    const JsonObject& toObject() const;
    const JsonValue& operator[](const QString& key) const { return toObject().value(key); }

    bool operator==(const JsonValue& other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, QString, JsonArray, JsonObject>
        m_value;
};

struct JsonMember
{
    QString key;
    JsonValue value;
    bool operator==(const JsonMember& other) const = default;
};

struct JsonWriteOptions
{
    bool sortedKeys = false;
    // Two-space indent with "key" : value, one member or element per line.
    bool pretty = false;
    bool escapeSlashes = false;
};

QByteArray writeJson(const JsonValue& value, const JsonWriteOptions& options = {});

// False when a number anywhere in the value is NaN or infinite: JSON cannot carry it, and the
// writer would put null in its place.
bool holdsOnlyFiniteNumbers(const JsonValue& value);

// Strict RFC 8259 reader of UTF-8 text. Malformed says where the text went wrong; nesting deeper
// than kMaxJsonNesting levels is TooLarge, naming the limit.
inline constexpr int kMaxJsonNesting = 512;
Result<JsonValue> parseJson(QByteArrayView utf8);

// Reads a top-level JSON array one element at a time, handing each to `take` as soon as it is
// read and keeping none: a long list costs the memory of one element, not of its whole tree. An
// error from `take` ends the reading and is given back; text that parseJson refuses, or that is
// no array, fails as there.
using JsonElementTaker = std::function<Status(JsonValue element)>;
Status forEachJsonArrayElement(QByteArrayView utf8, const JsonElementTaker& take);

struct JsonMemberText
{
    QString key;
    QByteArray text; // the member's value exactly as written
};

// The members of a top-level JSON object with each value's own text, in file order; none when
// the text is no JSON object. A file's untouched values can so be written back byte for byte,
// however the value type would have rendered them.
std::optional<std::vector<JsonMemberText>> parseJsonObjectMemberTexts(QByteArrayView utf8);

// The value as a whole number when it is one: an integer, or a floating-point number with no
// fraction inside the 64-bit range (2.0 reads as 2, 2.5 as none), as record decoders require.
std::optional<std::int64_t> exactInteger(const JsonValue& value);

// Reads an optional member of a record: missing or null leaves `out` absent and succeeds; a value
// that `read` refuses (gives none for) fails, as a wrong type fails the record.
template<typename T, typename Read>
bool readOptionalMember(const JsonObject& object, const QString& key, std::optional<T>& out,
                        Read read)
{
    const JsonValue* value = object.find(key);
    if (!value || value->isNull())
        return true;
    out = read(*value);
    return out.has_value();
}

} // namespace quillon
