#include "core/Json.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quillon {

namespace {
const JsonValue kNull;
const JsonArray kEmptyArray;
const JsonObject kEmptyObject;
} // namespace

JsonObject::JsonObject(std::initializer_list<JsonMember> members)
{
    for (const auto& member : members)
        insert(member.key, member.value);
}

JsonObject::JsonObject(std::vector<JsonMember> members)
{
    QHash<QString, std::size_t> places;
    places.reserve(qsizetype(members.size()));
    m_members.reserve(members.size());
    for (auto& member : members) {
        const auto found = places.constFind(member.key);
        if (found != places.constEnd()) {
            m_members[*found].value = std::move(member.value);
        } else {
            places.insert(member.key, m_members.size());
            m_members.push_back(std::move(member));
        }
    }
}

void JsonObject::insert(const QString& key, JsonValue value)
{
    for (auto& member : m_members) {
        if (member.key == key) {
            member.value = std::move(value);
            return;
        }
    }
    m_members.push_back(JsonMember{key, std::move(value)});
}

bool JsonObject::remove(const QString& key)
{
    const auto before = m_members.size();
    std::erase_if(m_members, [&](const JsonMember& member) { return member.key == key; });
    return m_members.size() != before;
}

const JsonValue* JsonObject::find(const QString& key) const
{
    for (const auto& member : m_members) {
        if (member.key == key)
            return &member.value;
    }
    return nullptr;
}

bool JsonObject::contains(const QString& key) const
{
    return find(key) != nullptr;
}

const JsonValue& JsonObject::value(const QString& key) const
{
    const JsonValue* found = find(key);
    return found ? *found : kNull;
}

bool JsonObject::operator==(const JsonObject& other) const
{
    return m_members == other.m_members;
}

bool JsonValue::toBool(bool fallback) const
{
    return isBool() ? std::get<bool>(m_value) : fallback;
}

std::int64_t JsonValue::toInteger(std::int64_t fallback) const
{
    if (isInteger())
        return std::get<std::int64_t>(m_value);
    if (type() == Type::Double) {
        const double value = std::get<double>(m_value);
        if (std::isfinite(value) && std::abs(value) < 9.2e18)
            return static_cast<std::int64_t>(value);
    }
    return fallback;
}

double JsonValue::toDouble(double fallback) const
{
    if (type() == Type::Double)
        return std::get<double>(m_value);
    if (isInteger())
        return static_cast<double>(std::get<std::int64_t>(m_value));
    return fallback;
}

QString JsonValue::toString(const QString& fallback) const
{
    return isString() ? std::get<QString>(m_value) : fallback;
}

std::optional<QString> JsonValue::stringValue() const
{
    if (isString())
        return std::get<QString>(m_value);
    return std::nullopt;
}

const JsonArray& JsonValue::toArray() const
{
    return isArray() ? std::get<JsonArray>(m_value) : kEmptyArray;
}

const JsonObject& JsonValue::toObject() const
{
    return isObject() ? std::get<JsonObject>(m_value) : kEmptyObject;
}

// ---- writer ----

namespace {

class Writer
{
public:
    explicit Writer(const JsonWriteOptions& options)
        : m_options(options)
    {
    }

    QByteArray take() { return std::move(m_out); }

    void write(const JsonValue& value, int depth)
    {
        switch (value.type()) {
        case JsonValue::Type::Null:
            m_out += "null";
            break;
        case JsonValue::Type::Bool:
            m_out += value.toBool() ? "true" : "false";
            break;
        case JsonValue::Type::Integer:
            m_out += QByteArray::number(static_cast<qlonglong>(value.toInteger()));
            break;
        case JsonValue::Type::Double:
            writeDouble(value.toDouble());
            break;
        case JsonValue::Type::String:
            writeString(value.toString());
            break;
        case JsonValue::Type::Array:
            writeArray(value.toArray(), depth);
            break;
        case JsonValue::Type::Object:
            writeObject(value.toObject(), depth);
            break;
        }
    }

private:
    void newline(int depth)
    {
        if (!m_options.pretty)
            return;
        m_out += '\n';
        m_out += QByteArray(depth * 2, ' ');
    }

    void writeDouble(double value)
    {
        if (!std::isfinite(value)) {
            m_out += "null"; // JSON has no spelling for these
            return;
        }
        if (value == std::trunc(value) && std::abs(value) < 1e15) {
            m_out += QByteArray::number(static_cast<qlonglong>(value));
            return;
        }
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, result.ptr - buffer);
    }

