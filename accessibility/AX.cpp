/*
 * Reads another application's accessibility attributes and turns failures into empty results, so
 * callers can chain reads without checking error codes. A single read passes from api() through
 * attribute(), which drops errors and empty values, to typed(), which drops values of another
 * type. values() fetches several attributes at once and has its own rules for failures, because
 * its slots must stay matched to the requested names. focusedWebAreaURL() builds on these readers
 * to climb from the focus. The lookup tables are function-local statics, built at first use and
 * never changed afterwards.
 */
#include "accessibility/AX.h"

#include "accessibility/ScrambledAccessibilityLists.h"
#include "services/Unscramble.h"

#include <QHash>

#include <mutex>

namespace quillon::AX {

namespace {

// The focused element and up to 79 ancestors.
constexpr int kWebAreaClimbLimit = 80;

} // namespace

platform::Accessibility& api()
{
    return platform::accessibility();
}

// The time-out is set on the element before it is handed out, so a read made straight from the
// returned element is already bounded.
AXElement systemWide()
{
    AXElement element = api().systemWide();
    element.setMessagingTimeout(platform::Accessibility::kSystemWideTimeout);
    return element;
}

bool isProcessTrusted()
{
    return api().isProcessTrusted();
}

// The first call decodes the whole table; C++ runs that initialiser once even when threads race
// for it. An unknown row gives a shared empty string, and a row whose decoding yields no entry
// maps to an empty string too, so callers can hold the reference but may receive an empty name.
const QString& attributeName(std::string_view row)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> table;
        for (const ScrambledRow& each : scrambled::AX_attrs)
            table.insert(QString::fromUtf8(each.name.data(), qsizetype(each.name.size())),
                         unscrambleStrings(each.entries).value(0));
        return table;
    }();
    static const QString none;
    const auto found = names.constFind(QString::fromUtf8(row.data(), qsizetype(row.size())));
    return found == names.cend() ? none : *found;
}

const QString& protectedContentAttribute()
{
    return attributeName("protectedContent");
}

const QString& editableAncestorAttribute()
{
    return attributeName("editableAncestor");
}

const QString& classListAttribute()
{
    return attributeName("classList");
}

const QSet<char16_t>& zeroWidthCharacters()
{
    static const QSet<char16_t> characters = {u'\u200B', u'\uFEFF', u'\u2060'};
    return characters;
}

const QSet<QString>& windowButtonSubroles()
{
    static const QSet<QString> subroles = {"AXCloseButton", "AXMinimizeButton", "AXZoomButton",
                                           "AXFullScreenButton"};
    return subroles;
}

// An attribute that succeeds with no value is reported like an error, so callers cannot tell the
// two apart.
std::optional<AXValue> attribute(const AXElement& element, const QString& name)
{
    platform::AXResult<AXValue> read = api().copyAttribute(element, name);
    if (!read.ok() || std::holds_alternative<std::monostate>(read.value))
        return std::nullopt;
    return std::move(read.value);
}

template<typename T> std::optional<T> typed(const std::optional<AXValue>& value)
{
    if (!value)
        return std::nullopt;
    if (const T* typedValue = platform::valueAs<T>(*value))
        return *typedValue;
    return std::nullopt;
}

std::optional<QString> stringValue(const std::optional<AXValue>& value)
{
    return typed<QString>(value);
}

std::optional<bool> boolValue(const std::optional<AXValue>& value)
{
    return typed<bool>(value);
}

// A null element is turned into nothing here, so callers that climb or descend need to test only
// the optional.
std::optional<AXElement> elementValue(const std::optional<AXValue>& value)
{
    std::optional<AXElement> element = typed<AXElement>(value);
    if (element && element->isNull())
        return std::nullopt;
    return element;
}

std::optional<QSizeF> sizeValue(const std::optional<AXValue>& value)
{
    return typed<QSizeF>(value);
}

std::optional<QPointF> pointValue(const std::optional<AXValue>& value)
{
    return typed<QPointF>(value);
}

std::optional<AXRange> rangeValue(const std::optional<AXValue>& value)
{
    return typed<AXRange>(value);
}

std::optional<QString> stringAttribute(const AXElement& element, const QString& name)
{
    return stringValue(attribute(element, name));
}

std::optional<AXElement> elementAttribute(const AXElement& element, const QString& name)
{
    return elementValue(attribute(element, name));
}

std::optional<bool> boolAttribute(const AXElement& element, const QString& name)
{
    return boolValue(attribute(element, name));
}

// A failed read and an element without entries both give an empty list, which lets callers loop
// over the result directly.
AXElementList elementsAttribute(const AXElement& element, const QString& name)
{
    return typed<AXElementList>(attribute(element, name)).value_or(AXElementList{});
}

// Position and size are two separate reads. If either is missing there is no frame, rather than
// one with a zero origin or size.
std::optional<QRectF> frame(const AXElement& element)
{
    const std::optional<QPointF> position = pointValue(attribute(element, "AXPosition"));
    if (!position)
        return std::nullopt;
    const std::optional<QSizeF> size = sizeValue(attribute(element, "AXSize"));
    if (!size)
        return std::nullopt;
    return QRectF(*position, *size);
}

std::optional<qint64> pidOf(const AXElement& element)
{
    const platform::AXResult<qint64> read = api().pid(element);
    if (!read.ok())
        return std::nullopt;
    return read.value;
}

std::vector<std::optional<AXValue>> values(const AXElement& element, const QStringList& names)
{
    std::vector<std::optional<AXValue>> entries(names.size());
    platform::AXBatch batch = api().copyAttributes(element, names);
    // The element has stalled, so single reads are not tried: each name could wait for the
    // time-out again.
    if (batch.error == AXError::cannotComplete)
        return entries;
    // The count is checked as well as the error, because values are matched to names by index
    // alone.
    if (batch.error == AXError::success && batch.values.size() == std::size_t(names.size())) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!std::holds_alternative<std::monostate>(batch.values[i]))
                entries[i] = std::move(batch.values[i]);
        }
        return entries;
    }
    // With two names, if the batch fails for a reason other than a stall, the first read succeeds
    // and the second stalls, the result is the first value followed by an empty slot. The vector
    // keeps its full size.
    for (qsizetype i = 0; i < names.size(); ++i) {
        platform::AXResult<AXValue> read = api().copyAttribute(element, names[i]);
        if (read.error == AXError::cannotComplete)
            break;
        if (read.ok() && !std::holds_alternative<std::monostate>(read.value))
            entries[std::size_t(i)] = std::move(read.value);
    }
    return entries;
}

std::optional<AXElement> systemFocusedElement()
{
    return elementAttribute(systemWide(), "AXFocusedUIElement");
}

std::optional<QUrl> focusedWebAreaURL()
{
    if (!isProcessTrusted())
        return std::nullopt;
    std::optional<AXElement> element = systemFocusedElement();
    std::optional<QUrl> address;
    for (int examined = 0; element && examined < kWebAreaClimbLimit; ++examined) {
        if (stringAttribute(*element, "AXRole") == u"AXWebArea") {
            // The climb goes on after a match and overwrites it, so for a web area nested in
            // another the outer address is returned. An area without a readable URL leaves the
            // earlier address in place.
            if (auto url = typed<QUrl>(attribute(*element, "AXURL")))
                address = url;
        }
        element = elementAttribute(*element, "AXParent");
    }
    return address;
}

} // namespace quillon::AX
