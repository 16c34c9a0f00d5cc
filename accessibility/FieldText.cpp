#include "accessibility/FieldText.h"

#include "core/Clock.h"

#include <deque>

namespace quillon::AX {

namespace {

constexpr double kWalkBudget = 0.12;
constexpr double kWalkMinimumLeft = 0.01;
constexpr int kWalkElementLimit = 40;
constexpr int kWalkExpandedDepth = 2;
const QString kPlaceholderClass = QStringLiteral("placeholder");

struct Queued
{
    AXElement element;
    int depth;
    bool inside;
};

PlaceholderWalk endWalk(AXElement& field, std::optional<std::vector<PlaceholderWalkEntry>> entries,
                        const QString& label)
{
    field.setMessagingTimeout(platform::Accessibility::kSystemWideTimeout);
    return {std::move(entries), label};
}

QString labelOf(AXError error)
{
    return error == AXError::cannotComplete ? QStringLiteral("timeout") : QStringLiteral("error");
}

} // namespace

bool isSecureRole(const std::optional<QString>& role, const std::optional<QString>& subrole)
{
    return role == u"AXSecureTextField" || subrole == u"AXSecureTextField";
}

PlaceholderWalk placeholderWalk(AXElement field)
{
    const double deadline = currentClock().uptime() + kWalkBudget;
    auto left = [deadline] { return deadline - currentClock().uptime(); };
    if (left() <= kWalkMinimumLeft)
        return endWalk(field, std::nullopt, "timeout");
    field.setMessagingTimeout(left());
    const platform::AXResult<AXValue> children = api().copyAttribute(field, "AXChildren");
    if (!children.ok())
        return endWalk(field, std::nullopt, labelOf(children.error));
    const auto* list = platform::valueAs<AXElementList>(children.value);
    if (!list)
        return endWalk(field, std::nullopt, "error");
    std::deque<Queued> queue;
    for (const AXElement& child : *list)
        queue.push_back({child, 1, false});

    std::vector<PlaceholderWalkEntry> entries;
    const QStringList names = {"AXRole", "AXValue", editableAncestorAttribute(), "AXChildren",
                               classListAttribute()};
    for (int visited = 0; !queue.empty(); ++visited) {
        if (visited >= kWalkElementLimit || left() <= kWalkMinimumLeft)
            return endWalk(field, std::nullopt, "timeout");
        Queued entry = std::move(queue.front());
        queue.pop_front();
        entry.element.setMessagingTimeout(left());
        const platform::AXBatch batch = api().copyAttributes(entry.element, names);
        if (batch.error != AXError::success)
            return endWalk(field, std::nullopt, labelOf(batch.error));
        if (batch.values.size() != 5)
            return endWalk(field, std::nullopt, "error");
        const std::optional<QString> role = stringValue(batch.values[0]);
        if (!role)
            return endWalk(field, std::nullopt, "error");
        const QStringList classes = platform::valueAs<QStringList>(batch.values[4])
                                        ? *platform::valueAs<QStringList>(batch.values[4])
                                        : QStringList{};
        const bool inside = entry.inside || classes.contains(kPlaceholderClass);
        if (*role == u"AXStaticText") {
            entries.push_back({stringValue(batch.values[1]).value_or(QString()),
                               elementValue(batch.values[2]).has_value(), inside});
            continue;
        }
        if (entry.depth > kWalkExpandedDepth)
            continue;
        if (const auto* kids = platform::valueAs<AXElementList>(batch.values[3])) {
            for (const AXElement& child : *kids)
                queue.push_back({child, entry.depth + 1, inside});
        }
    }
    if (entries.empty())
        return endWalk(field, std::nullopt, "error");
    return endWalk(field, std::move(entries), "finished");
}

std::optional<QString> fieldText(AXElement element, qint64 maximum, std::optional<double> timeout)
{
    if (timeout)
        element.setMessagingTimeout(*timeout);
    auto finish = [&](std::optional<QString> text) {
        if (timeout)
            element.setMessagingTimeout(platform::Accessibility::kSystemWideTimeout);
        return text;
    };
    const QStringList names = {"AXRole", "AXSubrole", protectedContentAttribute(),
                               "AXNumberOfCharacters"};
    std::vector<std::optional<AXValue>> facts(4);
    platform::AXBatch batch = api().copyAttributes(element, names);
    if (batch.error == AXError::success && batch.values.size() == 4) {
        for (std::size_t i = 0; i < 4; ++i)
            facts[i] = std::move(batch.values[i]);
    } else {
        for (std::size_t i = 0; i < 4; ++i)
            facts[i] = attribute(element, names[qsizetype(i)]);
    }
    if (isSecureRole(stringValue(facts[0]), stringValue(facts[1])) || boolValue(facts[2]) == true)
        return finish(std::nullopt);
    if (const qint64* count = facts[3] ? platform::valueAs<qint64>(*facts[3]) : nullptr;
        count && *count > maximum)
        return finish(std::nullopt);
    std::optional<QString> value = stringAttribute(element, "AXValue");
    if (!value || value->size() > maximum)
        return finish(std::nullopt);
    return finish(std::move(value));
}

} // namespace quillon::AX
