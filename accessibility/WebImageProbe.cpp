#include "accessibility/WebImageProbe.h"

#include "core/Clock.h"

#include <deque>

namespace quillon::AX {

namespace {

constexpr double kFieldTimeout = 0.15;
constexpr int kAreaClimb = 6;
constexpr int kImageBudget = 800;
constexpr double kImageSeconds = 0.25;
constexpr double kCountedTimeout = 0.1;
constexpr double kHeightGrowth = 8;

bool isSingleLineRole(const QString& role)
{
    return role == u"AXTextField" || role == u"AXSearchField" || role == u"AXComboBox";
}

// The marker is opaque: a point, size, range or error in its slot is not one.
std::optional<AXValue> markerValue(const std::optional<AXValue>& value)
{
    if (!value || std::holds_alternative<platform::AXError>(*value) ||
        std::holds_alternative<QPointF>(*value) || std::holds_alternative<QSizeF>(*value) ||
        std::holds_alternative<AXRange>(*value))
        return std::nullopt;
    return value;
}

// The field's child on the path to the web area; the 6th ancestor when no web area is met.
AXElement areaOf(const AXElement& focus)
{
    AXElement current = focus;
    for (int climbed = 0; climbed < kAreaClimb; ++climbed) {
        std::optional<AXElement> parent = elementAttribute(current, QStringLiteral("AXParent"));
        if (!parent)
            return current;
        parent->setMessagingTimeout(kFieldTimeout);
        if (stringAttribute(*parent, QStringLiteral("AXRole")) == QStringLiteral("AXWebArea"))
            return current;
        current = *parent;
    }
    return current;
}

template<typename T> bool bothKnown(const std::optional<T>& before, const std::optional<T>& after)
{
    return before.has_value() && after.has_value();
}

} // namespace

std::optional<WebImageProbe> probeWebImageField(WebProbeDepth depth)
{
    if (!isProcessTrusted())
        return std::nullopt;
    std::optional<AXElement> focus = systemFocusedElement();
    if (!focus)
        return std::nullopt;
    focus->setMessagingTimeout(kFieldTimeout);
    const std::vector<std::optional<AXValue>> read = values(
        *focus, {QStringLiteral("AXRole"), QStringLiteral("AXNumberOfCharacters"),
                 QStringLiteral("AXSize"), QStringLiteral("AXSubrole"), protectedContentAttribute(),
                 QStringLiteral("AXChildren"), attributeName("selectedTextMarkerRange")});
    const std::optional<QString> role = stringValue(read[0]);
    if (!role)
        return std::nullopt;
    WebImageProbe probe;
    probe.focus = *focus;
    probe.singleLine = isSingleLineRole(*role);
    probe.secure = *role == u"AXSecureTextField" ||
                   stringValue(read[3]) == QStringLiteral("AXSecureTextField") ||
                   boolValue(read[4]) == true;
    if (depth == WebProbeDepth::quick)
        return probe;
    const AXElement area = areaOf(*focus);
    probe.caret = markerValue(read[6]);
    probe.images = countImages(area, kImageBudget, kImageSeconds);
    if (read[1])
        if (const qint64* length = platform::valueAs<qint64>(*read[1]))
            probe.length = *length;
    if (const std::optional<QSizeF> size = sizeValue(read[2]))
        probe.height = size->height();
    if (area != *focus) {
        if (const std::optional<QSizeF> size = sizeValue(attribute(area, QStringLiteral("AXSize"))))
            probe.areaHeight = size->height();
    }
    if (read[5])
        if (const AXElementList* children = platform::valueAs<AXElementList>(*read[5]))
            probe.children = children->size();
    return probe;
}

std::optional<qint64> countImages(const AXElement& root, int maxElements, double timeLimit)
{
    const double deadline = currentClock().uptime() + timeLimit;
    int budget = std::max(maxElements, 0);
    qint64 count = 0;
    std::deque<AXElement> queue = {root};
    const QStringList names = {QStringLiteral("AXRole"), QStringLiteral("AXChildren")};
    while (!queue.empty()) {
        if (budget == 0 || currentClock().uptime() >= deadline)
            return std::nullopt;
        AXElement element = std::move(queue.front());
        queue.pop_front();
        --budget;
        element.setMessagingTimeout(kCountedTimeout);
        const platform::AXBatch batch = api().copyAttributes(element, names);
        if (batch.error != AXError::success || batch.values.size() != 2)
            return std::nullopt;
        if (const QString* role = platform::valueAs<QString>(batch.values[0]);
            role && *role == u"AXImage")
            ++count;
        if (const AXElementList* children = platform::valueAs<AXElementList>(batch.values[1]))
            queue.insert(queue.end(), children->begin(), children->end());
    }
    return count;
}

QString webStepVerdictName(WebStepVerdict verdict)
{
    switch (verdict) {
    case WebStepVerdict::paste:
        return QStringLiteral("paste");
    case WebStepVerdict::unreadable:
        return QStringLiteral("unreadable");
    case WebStepVerdict::focusMoved:
        return QStringLiteral("focusMoved");
    case WebStepVerdict::singleLine:
        return QStringLiteral("singleLine");
    case WebStepVerdict::secure:
        return QStringLiteral("secure");
    }
    return {};
}

WebStepVerdict webStepVerdict(const std::optional<AXElement>& focusAtPaste,
                              const std::optional<WebImageProbe>& probe)
{
    if (!focusAtPaste || focusAtPaste->isNull() || !probe)
        return WebStepVerdict::unreadable;
    if (probe->focus != *focusAtPaste)
        return WebStepVerdict::focusMoved;
    if (probe->secure)
        return WebStepVerdict::secure;
    if (probe->singleLine)
        return WebStepVerdict::singleLine;
    return WebStepVerdict::paste;
}

std::optional<bool> compareWebProbes(const WebImageProbe& before,
                                     const std::optional<WebImageProbe>& after)
{
    if (!after || before.focus != after->focus)
        return std::nullopt;
    if (bothKnown(before.images, after->images) && *after->images > *before.images)
        return true;
    if (bothKnown(before.length, after->length) && *after->length != *before.length)
        return true;
    if (bothKnown(before.height, after->height) && *after->height - *before.height >= kHeightGrowth)
        return true;
    if (bothKnown(before.areaHeight, after->areaHeight) &&
        *after->areaHeight - *before.areaHeight >= kHeightGrowth)
        return true;
    if (bothKnown(before.children, after->children) && *after->children > *before.children)
        return true;
    if (bothKnown(before.caret, after->caret) && *before.caret != *after->caret)
        return true;
    if (!bothKnown(before.images, after->images) || !bothKnown(before.length, after->length))
        return std::nullopt;
    return false;
}

} // namespace quillon::AX
