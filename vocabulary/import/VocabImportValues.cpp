/*
 * Turns property lists and JSON into one shape of nested QVariants, so that later steps need not
 * know the source format. Property lists are measured as raw bytes first, then parsed by libplist,
 * then copied out of its tree under a value budget; JSON goes through the core parser and is
 * converted value by value. Texts and dictionary keys are canonically composed on both paths, so
 * equal words compare equal whichever format they came from.
 */
#include "vocabulary/import/VocabImportValues.h"

#include "core/Json.h"
#include "core/Text.h"
#include "vocabulary/import/BinaryPropertyListCheck.h"

#include <QDateTime>
#include <QTimeZone>

#include <plist/plist.h>

#include <cctype>
#include <cstdlib>
#include <limits>
#include <memory>

namespace quillon::VocabImport {

namespace {

// Property lists count dates from 2001-01-01T00:00:00Z.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// What an XML property list can hold at most, over-estimated: every opening tag counts, so text
// that merely looks like a tag can only make it larger. Counted before the library parses, which
// builds the whole tree in memory first.
struct XmlBounds
{
    int nesting = 0;   // arrays and dictionaries inside each other
    qint64 values = 0; // every element but the plist itself and the dictionaries' keys
    // A zero byte, or a character reference to zero ("&#0;", "&#x000;"): the library's readers
    // of keys and strings assert on a text with a zero inside.
    bool zeroCharacter = false;
};

// Whether the text after "&#" names the character zero: digits (hexadecimal after "x") that are
// all "0". Any end of the digits counts, whatever the parser makes of a reference left open.
bool isZeroReference(QByteArrayView rest)
{
    const bool hex = rest.startsWith('x') || rest.startsWith('X');
    qsizetype at = hex ? 1 : 0;
    bool digits = false;
    for (; at < rest.size(); ++at) {
        const auto c = static_cast<unsigned char>(rest[at]);
        if (!(hex ? std::isxdigit(c) : std::isdigit(c)))
            break;
        if (c != '0')
            return false;
        digits = true;
    }
    return digits;
}

// One pass over the raw bytes, without building anything. For a dictionary whose one key holds an
// array of a single true, depth runs 1, 2, 1, 0, which gives nesting 2 and values 3: the
// dictionary, the array and the true.
XmlBounds xmlBounds(QByteArrayView data)
{
    XmlBounds bounds;
    bounds.zeroCharacter = data.contains('\0');
    int depth = 0;
    // Stopping one byte early keeps at least one byte after each "<", so rest[0] below is valid.
    for (qsizetype i = 0; i + 1 < data.size(); ++i) {
        if (data[i] == '&' && data[i + 1] == '#' && isZeroReference(data.sliced(i + 2)))
            bounds.zeroCharacter = true;
        if (data[i] != '<')
            continue;
        const QByteArrayView rest = data.sliced(i + 1);
        if (rest.startsWith("/array") || rest.startsWith("/dict")) {
            // Held at zero, so that a stray closing tag cannot lower the count for the containers
            // after it.
            depth = std::max(0, depth - 1);
            continue;
        }
        const bool tag = std::isalpha(static_cast<unsigned char>(rest[0]));
        // Declarations, comments and closing tags do not start with a letter, so they are not
        // counted as values.
        if (!tag || rest.startsWith("key") || rest.startsWith("plist"))
            continue;
        ++bounds.values;
        if (rest.startsWith("array") || rest.startsWith("dict")) {
            const qsizetype end = rest.indexOf('>');
            // An empty array or dictionary written as one tag has no closing tag to lower depth
            // again. If it raised depth, 600 empty arrays side by side would count as 600 levels
            // and be refused.
            const bool selfClosing = end > 0 && rest[end - 1] == '/';
            if (!selfClosing)
                bounds.nesting = std::max(bounds.nesting, ++depth);
        }
    }
    return bounds;
}

// Lets a unique_ptr own a libplist tree; freeing the root frees its children too.
struct PlistFree
{
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

// Takes ownership of a text the library allocated: copies it, then frees it. Null gives a null
// QString.
QString takeCString(char* text)
{
    QString result = text ? QString::fromUtf8(text) : QString();
    std::free(text);
    return result;
}

// `budget` counts down the values still allowed; below zero the walk has given up.
QVariant fromPlist(plist_t node, int depth, qint64& budget)
{
    // Each node costs one, the root included, so a budget of 1,000,000 lets exactly that many
    // through and the next one brings it to -1. The loops below still run to their end and free
    // their iterators; the caller discards the incomplete result.
    if (--budget < 0)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        // Read with its length: the library's copying reader asserts on a zero inside.
        uint64_t length = 0;
        // The pointer belongs to the node and must not be freed; fromUtf8 copies the bytes.
        const char* value = plist_get_string_ptr(node, &length);
        return QVariant(text::nfc(QString::fromUtf8(value, value ? qsizetype(length) : 0)));
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        // Unlike the string pointer above, this buffer is a copy the caller owns, hence the free
        // once QByteArray has its own.
        plist_get_data_val(node, &value, &length);
        QByteArray bytes(value, qsizetype(length));
        std::free(value);
        return QVariant(bytes);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // Widened before multiplying, because seconds times 1000 overflows 32 bits after about 25
        // days. 86400 seconds and 500000 micros give 2001-01-02T00:00:00.500Z.
        return QVariant(referenceDate().addMSecs(qint64(seconds) * 1000 + micros / 1000));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        // The root has depth 0, so containers at depths 0 to 511 are read, 512 levels in all; a
        // deeper one comes back empty.
        if (depth >= kMaxNesting)
            return list;
        // Walked with the library's iterator: its access by index walks the list from the
        // start every time.
        list.reserve(qsizetype(plist_array_get_size(node)));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iterator, &item);
            if (!item)
                break;
            list.append(fromPlist(item, depth + 1, budget));
        }
        // The library allocates the iterator and leaves it to the caller to free.
        std::free(iterator);
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        if (depth >= kMaxNesting)
            return map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            // A null value marks the end of the dictionary.
            if (!value) {
                std::free(key);
                break;
            }
            // The key is the caller's to free, which takeCString does; the value stays part of the
            // tree. If two keys become equal once composed, the later one replaces the earlier.
            map.insert(text::nfc(takeCString(key)), fromPlist(value, depth + 1, budget));
        }
        std::free(iterator);
        return map;
    }
    default:
        // Other node types, such as a UID, become an invalid QVariant but keep their place in the
        // list or their key in the map.
        return {};
    }
}