    void writeString(const QString& text)
    {
        m_out += '"';
        const QByteArray utf8 = text.toUtf8();
        for (const char c : utf8) {
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '/':
                m_out += m_options.escapeSlashes ? "\\/" : "/";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            default:
                if (byte < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    m_out += escape;
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    void writeArray(const JsonArray& array, int depth)
    {
        if (array.empty()) {
            m_out += "[]";
            return;
        }
        m_out += '[';
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i > 0)
                m_out += ',';
            newline(depth + 1);
            write(array[i], depth + 1);
        }
        newline(depth);
        m_out += ']';
    }

    void writeObject(const JsonObject& object, int depth)
    {
        if (object.isEmpty()) {
            m_out += "{}";
            return;
        }
        std::vector<const JsonMember*> members;
        for (const auto& member : object.members())
            members.push_back(&member);
        if (m_options.sortedKeys) {
            std::stable_sort(
                members.begin(), members.end(),
                [](const JsonMember* a, const JsonMember* b) { return a->key < b->key; });
        }
        m_out += '{';
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                m_out += ',';
            newline(depth + 1);
            writeString(members[i]->key);
            m_out += m_options.pretty ? " : " : ":";
            write(members[i]->value, depth + 1);
        }
        newline(depth);
        m_out += '}';
    }

    const JsonWriteOptions& m_options;
    QByteArray m_out;
};

} // namespace

QByteArray writeJson(const JsonValue& value, const JsonWriteOptions& options)
{
    Writer writer(options);
    writer.write(value, 0);
    return writer.take();
}

// ---- reader ----

namespace {

class Parser
{
public:
    // memberTexts, when given, receives the exact text of each member value of a top-level object.
    explicit Parser(QByteArrayView text, std::vector<JsonMemberText>* memberTexts = nullptr)
        : m_text(text)
        , m_memberTexts(memberTexts)
    {
    }
    // Each element of a top-level array goes to `take` instead of into the array.
    Parser(QByteArrayView text, const JsonElementTaker& take)
        : m_text(text)
        , m_elementTaker(&take)
    {
    }

    Status runOverElements()
    {
        skipSpace();
        if (peek() != '[') {
            fail("expected a list");
            return m_error;
        }
        if (Result<JsonValue> ended = run(); !ended)
            return ended.error();
        return {};
    }

    Result<JsonValue> run()
    {
        skipSpace();
        JsonValue value;
        if (!parseValue(value, 0))
            return m_error;
        skipSpace();
        if (m_pos != m_text.size()) {
            fail("unexpected text after the value");
            return m_error;
        }
        return value;
    }

private:
    void fail(const char* what) { fail(QLatin1String(what), ErrorKind::Malformed); }
    // Keeps the first failure only: the callers above it fail in turn.
    void fail(const QString& what, ErrorKind kind)
    {
        if (m_error.message.isEmpty())
            m_error = Error{kind, QStringLiteral("%1 at offset %2").arg(what).arg(m_pos)};
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_pos;
    }

    bool literal(const char* word)
    {
        const qsizetype length = static_cast<qsizetype>(std::strlen(word));
        if (m_text.size() - m_pos < length || m_text.sliced(m_pos, length) != QByteArrayView(word))
            return false;
        m_pos += length;
        return true;
    }

