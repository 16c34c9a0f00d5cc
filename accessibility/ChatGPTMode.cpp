/*
 * Works out the chat application's mode by trying sources in order of cost and stopping at the
 * first decision. readChatGPTMode() times the read and passes one ChatGPTModeRead to decide(),
 * which fills it in along the way. decide() tries the label words, then the starting element, then
 * the surroundings found by climb(), and last the deferred landmarks. One ModeWalk serves all the
 * walks, so counters, budget and deadline run on from one to the next, and once budgetHit is set
 * no further walk starts. If nothing decides, walkStopReason() judges from what was gathered.
 */
#include "accessibility/ChatGPTMode.h"

#include "accessibility/ChatGPTModeRules.h"
#include "accessibility/FocusProbe.h"
#include "core/Clock.h"

#include <deque>

namespace quillon::AX {

namespace {

constexpr double kApplicationTimeout = 0.3;
// climb() tests the level count before raising it, so as many as 40 parents can be visited.
constexpr int kClimbLevels = 39;
constexpr int kMarkTitleLength = 40;
constexpr int kHintPrintLength = 40;
// This bound only chooses the word "look" or "skip" in the diagnostics; chatGPTWalkStep() decides
// what really happens to a list. The two have to agree for the printed line to be true.
constexpr qint64 kLongList = 9;

const QStringList kLabelAttributes = {"AXDescription", "AXTitle", "AXPlaceholderValue"};
const QStringList kWalkAttributes = {"AXRole", "AXSubrole", "AXTitle", "AXDescription"};
const QSet<QString> kModeControlRoles = {"AXButton", "AXCheckBox", "AXPopUpButton", "AXMenuButton"};

// Shortens roles for the diagnostics: "AXCheckBox" becomes "CheckBox", and a role without the
// prefix is kept whole.
QString withoutAX(const QString& role)
{
    return role.startsWith(u"AX") ? role.mid(2) : role;
}

using Decision = std::pair<std::optional<bool>, QString>;

// The walks of one read: they share its counters, its deadline and its budget.
class ModeWalk
{
public:
    // The read is held by reference and updated during the walks, so it must outlive the walker.
    ModeWalk(ChatGPTModeRead& read, int budget, double deadline)
        : m_read(read)
        , m_budget(budget)
        , m_deadline(deadline)
    {
    }

    // Takes elements from the front and adds children at the back, so nearer elements are examined
    // first. An empty result means either that the queue ran out or that a limit was reached;
    // callers tell these apart by budgetHit. With descend false only the elements passed in are
    // examined.
    std::optional<Decision> walk(std::deque<AXElement> queue, bool descend)
    {
        while (!queue.empty()) {
            const AXElement element = std::move(queue.front());
            queue.pop_front();
            // The deadline is tested before an element's reads begin, so reads already under way
            // can still run past it.
            if (currentClock().uptime() > m_deadline) {
                budgetHit = true;
                return std::nullopt;
            }
            // values() returns one entry per name whatever happens, so the fixed indexes 0 to 3
            // are valid even after a stall. They follow the order of kWalkAttributes.
            const std::vector<std::optional<AXValue>> facts = values(element, kWalkAttributes);
            const QString role = stringValue(facts[0]).value_or(QString());
            const std::optional<QString> subrole = stringValue(facts[1]);
            const bool listLike = role == u"AXList" || role == u"AXOutline";
            qint64 childCount = 0;
            // Counting children costs an extra call, so it is made for lists and outlines alone. A
            // failed count is taken as 0, which the diagnostics show as "look".
            if (listLike) {
                const platform::AXResult<qint64> count =
                    api().attributeValueCount(element, QStringLiteral("AXChildren"));
                childCount = count.ok() ? count.value : 0;
                m_read.lists.append(withoutAX(role) + '(' + QString::number(childCount) + ") " +
                                    (childCount < kLongList ? "look" : "skip"));
            }
            bool isList = false;
            switch (chatGPTWalkStep(role, subrole, childCount, isList)) {
            case ChatGPTWalk::leaf:
                continue;
            case ChatGPTWalk::skip:
                ++m_read.skipped;
                continue;
            case ChatGPTWalk::later:
                ++m_read.later;
                // The landmark itself is put aside unexamined; decide() later walks its children
                // if the budget allows.
                deferred.push_back(element);
                continue;
            case ChatGPTWalk::look:
                break;
            }
            // Only elements that are really looked at use up the budget; leaves, skipped items and
            // deferred landmarks do not. With a budget of 300, the 300th element is still examined
            // and the next one to reach this test ends the walk.
            if (m_read.seen >= m_budget) {
                budgetHit = true;
                return std::nullopt;
            }
            ++m_read.seen;
            if (kModeControlRoles.contains(role)) {
                if (std::optional<Decision> decision = lookAtControl(element, role, facts))
                    return decision;
                // The children of a mode control are not queued, since its own title and state are
                // all that is judged.
                continue;
            }
            if (descend) {
                for (const AXElement& child : elementsAttribute(element, "AXChildren"))
                    queue.push_back(child);
            }
        }
        return std::nullopt;
    }

