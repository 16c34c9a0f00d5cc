#include "pointing/InputEvent.h"

#include "core/Text.h"
#include "services/SessionFileReads.h"

#include <array>
#include <cmath>
#include <utility>

namespace quillon {

namespace {

constexpr std::array<std::pair<InputEvent::Kind, const char16_t*>, 6> kKindNames{{
    {InputEvent::Kind::click, u"click"},
    {InputEvent::Kind::drag, u"drag"},
    {InputEvent::Kind::scroll, u"scroll"},
    {InputEvent::Kind::hover, u"hover"},
    {InputEvent::Kind::point, u"point"},
    {InputEvent::Kind::move, u"move"},
}};

// Every optional field with its key, in the order of the record.
template<typename Event, typename Visitor> void forEachOptional(Event& e, Visitor&& visit)
{
    visit(u"button", e.button);
    visit(u"clickCount", e.clickCount);
    visit(u"endT", e.endT);
    visit(u"endX", e.endX);
    visit(u"endY", e.endY);
    visit(u"path", e.path);
    visit(u"scrollDX", e.scrollDX);
    visit(u"scrollDY", e.scrollDY);
    visit(u"app", e.app);
    visit(u"bundle", e.bundle);
    visit(u"window", e.window);
    visit(u"windowID", e.windowID);
    visit(u"id", e.id);
    visit(u"selectedText", e.selectedText);
    visit(u"selectionStale", e.selectionStale);
    visit(u"element", e.element);
    visit(u"shown", e.shown);
    visit(u"shot", e.shot);
    visit(u"shape", e.shape);
    visit(u"screen", e.screen);
    visit(u"screenSize", e.screenSize);
}

JsonValue encode(double v)
{
    return v;
}
JsonValue encode(std::int64_t v)
{
    return v;
}
JsonValue encode(bool v)
{
    return v;
}
JsonValue encode(const QString& v)
{
    return v;
}
JsonValue encode(const std::vector<double>& numbers)
{
    JsonArray array;
    for (const double n : numbers)
        array.emplace_back(n);
    return array;
}
JsonValue encode(const std::vector<std::vector<double>>& samples)
{
    JsonArray array;
    for (const auto& sample : samples)
        array.push_back(encode(sample));
    return array;
}

// Each decoder reports whether the value had the right JSON type.
bool decode(const JsonValue& json, double& out)
{
    if (!json.isNumber())
        return false;
    out = json.toDouble();
    return true;
}
bool decode(const JsonValue& json, std::int64_t& out)
{
    if (json.isInteger()) {
        out = json.toInteger();
        return true;
    }
    // A number written with a fraction part is an integer only when it has none.
    const double value = json.toDouble(NAN);
    if (json.isNumber() && std::isfinite(value) && std::floor(value) == value &&
        std::abs(value) < 9.2e18) {
        out = static_cast<std::int64_t>(value);
        return true;
    }
    return false;
}
bool decode(const JsonValue& json, bool& out)
{
    if (!json.isBool())
        return false;
    out = json.toBool();
    return true;
}
bool decode(const JsonValue& json, QString& out)
{
    if (!json.isString())
        return false;
    out = json.toString();
    return true;
}
bool decode(const JsonValue& json, std::vector<double>& out)
{
    if (!json.isArray())
        return false;
    for (const JsonValue& element : json.toArray()) {
        double value = 0;
        if (!decode(element, value))
            return false;
        out.push_back(value);
    }
    return true;
}
bool decode(const JsonValue& json, std::vector<std::vector<double>>& out)
{
    if (!json.isArray())
        return false;
    for (const JsonValue& element : json.toArray()) {
        std::vector<double> sample;
        if (!decode(element, sample))
            return false;
        out.push_back(std::move(sample));
    }
    return true;
}

} // namespace

std::optional<InputEvent::Kind> InputEvent::kindFromRawValue(QStringView raw)
{
    for (const auto& [kind, name] : kKindNames) {
        if (raw == QStringView(name))
            return kind;
    }
    return std::nullopt;
}

QString InputEvent::rawValue(Kind kind)
{
    for (const auto& [candidate, name] : kKindNames) {
        if (candidate == kind)
            return QString::fromUtf16(name);
    }
    return {};
}

JsonObject InputEvent::toJson() const
{
    JsonObject object{{QStringLiteral("kind"), rawValue(kind)},
                      {QStringLiteral("t"), t},
                      {QStringLiteral("x"), x},
                      {QStringLiteral("y"), y}};
    forEachOptional(*this, [&object](const char16_t* key, const auto& field) {
        if (field)
            object.insert(QString::fromUtf16(key), encode(*field));
    });
    return object;
}

Result<std::vector<InputEvent>> InputEvent::listFromJsonText(QByteArrayView utf8)
{
    std::vector<InputEvent> events;
    const Status read = forEachJsonArrayElement(utf8, [&events](JsonValue item) -> Status {
        std::optional<InputEvent> event = fromJson(item);
        if (!event)
            return Error{ErrorKind::Malformed,
                         QStringLiteral("event %1 does not decode").arg(events.size() + 1)};
        events.push_back(std::move(*event));
        return {};
    });
    if (!read)
        return Error{ErrorKind::Malformed, read.error().message};
    return events;
}

Result<std::vector<InputEvent>> InputEvent::readSessionEvents(const QString& folder)
{
    const Result<QByteArray> bytes =
        SessionFiles::readSessionFile(folder, SessionFiles::kRawEvents);
    if (!bytes)
        return bytes.error();
    Result<std::vector<InputEvent>> events = listFromJsonText(*bytes);
    if (!events)
        return Error{ErrorKind::Malformed,
                     SessionFiles::kRawEvents + QStringLiteral(": ") + events.error().message};
    return events;
}

std::size_t InputEvent::mostFor(double recordedSeconds)
{
    const double most = recordedSeconds * kMostPerRecordedSecond;
    // Also for a length that is not a number: the comparisons are false.
    if (!(most > double(kEventsOfAnyRecording)))
        return kEventsOfAnyRecording;
    return most < double(kMostOfAnyRecording) ? std::size_t(most) : kMostOfAnyRecording;
}

std::size_t InputEvent::keepWhatARecordingHolds(std::vector<InputEvent>& events,
                                                double recordedSeconds)
{
    const std::size_t most = mostFor(recordedSeconds);
    if (events.size() <= most)
        return 0;
    const std::size_t dropped = events.size() - most;
    events.resize(most);
    return dropped;
}

std::optional<InputEvent> InputEvent::fromJson(const JsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const JsonObject& object = json.toObject();
    const std::optional<QString> kindName = object.value(QStringLiteral("kind")).stringValue();
    const std::optional<Kind> parsedKind = kindName ? kindFromRawValue(*kindName) : std::nullopt;
    if (!parsedKind)
        return std::nullopt;
    InputEvent event;
    event.kind = *parsedKind;
    for (const auto& [key, target] :
         {std::pair{u"t", &event.t}, std::pair{u"x", &event.x}, std::pair{u"y", &event.y}}) {
        if (!decode(object.value(QString::fromUtf16(key)), *target))
            return std::nullopt;
    }
    bool valid = true;
    forEachOptional(event, [&](const char16_t* key, auto& field) {
        const JsonValue& value = object.value(QString::fromUtf16(key));
        if (value.isNull())
            return;
        typename std::remove_reference_t<decltype(field)>::value_type decoded{};
        if (decode(value, decoded))
            field = std::move(decoded);
        else
            valid = false;
    });
    if (!valid)
        return std::nullopt;
    return event;
}

std::optional<QString> elementLabel(const std::optional<QString>& element)
{
    if (!element)
        return std::nullopt;
    const qsizetype open = element->indexOf(u'「');
    const qsizetype close = element->lastIndexOf(u'」');
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    QString inner =
        text::trimSpacesAndTabs(QStringView(*element).sliced(open + 1, close - open - 1));
    if (inner.endsWith(u'…'))
        inner.chop(1);
    return inner;
}

} // namespace quillon
