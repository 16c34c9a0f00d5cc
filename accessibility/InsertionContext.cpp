/*
 * Reads the focused field in two rounds and cuts out the text on either side of the selection. The
 * first round asks only for the role and protection, so a password field is refused before its
 * value is requested. When the check is wanted, the placeholder evidence goes to isPlaceholderOnly
 * as callbacks, which run only if the decision needs them.
 */
#include "accessibility/InsertionContext.h"

#include "accessibility/FieldText.h"
#include "accessibility/PlaceholderDetection.h"
#include "core/Clock.h"
#include "core/Text.h"
#include "services/RecordingDiag.h"

#include <algorithm>
#include <cmath>

namespace quillon::AX {

std::optional<InsertionContext> insertionContext(qint64 before, qint64 after,
                                                 PlaceholderCheck check, RecordingDiag* diagnostics)
{
    if (!isProcessTrusted())
        return std::nullopt;
    const std::optional<AXElement> focused = systemFocusedElement();
    if (!focused)
        return std::nullopt;
    const auto basics = values(*focused, {"AXRole", "AXSubrole", protectedContentAttribute()});
    // Without a role a secure field cannot be ruled out, so the read ends here.
    if (!stringValue(basics[0]))
        return std::nullopt;
    if (isSecureRole(stringValue(basics[0]), stringValue(basics[1])) ||
        boolValue(basics[2]) == true)
        return std::nullopt;
    const auto facts = values(*focused, {"AXValue", "AXSelectedTextRange", "AXPlaceholderValue",
                                         classListAttribute(), "AXDescription"});
    const std::optional<QString> value = stringValue(facts[0]);
    const std::optional<AXRange> range = rangeValue(facts[1]);
    if (!value || !range)
        return std::nullopt;

    const qint64 n = value->size();
    // The reported range may not fit the value, so both ends are clamped to it. With 10 units,
    // location 8, length 5, before 3 and after 4, caret is 8, end 10, start 5 and afterEnd 10:
    // three units before, none after.
    const qint64 caret = std::clamp<qint64>(range->location, 0, n);
    const qint64 end = std::max(caret, std::min(n, range->location + range->length));
    const qint64 start = std::max<qint64>(0, caret - std::max<qint64>(0, before));
    const qint64 afterEnd = std::min(end + std::max<qint64>(0, after), n);
    const QString rawBefore = value->mid(start, caret - start);
    const QString rawAfter = value->mid(end, afterEnd - end);

    // Zero-width characters are removed after the cut, so before and after can be shorter than the
    // counts asked for.
    InsertionContext context{text::stripZeroWidth(rawBefore), text::stripZeroWidth(rawAfter), rawBefore, *value,
                             focused};
    if (check == PlaceholderCheck::skip)
        return context;

    // These values stay when the decision is made without a walk, which tells that case from a
    // very quick walk.
    QString walkLabel = QStringLiteral("skipped");
    std::int64_t walkMs = 0;
    PlaceholderEvidence evidence;
    // The callbacks capture locals by reference, so evidence must not be kept beyond this call.
    evidence.walk = [&]() {
        const double started = currentClock().uptime();
        PlaceholderWalk walk = placeholderWalk(*focused);
        walkLabel = walk.label;
        walkMs = std::llround((currentClock().uptime() - started) * 1000);
        return std::move(walk.entries);
    };
    evidence.classes = [&]() {
        const auto* classes = facts[3] ? platform::valueAs<QStringList>(*facts[3]) : nullptr;
        return classes ? *classes : QStringList{};
    };
    evidence.description = [&]() { return stringValue(facts[4]); };
    const bool placeholderOnly =
        isPlaceholderOnly(*value, range->location, stringValue(facts[2]), evidence);
    if (diagnostics) {
        diagnostics->set("paste_placeholder_walk", walkLabel);
        diagnostics->set("paste_placeholder_walk_ms", walkMs);
        diagnostics->set("paste_placeholder_only", placeholderOnly);
    }
    // Only the two shaped texts are emptied; rawBefore and value still hold the placeholder as
    // read.
    if (placeholderOnly) {
        context.before.clear();
        context.after.clear();
    }
    return context;
}

} // namespace quillon::AX