    // Set for a passed deadline as well as for a spent element budget, and never cleared, so it
    // stops the later stages too.
    bool budgetHit = false;
    bool sawWorkControl = false;
    std::vector<AXElement> deferred;

private:
    // Returns a decision only for a definite mark. A work-only control is remembered in
    // sawWorkControl and the walk goes on, so a checked "Chat" box found later still wins.
    std::optional<Decision> lookAtControl(const AXElement& element, const QString& role,
                                          const std::vector<std::optional<AXValue>>& facts)
    {
        // The description stands in only when the title is not readable as text; an empty title is
        // kept as it is.
        const QString title =
            stringValue(facts[2]).value_or(stringValue(facts[3]).value_or(QString()));
        bool checked = false;
        if (role == u"AXCheckBox") {
            // The value is read for check boxes alone and is not part of the batch, which saves
            // other controls a field they do not need. Only the number 1 counts as checked.
            const std::optional<AXValue> value = attribute(element, QStringLiteral("AXValue"));
            const qint64* number = value ? platform::valueAs<qint64>(*value) : nullptr;
            checked = number && *number == 1;
        }
        const std::optional<ChatGPTModeMark> mark = modeMark(role, title, checked);
        if (!mark)
            return std::nullopt;
        m_read.marks.append(withoutAX(role) + ':' + title.left(kMarkTitleLength) +
                            (checked ? "(on)" : ""));
        switch (*mark) {
        case ChatGPTModeMark::chat:
            return Decision{false, QStringLiteral("chat_checked")};
        case ChatGPTModeMark::work:
            return Decision{true, role == u"AXPopUpButton" ? QStringLiteral("codex_mode")
                                                           : QStringLiteral("work_checked")};
        case ChatGPTModeMark::workHint:
            sawWorkControl = true;
            break;
        }
        return std::nullopt;
    }

