// Which application a notification came from, read from the texts around a focused reply
// field: a notification's description names its application first, then the sender.
#include "paste/FocusDecision.h"

#include "accessibility/AX.h"
#include "core/Clock.h"
#include "platform/Process.h"

#include <deque>

namespace quillon {

namespace {

// Limits one read, while kInspectLimit bounds the whole walk. The deadline is looked at between
// reads, so a read begun just before 0.1 s may run on for its own 0.05 s.
constexpr double kMessageTimeout = 0.05;
constexpr double kFocusedMessageTimeout = 0.3;
constexpr double kInspectLimit = 0.1;
constexpr int kMostAncestors = 6;
constexpr int kMostDescendants = 30;
constexpr int kDescendantTexts = 2;

// One bounded read: skipped attributes answer nothing, anything else ends the walk.
class BoundedReader
{
public:
    explicit BoundedReader(double timeLimit)
        : m_deadline(currentClock().uptime() + timeLimit)
    {
    }
    bool ended() const { return m_ended; }

    std::optional<platform::AXValue> read(platform::AXElement element, const QString& name)
    {
        // Ending is permanent: later reads return at once without another accessibility call, and
        // the loops in inspectFocus stop on ended().
        if (m_ended || currentClock().uptime() > m_deadline) {
            m_ended = true;
            return std::nullopt;
        }
        element.setMessagingTimeout(kMessageTimeout);
        const platform::AXResult<platform::AXValue> result = AX::api().copyAttribute(element, name);
        if (result.ok())
            return result.value;
        // A missing attribute is ordinary and the walk goes on. Other errors, such as a process
        // that does not answer, would probably repeat on its other elements and use up the time.
        if (result.error != platform::AXError::attributeUnsupported &&
            result.error != platform::AXError::noValue)
            m_ended = true;
        return std::nullopt;
    }
    std::optional<QString> text(const platform::AXElement& element, const QString& name)
    {
        const auto value = read(element, name);
        return value ? AX::stringValue(value) : std::nullopt;
    }

private:
    double m_deadline;
    bool m_ended = false;
};

// The names a notification may be matched with: regular applications with a name, without this
// process.
QStringList candidateNames()
{
    QStringList names;
    const qint64 own = platform::process::currentPid();
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.policy == platform::RunningApplication::Policy::Regular && app.pid != own &&
            !app.localizedName.isEmpty())
            names << app.localizedName;
    }
    return names;
}

} // namespace

// Climbs from the field towards its window, then searches down from the highest element reached.
// Running out of time does not discard the texts gathered so far; they are still matched.
std::optional<QString> FocusDecision::inspectFocus(const platform::AXElement& focused,
                                                   double timeLimit)
{
    BoundedReader reader(timeLimit);
    QStringList above;
    platform::AXElement root = focused;
    for (int level = 0; level < kMostAncestors && !reader.ended(); ++level) {
        // Level 0 is the reply field itself, whose own description and title are left out.
        if (level > 0) {
            for (const char* name : {"AXDescription", "AXTitle"}) {
                if (const auto text = reader.text(root, QString::fromLatin1(name)))
                    above << firstSegment(*text);
            }
        }
        if (reader.text(root, QStringLiteral("AXRole")) == u"AXWindow")
            break;
        const std::optional<platform::AXElement> parent =
            AX::elementValue(reader.read(root, QStringLiteral("AXParent")));
        // At the last level the root stays where it is, so the climb covers the field and up to
        // five ancestors, and the downward search starts from an element already read.
        if (!parent || level + 1 == kMostAncestors)
            break;
        root = *parent;
    }

    QStringList below;
    if (!reader.ended()) {
        std::deque<platform::AXElement> queue{root};
        // Breadth first: children join the back of the queue, so texts near the root come before
        // deeper ones. A text whose first segment is empty also counts towards the two.
        for (int visited = 0; !queue.empty() && visited < kMostDescendants &&
                              below.size() < kDescendantTexts && !reader.ended();
             ++visited) {
            const platform::AXElement element = std::move(queue.front());
            queue.pop_front();
            // The field's own value is skipped, but its children are still queued below.
            if (!(element == focused) &&
                reader.text(element, QStringLiteral("AXRole")) == u"AXStaticText") {
                if (const auto value = reader.text(element, QStringLiteral("AXValue")))
                    below << firstSegment(*value);
            }
            if (const auto children = reader.read(element, QStringLiteral("AXChildren"))) {
                if (const auto* list = platform::valueAs<platform::AXElementList>(*children))
                    queue.insert(queue.end(), list->cbegin(), list->cend());
            }
        }
    }
    QStringList texts;
    // The order is a ranking, since findAppName stops at the first text that names an application:
    // nearest ancestor first, then outwards, then the texts below.
    for (const QString& text : above + below) {
        if (!text.isEmpty())
            texts << text;
    }
    return findAppName(texts, candidateNames());
}

std::optional<QString> FocusDecision::focusedNotificationSource()
{
    if (!AX::isProcessTrusted())
        return std::nullopt;
    std::optional<platform::AXElement> focused = AX::systemFocusedElement();
    if (!focused)
        return std::nullopt;
    focused->setMessagingTimeout(kFocusedMessageTimeout);
    return inspectFocus(*focused, kInspectLimit);
}

QString FocusDecision::firstSegment(const QString& text)
{
    static const QList<QChar> separators = {u',', u'，', u'、', u'\n'};
    qsizetype start = 0;
    // Runs one step past the last character so that the end of the text closes the final piece.
    // Empty pieces are passed over: ",Mail,Ann" gives "Mail".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !separators.contains(text.at(i)))
            continue;
        if (i > start)
            return text.mid(start, i - start).trimmed();
        start = i + 1;
    }
    return {};
}

// In "Mail Pro, Ann" the names "Mail" and "Mail Pro" both start at offset 0, and the longer is
// returned. Matching is by case-sensitive substring, and a later text is looked at when the
// earlier ones name nothing.
std::optional<QString> FocusDecision::findAppName(const QStringList& texts,
                                                  const QStringList& names)
{
    for (const QString& text : texts) {
        std::optional<QString> best;
        qsizetype bestOffset = 0;
        for (const QString& name : names) {
            if (name.size() < 2)
                continue;
            const qsizetype offset = text.indexOf(name);
            if (offset < 0)
                continue;
            if (!best || offset < bestOffset ||
                (offset == bestOffset && name.size() > best->size())) {
                best = name;
                bestOffset = offset;
            }
        }
        if (best)
            return best;
    }
    return std::nullopt;
}

} // namespace quillon
