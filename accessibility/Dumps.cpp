/*
 * Prints accessibility trees, focus chains and window contents as text for diagnosis. Each entry
 * point starts from a process id, an element or a screen rectangle, reads attributes live and
 * collects lines that are joined or returned. dumpFocus() falls back to dumpTree() when no focus
 * can be read, and dumpWindows() combines dumpInputs() with its own scan for controls. Limits on
 * lines, depth and visits bound the recursion, because the trees belong to other applications and
 * can be very large.
 */
#include "accessibility/Dumps.h"

#include "accessibility/ElementFacts.h"
#include "accessibility/FieldText.h"
#include "accessibility/FocusProbe.h"

#include <deque>
#include <set>
#include <unordered_map>

namespace quillon::AX {

namespace {

constexpr double kFocusDumpTimeout = 1.0;
constexpr double kWindowDumpTimeout = 2.0;
constexpr int kFocusDumpLevels = 4;
constexpr qsizetype kTreeLineLimit = 300;
// The depth is tested after the line is written, so elements at depth 12 are still printed but
// their children are not.
constexpr int kTreeDepthLimit = 11;
constexpr int kInputsVisitLimit = 20000;
constexpr int kInputsDepthLimit = 60;
constexpr int kControlScanLimit = 6000;
constexpr qsizetype kFocusedPrintLimit = 100;
const QString kMasked = QStringLiteral("•••");
const QSet<QString> kControlRoles = {"AXButton", "AXCheckBox", "AXPopUpButton", "AXMenuButton",
                                     "AXRadioButton"};

QString orDash(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("-"));
}

// An element is guarded by its role or subrole, or by the protected-content attribute. Comparing
// the optional with true makes a missing attribute count as unprotected.
bool isGuarded(const AXElement& element)
{
    return isSecureRole(stringAttribute(element, "AXRole"),
                        stringAttribute(element, "AXSubrole")) ||
           boolAttribute(element, protectedContentAttribute()) == true;
}

// The names are tried in order of preference, and an empty text is passed over like a missing one.
QString firstNonEmpty(const AXElement& element, const QStringList& names, qsizetype length)
{
    for (const QString& name : names) {
        if (auto text = stringAttribute(element, name); text && !text->isEmpty())
            return text->left(length);
    }
    return {};
}

} // namespace

// Missing attributes leave empty columns, so each part keeps its position between the separators.
QString describeElement(const AXElement& element)
{
    QStringList parts;
    for (const char* name :
         {"AXRole", "AXSubrole", "AXRoleDescription", "AXTitle", "AXDescription"})
        parts << stringAttribute(element, name).value_or(QString()).left(40);
    return parts.join(" | ");
}

// Samples the rectangle row by row and gives a line for each new description, with the coordinates
// of the first point that hit it. Lines are told apart by text, so two elements with equal
// descriptions share one.
QStringList describeAncestors(const QRectF& rectangle, double step)
{
    QStringList lines;
    QSet<QString> seen;
    // A zero or negative step would never reach the far edge, and the loops below would not end.
    if (step <= 0)
        return lines;
    // Most grid points land on an element an earlier point already described; each description
    // costs a dozen round trips to the application, so it is read once per element.
    std::unordered_map<AXElement, QString, platform::AXElementHash> described;
    auto describeWithParent = [&](const AXElement& element) {
        if (const auto known = described.find(element); known != described.end())
            return known->second;
        QString description = describeElement(element);
        if (const auto parent = elementAttribute(element, "AXParent"))
            description += "    ⟵ " + describeElement(*parent);
        described.emplace(element, description);
        return description;
    };
    // Both edges are included: a width of 100 from 0 with a step of 50 samples x at 0, 50 and 100.
    for (double y = rectangle.top(); y <= rectangle.bottom(); y += step) {
        for (double x = rectangle.left(); x <= rectangle.right(); x += step) {
            const std::optional<AXElement> element = elementAtPoint(QPointF(x, y));
            if (!element)
                continue;
            const QString description = describeWithParent(*element);
            if (seen.contains(description))
                continue;
            seen.insert(description);
            lines << "(" + QString::number(qint64(x)) + "," + QString::number(qint64(y)) + ")  " +
                         description;
        }
    }
    return lines;
}

