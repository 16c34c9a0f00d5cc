#include "accessibility/ScreenContextColumn.h"

#include "core/Clock.h"
#include "core/Text.h"

#include <QSet>

#include <algorithm>

namespace quillon::ScreenContext {

namespace {

constexpr int kLevelLimit = 30;
constexpr int kDepthLimit = 40;
constexpr int kVisitLimit = 4000;
constexpr qsizetype kCollectedCharacters = 3000;
constexpr qsizetype kColumnCharacters = 1500;
constexpr double kBandMargin = 40;
constexpr double kBelowTolerance = 6;
constexpr double kHighestAbove = 900;

bool isTextRole(const QString& role)
{
    return role == u"AXStaticText" || role == u"AXHeading" || role == u"AXLink" ||
           role == u"AXGroup";
}

bool isInputRole(const QString& role)
{
    return role == u"AXTextArea" || role == u"AXTextField" || role == u"AXComboBox" ||
           role == u"AXSearchField" || role == u"AXSecureTextField";
}

struct Item
{
    QString text;
    QRectF frame;
};

struct Walk
{
    const std::optional<QRectF>& window;
    const QRectF& focus;
    double deadline;
    int visited = 0;
    qsizetype characters = 0;
    bool incomplete = false;
    bool inputSeen = false;
    bool reachedTop = false;
    std::vector<Item> items;

    bool pastDeadline() const { return currentClock().uptime() >= deadline; }
};

void collect(const AXElement& element, int depth, Walk& walk)
{
    if (depth >= kDepthLimit || walk.visited >= kVisitLimit || walk.pastDeadline()) {
        walk.incomplete = true;
        return;
    }
    ++walk.visited;
    const Node node = readNode(element, Labels::skip);
    if (node.failed) {
        walk.incomplete = true;
        return;
    }
    if (node.partial)
        walk.incomplete = true;
    if (node.secure) {
        walk.inputSeen = true;
        return;
    }
    if (isInputRole(node.role)) {
        if (inColumn(node.frame, walk.window, walk.focus))
            walk.inputSeen = true;
        return;
    }
    if (isTextRole(node.role) && node.frame && inColumn(node.frame, walk.window, walk.focus)) {
        for (const QString& text : node.texts) {
            walk.items.push_back({text, *node.frame});
            walk.characters += text::graphemeCount(text);
        }
    }
    for (const AXElement& kid : node.kids)
        collect(kid, depth + 1, walk);
}

// The siblings before the current element from the nearest to the first, then those after it;
// all of them from the last when it is not among them.
AXElementList siblingsToSearch(const AXElementList& kids, const AXElement& current)
{
    const auto found = std::find(kids.cbegin(), kids.cend(), current);
    AXElementList order;
    if (found == kids.cend()) {
        std::reverse_copy(kids.cbegin(), kids.cend(), std::back_inserter(order));
        return order;
    }
    std::reverse_copy(kids.cbegin(), found, std::back_inserter(order));
    std::copy(found + 1, kids.cend(), std::back_inserter(order));
    return order;
}

void climb(const AXElement& focused, Walk& walk)
{
    AXElement current = focused;
    for (int level = 0; level < kLevelLimit; ++level) {
        if (walk.pastDeadline()) {
            walk.incomplete = true;
            return;
        }
        AXElement handle = current;
        handle.setMessagingTimeout(kElementTimeout);
        const platform::AXResult<AXValue> parentRead = AX::api().copyAttribute(handle, "AXParent");
        if (parentRead.error == AXError::noValue ||
            parentRead.error == AXError::attributeUnsupported) {
            walk.reachedTop = true;
            return;
        }
        const AXElement* parent = platform::valueAs<AXElement>(parentRead.value);
        if (!parentRead.ok() || !parent || parent->isNull()) {
            walk.incomplete = true;
            return;
        }
        const Node parentNode = readNode(*parent, Labels::skip);
        if (parentNode.failed) {
            walk.incomplete = true;
            return;
        }
        if (parentNode.partial)
            walk.incomplete = true;
        if (parentNode.role == u"AXWindow" || parentNode.role == u"AXApplication") {
            walk.reachedTop = true;
            return;
        }
        for (const AXElement& sibling : siblingsToSearch(parentNode.kids, current)) {
            collect(sibling, 0, walk);
            if (walk.characters >= kCollectedCharacters || walk.pastDeadline()) {
                walk.incomplete = true;
                return;
            }
        }
        current = *parent;
    }
}

} // namespace

Column walkColumn(const AXElement& focused, const std::optional<QRectF>& window,
                  const QRectF& focus, double deadline)
{
    Walk walk{window, focus, deadline};
    climb(focused, walk);
    // Lowest on the screen first, then from the left.
    std::stable_sort(walk.items.begin(), walk.items.end(), [](const Item& a, const Item& b) {
        if (a.frame.bottom() != b.frame.bottom())
            return a.frame.bottom() > b.frame.bottom();
        return a.frame.left() < b.frame.left();
    });
    Column column;
    QSet<QString> taken;
    qsizetype total = 0;
    for (const Item& item : walk.items) {
        if (taken.contains(item.text))
            continue;
        const qsizetype characters = text::graphemeCount(item.text);
        if (total + characters > kColumnCharacters)
            break;
        taken.insert(item.text);
        column.lines << item.text;
        total += characters;
    }
    column.complete = walk.reachedTop && !walk.incomplete;
    column.inputSeen = walk.inputSeen;
    return column;
}

bool inColumn(const std::optional<QRectF>& frame, const std::optional<QRectF>& window,
              const QRectF& focus)
{
    if (!frame || frame->width() <= 0 || frame->height() <= 0)
        return false;
    if (window && !frame->intersects(*window))
        return false;
    const double bandLeft = focus.left() - kBandMargin;
    const double bandRight = focus.right() + kBandMargin;
    return frame->bottom() <= focus.top() + kBelowTolerance && frame->left() < bandRight &&
           frame->right() > bandLeft && frame->top() > focus.top() - kHighestAbove;
}

} // namespace quillon::ScreenContext