QVariant fromJson(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::Null:
        return {};
    case JsonValue::Type::Bool:
        return QVariant(value.toBool());
    case JsonValue::Type::Integer:
        // Integers stay apart from doubles, as they do for property lists, so callers can test for
        // the exact type.
        return QVariant(qint64(value.toInteger()));
    case JsonValue::Type::Double:
        return QVariant(value.toDouble());
    case JsonValue::Type::String:
        return QVariant(text::nfc(value.toString()));
    case JsonValue::Type::Array: {
        QVariantList list;
        for (const JsonValue& element : value.toArray())
            list.append(fromJson(element));
        return list;
    }
    case JsonValue::Type::Object: {
        QVariantMap map;
        for (const JsonMember& member : value.toObject().members())
            map.insert(text::nfc(member.key), fromJson(member.value));
        return map;
    }
    }
    return {};
}

} // namespace

Result<QVariant> parsePropertyList(QByteArrayView data)
{
    if (data.isEmpty())
        return Error{ErrorKind::Malformed, QStringLiteral("an empty file is no property list")};
    // The library takes a 32-bit length. Without this check, the casts below would turn
    // 4,294,967,296 bytes into 0.
    if (data.size() > std::numeric_limits<uint32_t>::max())
        return Error{ErrorKind::TooLarge, QStringLiteral("a property list larger than %1 bytes")
                                              .arg(std::numeric_limits<uint32_t>::max())};
    const bool binary = data.startsWith("bplist");
    if (binary) {
        if (Status safe = checkBinaryPropertyList(data, kMaxNesting, kMaxPropertyListNodes); !safe)
            return safe.error();
    } else {
        // Must come before the parse, since the library builds the full tree before fromPlist can
        // count anything.
        const XmlBounds bounds = xmlBounds(data);
        if (bounds.nesting > kMaxNesting)
            return propertyListTooDeep(kMaxNesting);
        if (bounds.values > kMaxPropertyListNodes)
            return propertyListTooLarge(kMaxPropertyListNodes);
        if (bounds.zeroCharacter)
            return propertyListWithZeroCharacter();
    }
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(data.data(), uint32_t(data.size()), &root);
    else
        plist_from_xml(data.data(), uint32_t(data.size()), &root);
    if (!root)
        return Error{ErrorKind::Malformed, QStringLiteral("not a property list")};
    // Frees the tree on every return from here on. The returned value outlives it because
    // fromPlist copies all texts and bytes.
    const std::unique_ptr<void, PlistFree> owner(root);
    qint64 budget = kMaxPropertyListNodes;
    QVariant value = fromPlist(root, 0, budget);
    // A spent budget leaves invalid values in the result, so it is refused as a whole rather than
    // returned in part.
    if (budget < 0)
        return propertyListTooLarge(kMaxPropertyListNodes);
    return value;
}

Result<QVariant> parseJSON(QByteArrayView utf8)
{
    const Result<JsonValue> parsed = parseJson(utf8);
    // Whatever kind of error the parser reports, callers see Malformed with its message.
    if (!parsed)
        return Error{ErrorKind::Malformed, parsed.error().message};
    // A bare text or number, such as 42, is refused here even though it parses.
    if (!(parsed->isArray() || parsed->isObject()))
        return Error{ErrorKind::Malformed,
                     QStringLiteral("neither an object nor a list at the top")};
    return fromJson(*parsed);
}

std::optional<QVariant> decodedJSONValue(const std::optional<QVariant>& value)
{
    if (!value)
        return std::nullopt;
    const auto parsedOrNone = [](QByteArrayView utf8) -> std::optional<QVariant> {
        Result<QVariant> parsed = parseJSON(utf8);
        return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
    };
    // Raw data is always taken for JSON: bytes that do not parse give none, not the bytes back.
    if (isData(*value))
        return parsedOrNone(value->toByteArray());
    if (value->typeId() == QMetaType::QString) {
        const QString text = value->toString();
        // Only the very first character counts, so " [1]" with a leading space stays a text, while
        // "[1" is tried and gives none.
        if (text.startsWith(u'[') || text.startsWith(u'{'))
            return parsedOrNone(text.toUtf8());
    }
    return value;
}

bool isDictionary(const QVariant& value)
{
    // The exact type is compared, with no conversion; an invalid QVariant is therefore none of the
    // three.
    return value.typeId() == QMetaType::QVariantMap;
}

bool isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList;
}

bool isData(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray;
}

} // namespace quillon::VocabImport