// Lists the focused element's attributes on one line, leaving out links to other elements,
// geometry and long values.
QString describeFocusedElement(qint64 pid)
{
    const std::optional<AXElement> focused =
        elementAttribute(api().application(pid), "AXFocusedUIElement");
    if (!focused)
        return QStringLiteral("no focused element");
    const bool guarded = isGuarded(*focused);
    QStringList kept;
    for (const QString& name : api().attributeNames(*focused).value) {
        const std::optional<AXValue> value = attribute(*focused, name);
        if (!value || std::holds_alternative<AXElement>(*value) ||
            std::holds_alternative<AXElementList>(*value))
            continue;
        // Line breaks become spaces so that the result stays on one line.
        QString printed = printedValue(*value).replace('\n', ' ');
        if (guarded && (name == u"AXValue" || name == u"AXSelectedText"))
            printed = kMasked;
        // The length is tested after masking, so a long guarded value still shows as the mask.
        // Other values of 100 characters or more are dropped whole, not cut.
        if (printed.size() >= kFocusedPrintLimit)
            continue;
        if (name.contains(u"Frame") || name.contains(u"Position") || name.contains(u"Size") ||
            name.contains(u"Range"))
            continue;
        kept << name + "=" + printed;
    }
    return "[focused] " + kept.join(" | ");
}

// Unlike describeElement(), this leaves out empty parts, so an element without labels or classes
// gives an empty string; dumpInputs() relies on that to print the bare role.
QString briefDescription(const AXElement& element)
{
    QStringList parts;
    for (const char* name :
         {"AXDescription", "AXTitle", "AXHelp", "AXPlaceholderValue", "AXDOMIdentifier"}) {
        if (auto text = stringAttribute(element, name); text && !text->isEmpty())
            parts << text->left(70);
    }
    QString description = parts.join(" | ");
    const std::optional<AXValue> classes = attribute(element, classListAttribute());
    // The classes are added only when the attribute really is a list of strings, and at most six
    // of them are shown.
    if (const auto* list = classes ? platform::valueAs<QStringList>(*classes) : nullptr;
        list && !list->isEmpty())
        description += " ." + list->mid(0, 6).join('.');
    return description;
}

// Writes an element before its children, indented by two spaces per level, so the lines read as an
// outline.
void dumpTree(const AXElement& element, int depth, QStringList& lines)
{
    // The limit is shared through the list itself: lines the caller has already added count
    // towards the 300, and once it is reached the remaining calls return at once.
    if (lines.size() >= kTreeLineLimit)
        return;
    const platform::AXResult<bool> settable = api().isSettable(element, "AXValue");
    QString line = QString(depth * 2, ' ') + orDash(stringAttribute(element, "AXRole")) + "/" +
                   orDash(stringAttribute(element, "AXSubrole")) + " \"" +
                   firstNonEmpty(element, {"AXTitle", "AXDescription"}, 30) + "\"";
    if (settable.ok() && settable.value)
        line += " VALUE-SETTABLE";
    if (attribute(element, "AXSelectedTextRange"))
        line += " HAS-RANGE";
    lines << line;
    if (depth > kTreeDepthLimit)
        return;
    for (const AXElement& child : elementsAttribute(element, "AXChildren"))
        dumpTree(child, depth + 1, lines);
}

// Lists text inputs with the way up to them. The visit count is passed by reference and runs
// across sibling branches and, from dumpWindows(), across windows, so one huge window can use up
// the limit for those after it.
void dumpInputs(const AXElement& element, int depth, const QStringList& path, int& visited,
                QStringList& lines)
{
    ++visited;
    if (visited >= kInputsVisitLimit || depth >= kInputsDepthLimit)
        return;
    const QString role = orDash(stringAttribute(element, "AXRole"));
    bool listed = role == u"AXTextArea" || role == u"AXTextField" || role == u"AXComboBox";
    // Some editable areas are plain groups, recognised by their editable ancestor. Requiring a
    // parent that is not a group keeps a chain of nested groups from being listed at each level; a
    // root element has no path and is not listed this way.
    if (!listed && role == u"AXGroup" && !path.isEmpty() && !path.last().startsWith("AXGroup"))
        listed = attribute(element, editableAncestorAttribute()).has_value();
    const QString brief = briefDescription(element);
    if (listed) {
        lines << role + " " + brief;
        // Keeps the last four ancestors and turns them round, nearest first: the path A, B, C, D,
        // E prints as E ← D ← C ← B.
        QStringList trail = path.mid(std::max<qsizetype>(0, path.size() - 4));
        std::reverse(trail.begin(), trail.end());
        lines << "    ← " + trail.join(" ← ");
    }
    const std::optional<AXValue> children = attribute(element, "AXChildren");
    const auto* list = children ? platform::valueAs<AXElementList>(*children) : nullptr;
    if (!list)
        return;
    const QString entry = brief.isEmpty() ? role : role + "[" + brief.left(50) + "]";
    // Each child receives an extended copy of the path, so siblings do not see one another's
    // entries.
    const QStringList childPath = path + QStringList{entry};
    for (const AXElement& child : *list)
        dumpInputs(child, depth + 1, childPath, visited, lines);
}