    ChatGPTModeRead& m_read;
    const int m_budget;
    const double m_deadline;
};

QString labelHint(const AXElement& focused)
{
    std::vector<AXElement> sources = {focused};
    // The editable ancestor may be the focused element itself; comparing them keeps the same
    // labels from being read and added twice.
    if (std::optional<AXElement> editable = elementAttribute(focused, editableAncestorAttribute());
        editable && *editable != focused)
        sources.push_back(*editable);
    QStringList words;
    for (const AXElement& source : sources) {
        for (const QString& name : kLabelAttributes) {
            if (std::optional<QString> text = stringAttribute(source, name))
                words.append(*text);
        }
    }
    return words.join(' ').toLower();
}

// Climbs from the focus, walking each level's other children; a decision ends the read.
std::optional<Decision> climb(ModeWalk& walker, ChatGPTModeRead& read, const AXElement& focused)
{
    // For a field in a group in a window, the first level walks the group's other children and the
    // second the window's other children. The loop then stops because the current element is the
    // window.
    AXElement current = focused;
    while (read.levels <= kClimbLevels) {
        if (stringAttribute(current, QStringLiteral("AXRole")) == QStringLiteral("AXWindow"))
            break;
        const std::optional<AXElement> parent = elementAttribute(current, "AXParent");
        if (!parent ||
            stringAttribute(*parent, QStringLiteral("AXRole")) == QStringLiteral("AXApplication"))
            break;
        ++read.levels;
        std::deque<AXElement> siblings;
        for (const AXElement& child : elementsAttribute(*parent, "AXChildren")) {
            // The branch just climbed out of is left out, so it is not examined again and does not
            // use up the budget twice.
            if (child != current)
                siblings.push_back(child);
        }
        if (std::optional<Decision> decision = walker.walk(std::move(siblings), true))
            return decision;
        if (walker.budgetHit)
            break;
        current = *parent;
    }
    return std::nullopt;
}

// The order matters: cheap label words come first, and the deferred landmarks come last so that
// they cannot spend the budget before the focus's surroundings have been searched.
Decision decide(ChatGPTModeRead& read, qint64 pid, int budget, double deadline)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kApplicationTimeout);
    const std::optional<AXElement> focused = elementAttribute(application, "AXFocusedUIElement");
    if (focused) {
        read.focusRole = stringAttribute(*focused, QStringLiteral("AXRole"));
        read.hint = labelHint(*focused);
    }
    // The hint is already lower-cased, so a plain substring test is enough; a label holding
    // "Workspace" also matches.
    if (read.hint.contains(u"work"))
        return {true, QStringLiteral("hint_word")};
    std::optional<AXElement> start = focused;
    if (!start)
        start = elementAttribute(application, "AXFocusedWindow");
    if (!start)
        start = elementAttribute(application, "AXMainWindow");
    if (!start)
        return {read.hint.isEmpty() ? std::nullopt : std::optional(false),
                QStringLiteral("no_window")};
    ModeWalk walker(read, budget, deadline);
    // A focused element is examined alone, because climb() covers its surroundings. A window used
    // in its place is walked downwards, as there is no focus to climb from.
    if (std::optional<Decision> decision = walker.walk({*start}, !focused))
        return *decision;
    if (focused && !walker.budgetHit) {
        if (std::optional<Decision> decision = climb(walker, read, *focused))
            return *decision;
    }
    if (!walker.budgetHit) {
        // Children are gathered from all the deferred landmarks before walking, so they share one
        // queue. Landmarks met during this last walk are counted but not revisited.
        std::deque<AXElement> later;
        for (const AXElement& element : std::vector<AXElement>(walker.deferred)) {
            for (const AXElement& child : elementsAttribute(element, "AXChildren"))
                later.push_back(child);
        }
        if (std::optional<Decision> decision = walker.walk(std::move(later), true))
            return *decision;
    }
    return walkStopReason(walker.sawWorkControl, walker.budgetHit, read.hint);
}

} // namespace

QString ChatGPTModeRead::description() const
{
    const QString workText = !work ? QStringLiteral("nil") : *work ? "work" : "chat";
    return "work=" + workText + " reason=" + reason + " hint=\"" + hint.left(kHintPrintLength) +
           "\" focus=" + focusRole.value_or("-") + " levels=" + QString::number(levels) +
           " seen=" + QString::number(seen) + " skipped=" + QString::number(skipped) + " lists=[" +
           lists.join(", ") + "] later=" + QString::number(later) + " marks=[" + marks.join(", ") +
           "] " + QString::asprintf("%.0fms", ms);
}

// Times are in seconds: a limit of 0.15 gives a deadline 0.15 s after the start, while ms is
// multiplied up to 150 for the same span. Without the accessibility permission no element is read,
// and the result keeps its default reason "untrusted" with no mode.
ChatGPTModeRead readChatGPTMode(qint64 pid, int budget, double timeLimit)
{
    const double start = currentClock().uptime();
    ChatGPTModeRead read;
    if (isProcessTrusted())
        std::tie(read.work, read.reason) = decide(read, pid, budget, start + timeLimit);
    read.ms = (currentClock().uptime() - start) * 1000;
    return read;
}

} // namespace quillon::AX