    bool parseValue(JsonValue& out, int depth)
    {
        if (depth > kMaxJsonNesting) {
            fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxJsonNesting),
                 ErrorKind::TooLarge);
            return false;
        }
        switch (peek()) {
        case '{':
            return parseObject(out, depth);
        case '[':
            return parseArray(out, depth);
        case '"': {
            QString text;
            if (!parseString(text))
                return false;
            out = JsonValue(text);
            return true;
        }
        case 't':
            if (literal("true")) {
                out = JsonValue(true);
                return true;
            }
            break;
        case 'f':
            if (literal("false")) {
                out = JsonValue(false);
                return true;
            }
            break;
        case 'n':
            if (literal("null")) {
                out = JsonValue();
                return true;
            }
            break;
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return parseNumber(out);
        }
        fail("unexpected character");
        return false;
    }

    bool parseObject(JsonValue& out, int depth)
    {
        ++m_pos; // {
        std::vector<JsonMember> members;
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            out = JsonValue(JsonObject());
            return true;
        }
        while (true) {
            skipSpace();
            if (peek() != '"') {
                fail("expected a key");
                return false;
            }
            QString key;
            if (!parseString(key))
                return false;
            skipSpace();
            if (peek() != ':') {
                fail("expected ':'");
                return false;
            }
            ++m_pos;
            skipSpace();
            JsonValue value;
            const qsizetype valueStart = m_pos;
            if (!parseValue(value, depth + 1))
                return false;
            if (depth == 0 && m_memberTexts)
                m_memberTexts->push_back(
                    {key, m_text.sliced(valueStart, m_pos - valueStart).toByteArray()});
            members.push_back(JsonMember{std::move(key), std::move(value)});
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                out = JsonValue(JsonObject(std::move(members)));
                return true;
            }
            fail("expected ',' or '}'");
            return false;
        }
    }

    bool parseArray(JsonValue& out, int depth)
    {
        ++m_pos; // [
        JsonArray array;
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            out = JsonValue(std::move(array));
            return true;
        }
        while (true) {
            skipSpace();
            JsonValue value;
            if (!parseValue(value, depth + 1))
                return false;
            if (depth == 0 && m_elementTaker) {
                if (Status taken = (*m_elementTaker)(std::move(value)); !taken) {
                    m_error = taken.error();
                    return false;
                }
            } else {
                array.push_back(std::move(value));
            }
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                out = JsonValue(std::move(array));
                return true;
            }
            fail("expected ',' or ']'");
            return false;
        }
    }

    bool parseNumber(JsonValue& out)
    {
        const qsizetype start = m_pos;
        bool isInteger = true;
        if (peek() == '-')
            ++m_pos;
        if (peek() == '0') {
            ++m_pos;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        } else {
            fail("bad number");
            return false;
        }
        if (peek() == '.') {
            isInteger = false;
            ++m_pos;
            if (!(peek() >= '0' && peek() <= '9')) {
                fail("bad number");
                return false;
            }
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        if (peek() == 'e' || peek() == 'E') {
            isInteger = false;
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!(peek() >= '0' && peek() <= '9')) {
                fail("bad number");
                return false;
            }
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_pos;
        if (isInteger) {
            std::int64_t integer = 0;
            const auto result = std::from_chars(first, last, integer);
            if (result.ec == std::errc() && result.ptr == last) {
                out = JsonValue(integer);
                return true;
            }
        }
        double number = 0;
        const auto result = std::from_chars(first, last, number);
        if (result.ec != std::errc() || result.ptr != last || !std::isfinite(number)) {
            fail("number out of range");
            return false;
        }
        out = JsonValue(number);
        return true;
    }

    bool parseHex4(char16_t& unit)
    {
        if (m_text.size() - m_pos < 4) {
            fail("bad escape");
            return false;
        }
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else {
                fail("bad escape");
                return false;
            }
        }
        unit = static_cast<char16_t>(value);
        return true;
    }

    bool parseString(QString& out)
    {
        ++m_pos; // opening quote
        QByteArray raw;
        std::u16string escaped; // UTF-16 of the text seen so far, once escapes occur
        auto flushRaw = [&] {
            if (raw.isEmpty())
                return true;
            const QString decoded = QString::fromUtf8(raw);
            if (decoded.toUtf8() != raw) {
                fail("invalid UTF-8");
                return false;
            }
            escaped.append(reinterpret_cast<const char16_t*>(decoded.utf16()), decoded.size());
            raw.clear();
            return true;
        };
        while (true) {
            if (atEnd()) {
                fail("unterminated string");
                return false;
            }
            const char c = m_text[m_pos++];
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character in string");
                return false;
            }
            if (c != '\\') {
                raw += c;
                continue;
            }
            if (!flushRaw())
                return false;
            if (atEnd()) {
                fail("unterminated string");
                return false;
            }
            const char e = m_text[m_pos++];
            switch (e) {
            case '"':
                escaped += u'"';
                break;
            case '\\':
                escaped += u'\\';
                break;
            case '/':
                escaped += u'/';
                break;
            case 'b':
                escaped += u'\b';
                break;
            case 'f':
                escaped += u'\f';
                break;
            case 'n':
                escaped += u'\n';
                break;
            case 'r':
                escaped += u'\r';
                break;
            case 't':
                escaped += u'\t';
                break;
            case 'u': {
                char16_t unit = 0;
                if (!parseHex4(unit))
                    return false;
                escaped += unit;
                break;
            }
            default:
                fail("bad escape");
                return false;
            }
        }
        if (!flushRaw())
            return false;
        out = QString::fromUtf16(escaped.data(), static_cast<qsizetype>(escaped.size()));
        return true;
    }

    QByteArrayView m_text;
    std::vector<JsonMemberText>* m_memberTexts = nullptr;
    const JsonElementTaker* m_elementTaker = nullptr;
    qsizetype m_pos = 0;
    Error m_error;
};

} // namespace

Result<JsonValue> parseJson(QByteArrayView utf8)
{
    return Parser(utf8).run();
}

Status forEachJsonArrayElement(QByteArrayView utf8, const JsonElementTaker& take)
{
    return Parser(utf8, take).runOverElements();
}

std::optional<std::vector<JsonMemberText>> parseJsonObjectMemberTexts(QByteArrayView utf8)
{
    std::vector<JsonMemberText> texts;
    const Result<JsonValue> parsed = Parser(utf8, &texts).run();
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return texts;
}

std::optional<std::int64_t> exactInteger(const JsonValue& value)
{
    if (value.isInteger())
        return value.toInteger();
    if (value.type() != JsonValue::Type::Double)
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

bool holdsOnlyFiniteNumbers(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::Double:
        return std::isfinite(value.toDouble());
    case JsonValue::Type::Array:
        return std::all_of(value.toArray().begin(), value.toArray().end(), holdsOnlyFiniteNumbers);
    case JsonValue::Type::Object:
        return std::all_of(
            value.toObject().members().begin(), value.toObject().members().end(),
            [](const JsonMember& member) { return holdsOnlyFiniteNumbers(member.value); });
    default:
        return true;
    }
}

} // namespace quillon