// Describes the focus and its nearest ancestors, or a window's tree if there is no focus.
QString dumpFocus(qint64 pid)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kFocusDumpTimeout);
    // Read directly rather than through attribute(), because the first line of the dump reports
    // the error code that attribute() would discard.
    const platform::AXResult<AXValue> read = api().copyAttribute(application, "AXFocusedUIElement");
    QStringList lines = {"app focused err: " + QString::number(int(read.error))};
    std::optional<AXElement> element = read.ok() ? elementValue(read.value) : std::nullopt;
    if (!element) {
        // The focused window is preferred, then the first in the window list. With neither, the
        // dump holds the error line alone.
        std::optional<AXElement> window = elementAttribute(application, "AXFocusedWindow");
        if (!window) {
            const AXElementList windows = elementsAttribute(application, "AXWindows");
            if (!windows.isEmpty())
                window = windows.front();
        }
        if (window)
            dumpTree(*window, 0, lines);
        return lines.join('\n');
    }
    // Level 0 is the focused element, so at most three ancestors follow; a missing parent ends the
    // loop sooner.
    for (int level = 0; element && level < kFocusDumpLevels; ++level) {
        lines << "[" + QString::number(level) +
                     "] role=" + orDash(stringAttribute(*element, "AXRole")) +
                     " subrole=" + orDash(stringAttribute(*element, "AXSubrole")) +
                     " desc=" + orDash(stringAttribute(*element, "AXRoleDescription"));
        const QStringList names = api().attributeNames(*element).value;
        lines << "    attrs=" + names.join(',');
        QStringList settable;
        for (const QString& name : names) {
            const platform::AXResult<bool> answer = api().isSettable(*element, name);
            if (answer.ok() && answer.value)
                settable << name;
        }
        lines << "    settable=" + settable.join(',');
        // "nil" covers a value that is not text as well as one that is missing. The guard is
        // checked at each level, because an ancestor can be guarded differently from the focus.
        const std::optional<QString> value = stringAttribute(*element, "AXValue");
        const QString shown = !value                ? QStringLiteral("nil")
                              : isGuarded(*element) ? kMasked
                                                    : value->left(60);
        lines << "    value=" + shown + " range=" + attributeText("AXSelectedTextRange", *element);
        element = elementAttribute(*element, "AXParent");
    }
    return lines.join('\n');
}

// For each window, prints its inputs and then its labelled controls; the focus and the total visit
// count close the dump.
QString dumpWindows(qint64 pid)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kWindowDumpTimeout);
    QStringList lines;
    int visited = 0;
    for (const AXElement& window : elementsAttribute(application, "AXWindows")) {
        lines << "== window " + stringAttribute(window, "AXTitle").value_or(QString());
        dumpInputs(window, 0, {}, visited, lines);
        // A set drops repeated labels and sorts the rest, so many equal buttons show once and the
        // order does not depend on the tree.
        std::set<QString> controls;
        std::deque<AXElement> queue{window};
        // This breadth-first scan has its own count for each window, apart from the visit count of
        // dumpInputs(), so controls are still listed after that limit is spent.
        for (int scanned = 0; !queue.empty() && scanned < kControlScanLimit; ++scanned) {
            const AXElement element = std::move(queue.front());
            queue.pop_front();
            const QString role = stringAttribute(element, "AXRole").value_or(QString());
            if (kControlRoles.contains(role)) {
                const QString label = firstNonEmpty(element, {"AXTitle", "AXDescription"}, 40);
                // The role loses its first two letters, so an "AXButton" titled "Send" is listed
                // as "Button:Send". Controls without a label are left out.
                if (!label.isEmpty())
                    controls.insert(role.mid(2) + ":" + label);
            }
            for (const AXElement& child : elementsAttribute(element, "AXChildren"))
                queue.push_back(child);
        }
        lines << "controls: " + QStringList(controls.begin(), controls.end()).join(" | ");
    }
    if (const auto focused = elementAttribute(application, "AXFocusedUIElement"))
        lines << "focused: " + orDash(stringAttribute(*focused, "AXRole")) + " " +
                     briefDescription(*focused);
    lines << "visited " + QString::number(visited);
    return lines.join('\n');
}

} // namespace quillon::AX
