/*
 * Finds the static text nearest a point in an accessibility tree and turns it into a short label.
 * textAtPoint runs a breadth-first search, looks at up to two ancestors for a clickable element or
 * a heading, and then uses that owner's label or has stitchTextRuns rebuild the sentence from
 * neighbouring runs; excerpt shortens the result. Which runs belong together is judged from their
 * frames and their order in the tree. Node budgets and uptime deadlines, checked between elements,
 * bound the time spent on large trees.
 */
#include "accessibility/TextAtPoint.h"

#include "accessibility/ElementFacts.h"
#include "core/Clock.h"
#include "core/Text.h"

#include <QLineF>

#include <deque>

namespace quillon::AX {

namespace {

// Counts direct children only; grandchildren are read without being counted.
constexpr int kStitchChildLimit = 60;
constexpr double kRunMinimumSide = 2;
// Runs less than this far apart belong to the same chain, which also bridges the small gap between
// wrapped lines.
constexpr double kChainSlack = 4;
// Tighter than kChainSlack: runs on one line closer than this are joined without a space.
constexpr double kTouchSlack = 1;
constexpr double kWrapMargin = 24;
constexpr qsizetype kExcerptLength = 60;
// How much text before the target an excerpt keeps, so that the target is seen in its context.
constexpr qsizetype kExcerptLead = 15;
constexpr int kWideBudget = 400;
constexpr double kWideSeconds = 0.3;
constexpr int kNarrowBudget = 100;
constexpr double kNarrowSeconds = 0.1;
constexpr double kStitchExtraSeconds = 0.1;

const QSet<QString>& structuralRoles()
{
    static const QSet<QString> roles = {"AXWebArea", "AXScrollArea", "AXSplitGroup", "AXLayoutArea",
                                        "AXList",    "AXOutline",    "AXTable",      "AXBrowser"};
    return roles;
}

const QSet<QString>& landmarkSubroles()
{
    static const QSet<QString> subroles = {"AXDocumentArticle",       "AXDocument",
                                           "AXDocumentRegion",        "AXDocumentNote",
                                           "AXApplicationGroup",      "AXContentList",
                                           "AXDefinitionList",        "AXLandmarkRegion",
                                           "AXLandmarkMain",          "AXLandmarkNavigation",
                                           "AXLandmarkComplementary", "AXLandmarkBanner",
                                           "AXLandmarkContentInfo",   "AXLandmarkSearch",
                                           "AXLandmarkForm",          "AXTabPanel"};
    return subroles;
}

struct TextRun
{
    QString text;
    QRectF frame;
    bool isTarget = false;
};

QRectF grown(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

// Wide East Asian text, Hangul syllables and the compatibility ideographs: runs of these wrapped
// at the right edge continue one another without a space.
bool isCJK(QChar unit)
{
    using namespace text::blocks;
    return text::isWideEastAsian(unit.unicode()) ||
           text::inAnyBlock(unit.unicode(), {kHangulSyllables, kHanCompatibility});
}

bool isFullWidthForm(QChar unit)
{
    return text::blocks::kFullwidthForms.contains(unit.unicode());
}

// None for another role, a missing or tiny frame, or an empty value. A value of spaces only is
// kept, since it may be what separates two words. Later code relies on a run's text not being
// empty when it calls front().
std::optional<TextRun> runOf(const AXElement& element, const AXElement& target)
{
    if (stringAttribute(element, QStringLiteral("AXRole")) != QStringLiteral("AXStaticText"))
        return std::nullopt;
    const std::optional<QRectF> box = frame(element);
    if (!box || box->width() <= kRunMinimumSide || box->height() <= kRunMinimumSide)
        return std::nullopt;
    const std::optional<QString> text = stringAttribute(element, QStringLiteral("AXValue"));
    if (!text || text->isEmpty())
        return std::nullopt;
    return TextRun{*text, *box, element == target};
}

// Decides between nothing and one space from the geometry of two neighbouring runs and the
// characters that meet at the joint.
QString separatorBetween(const TextRun& previous, const TextRun& current, const QString& soFar,
                         double wrapEdge)
{
    // Negative when one frame lies wholly above the other. Heights 20 and 12 with an overlap of 10
    // count as one line, since 10 is more than half of 12.
    const double overlap = std::min(previous.frame.bottom(), current.frame.bottom()) -
                           std::max(previous.frame.top(), current.frame.top());
    const bool sameLine = overlap > std::min(previous.frame.height(), current.frame.height()) / 2;
    // Touching frames on one line are usually one phrase cut by styling, so a space here could
    // split a word.
    if (sameLine && grown(previous.frame, kTouchSlack).intersects(current.frame))
        return {};
    // The previous run reached the right edge, so the line break is taken for wrapping. Between
    // two Latin words such a break still needs a space and falls through.
    if (!sameLine && previous.frame.right() >= wrapEdge && !soFar.isEmpty() &&
        isCJK(soFar.back()) &&
        (isCJK(current.text.front()) || isFullWidthForm(current.text.front())))
        return {};
    if (soFar.endsWith(u' ') || current.text.startsWith(u' '))
        return {};
    return QStringLiteral(" ");
}

std::optional<QString> roleOf(const AXElement& element)
{
    return stringAttribute(element, QStringLiteral("AXRole"));
}

// Zero inside the box. For a box from (10, 10) to (50, 30) and the point (53, 34), dx is 3, dy is
// 4 and the distance 5.
double distanceTo(const QRectF& box, QPointF point)
{
    const double dx = point.x() < box.left()    ? box.left() - point.x()
                      : point.x() > box.right() ? point.x() - box.right()
                                                : 0;
    const double dy = point.y() < box.top()      ? box.top() - point.y()
                      : point.y() > box.bottom() ? point.y() - box.bottom()
                                                 : 0;
    return QLineF(0, 0, dx, dy).length();
}

// The nearest non-blank static text within the radius, breadth first within the budget.
std::optional<AXElement> nearestStaticText(const AXElement& start, QPointF point, double radius,
                                           int budget, double deadline)
{
    std::deque<AXElement> queue = {start};
    std::optional<AXElement> best;
    double bestDistance = 0;
    // Each element taken from the queue costs one unit of the budget, also when it is rejected.
    // Running out of budget or time still returns the best match so far.
    for (int examined = 0;
         !queue.empty() && examined < budget && currentClock().uptime() < deadline; ++examined) {
        const AXElement element = std::move(queue.front());
        queue.pop_front();
        const std::optional<QRectF> box = frame(element);
        if (roleOf(element) == QStringLiteral("AXStaticText")) {
            const QString value =
                stringAttribute(element, QStringLiteral("AXValue")).value_or(QString());
            // Static text is treated as a leaf: accepted or not, its children are not searched.
            if (!box || box->width() <= kRunMinimumSide || box->height() <= kRunMinimumSide ||
                value.trimmed().isEmpty())
                continue;
            const double distance = distanceTo(*box, point);
            // The strict comparison lets the first of two equally near texts win, which breadth
            // first is the one higher in the tree.
            if (distance <= radius && (!best || distance < bestDistance)) {
                best = element;
                bestDistance = distance;
            }
            continue;
        }
        // Skips subtrees whose frame lies too far from the point. A missing or empty frame says
        // nothing about the children, so those are searched, and the start element is always
        // opened.
        if (element == start || !box || box->isEmpty() || grown(*box, radius + 1).contains(point)) {
            for (const AXElement& child : elementsAttribute(element, "AXChildren"))
                queue.push_back(child);
        }
    }
    return best;
}

QString formatted(const std::optional<QString>& roleDescription, const QString& text)
{
    return roleDescription.value_or(QString()) + QStringLiteral("「") + text + QStringLiteral("」");
}

} // namespace

bool isStructuralContainer(const AXElement& element, const QString& role)
{
    if (structuralRoles().contains(role))
        return true;
    if (role != u"AXGroup" && role != u"AXUnknown")
        return false;
    if (const auto subrole = stringAttribute(element, QStringLiteral("AXSubrole"));
        subrole && landmarkSubroles().contains(*subrole))
        return true;
    // Reached only by groups and unknown elements without a landmark subrole; a label of their own
    // makes them content instead of a container.
    return !labelText(element, role);
}

std::optional<std::pair<QString, qsizetype>>
stitchTextRuns(const AXElement& container, const AXElement& target, double deadline)
{
    const std::optional<AXValue> childrenValue = attribute(container, QStringLiteral("AXChildren"));
    const AXElementList* children =
        childrenValue ? platform::valueAs<AXElementList>(*childrenValue) : nullptr;
    if (!children || children->size() > kStitchChildLimit)
        return std::nullopt;
    std::vector<TextRun> runs;
    for (const AXElement& child : *children) {
        // Gives up entirely instead of stitching the children read so far, which could pass off
        // half a sentence as the whole.
        if (currentClock().uptime() >= deadline)
            return std::nullopt;
        if (std::optional<TextRun> run = runOf(child, target)) {
            runs.push_back(*run);
            continue;
        }
        // runOf has already refused this static text; without this line its children would be read
        // as runs.
        if (roleOf(child) == QStringLiteral("AXStaticText"))
            continue;
        // One level deeper reaches text wrapped in a link or an emphasis inside the sentence.
        // Anything deeper is not collected.
        for (const AXElement& grandchild : elementsAttribute(child, "AXChildren")) {
            if (std::optional<TextRun> run = runOf(grandchild, target))
                runs.push_back(*run);
        }
    }
    // The target is missing here if it lies deeper than a grandchild or runOf refused it.
    const auto target_ =
        std::find_if(runs.begin(), runs.end(), [](const TextRun& run) { return run.isTarget; });
    if (target_ == runs.end())
        return std::nullopt;
    std::size_t first = target_ - runs.begin();
    std::size_t last = first;
    // Extends the chain from the target to both sides, comparing only neighbours in tree order.
    // The first gap ends it, so a near run behind a distant one is not reached.
    while (first > 0 && grown(runs[first - 1].frame, kChainSlack).intersects(runs[first].frame))
        --first;
    while (last + 1 < runs.size() &&
           grown(runs[last].frame, kChainSlack).intersects(runs[last + 1].frame))
        ++last;
    double rightmost = runs[first].frame.right();
    for (std::size_t index = first; index <= last; ++index)
        rightmost = std::max(rightmost, runs[index].frame.right());
    // The container's edge is the better guide to where lines wrap, unless the runs stick out of
    // it. With runs ending at 540 and a container at 600 the wrap edge is 576; with a container at
    // 500 it is 516.
    if (const std::optional<QRectF> box = frame(container); box && box->right() >= rightmost - 1)
        rightmost = box->right();
    const double wrapEdge = rightmost - kWrapMargin;

    QString text = runs[first].text;
    // Stays 0 when the target is the first run, which the loop does not visit.
    qsizetype targetOffset = 0;
    for (std::size_t index = first + 1; index <= last; ++index) {
        text += separatorBetween(runs[index - 1], runs[index], text, wrapEdge);
        // Taken after the separator is appended, so that the offset points at the target's first
        // character and not at the space before it.
        if (runs[index].isTarget)
            targetOffset = text.size();
        text += runs[index].text;
    }
    if (text.isEmpty())
        return std::nullopt;
    return std::pair{text, targetOffset};
}

QString excerpt(const QString& text, qsizetype offset)
{
    QString collapsed;
    qsizetype carried = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        // Carries the offset over to the collapsed text: in "a   b" the offset 4 becomes 2. An
        // offset at or past the end is never met and counts as 0.
        if (index == offset)
            carried = collapsed.size();
        const QChar unit = text.at(index);
        if (unit.isSpace()) {
            // The test for an empty result drops leading white space; a trailing space is cut
            // after the loop.
            if (!collapsed.isEmpty() && !collapsed.endsWith(u' '))
                collapsed.append(u' ');
            continue;
        }
        collapsed.append(unit);
    }
    if (collapsed.endsWith(u' '))
        collapsed.chop(1);
    if (collapsed.size() <= kExcerptLength)
        return collapsed;
    // Starts 15 before the target but never so late that the window would be short. Of 100
    // characters, an offset of 50 shows 35 to 94 with both marks, and an offset of 90 shows 40 to
    // 99 with only the leading one.
    const qsizetype start =
        std::min(std::max<qsizetype>(0, carried - kExcerptLead), collapsed.size() - kExcerptLength);
    return (start > 0 ? QStringLiteral("…") : QString()) + collapsed.mid(start, kExcerptLength) +
           (start + kExcerptLength < collapsed.size() ? QStringLiteral("…") : QString());
}

std::optional<QString> textAtPoint(const AXElement& start, ElementOwner owner, QPointF point,
                                   double radius)
{
    // The larger budget is for a real search around the point in another process. A radius of 0 or
    // the own process gets the narrow limits.
    const bool wide = radius > 0 && owner == ElementOwner::otherProcess;
    const double deadline = currentClock().uptime() + (wide ? kWideSeconds : kNarrowSeconds);
    const std::optional<AXElement> candidate =
        nearestStaticText(start, point, radius, wide ? kWideBudget : kNarrowBudget, deadline);
    if (!candidate)
        return std::nullopt;
    // Stitching gets a little time beyond the search, or a text found at the last moment could not
    // be completed: in the wide case 0.4 s after the start instead of 0.3 s.
    const double stitchDeadline = deadline + kStitchExtraSeconds;
    // Falls back to the candidate's own value when stitching declines, for instance over too many
    // children.
    auto stitchedOrValue = [&](const AXElement& container) {
        if (auto stitched = stitchTextRuns(container, *candidate, stitchDeadline))
            return excerpt(stitched->first, stitched->second);
        return excerpt(stringAttribute(*candidate, QStringLiteral("AXValue")).value_or(QString()),
                       0);
    };

    std::optional<AXElement> ownerElement;
    QString ownerRole;
    std::optional<AXElement> up = elementAttribute(*candidate, "AXParent");
    const std::optional<AXElement> parent = up;
    // Looks at the parent and the grandparent only; an unreadable role ends the climb.
    for (int level = 0; level < 2 && up; ++level) {
        const std::optional<QString> role = roleOf(*up);
        if (!role)
            break;
        if (clickableRoles().contains(*role) || *role == u"AXHeading") {
            ownerElement = up;
            ownerRole = *role;
            break;
        }
        up = elementAttribute(*up, "AXParent");
    }

    QString shown;
    std::optional<QString> roleDescription;
    if (ownerElement) {
        // A heading is not asked for a label and goes straight to stitching, as does a clickable
        // element without one.
        const std::optional<QString> label = clickableRoles().contains(ownerRole)
                                                 ? labelText(*ownerElement, ownerRole)
                                                 : std::nullopt;
        shown = label ? excerpt(*label, 0) : stitchedOrValue(*ownerElement);
        roleDescription = stringAttribute(*ownerElement, QStringLiteral("AXRoleDescription"));
    } else {
        // Without an owner the sentence comes from the parent, but the role description is that of
        // the text itself.
        shown =
            parent ? stitchedOrValue(*parent)
                   : excerpt(
                         stringAttribute(*candidate, QStringLiteral("AXValue")).value_or(QString()),
                         0);
        roleDescription = stringAttribute(*candidate, QStringLiteral("AXRoleDescription"));
    }
    // Returns none instead of a role description with empty brackets.
    if (shown.isEmpty())
        return std::nullopt;
    return formatted(roleDescription, shown);
}

} // namespace quillon::AX
