/*
 * Works out which recognised lines a drag ran over and uses such lines to put line feeds back into
 * flattened text. linesUnderDrag scales the drag's fractions to pixels and tests each line's box.
 * restoreLineBreaks looks for each line's ending in the text and breaks there when the line stops
 * well short of the widest one. It searches forward through the text, so it needs the lines in
 * reading order.
 */
#include "session/ShotText.h"

#include "core/Text.h"

#include <algorithm>
#include <optional>
#include <set>

namespace quillon::ShotText {

namespace {

// Two points this close vertically lie on one text line.
constexpr double kSameLine = 8;
constexpr double kHorizontalMargin = 8;
constexpr double kVerticalMargin = 4;
// A line this high or lower is one text line.
constexpr double kSingleLineHeight = 12;
// A line ending more than this many of its character widths short of the widest line ends a
// paragraph.
constexpr double kParagraphEnd = 3;
constexpr int kTailLongest = 6;
constexpr int kTailShortest = 3;

struct Point
{
    double x;
    double y;
};

// Top and left edges inside, bottom and right edges outside.
bool contains(const QRectF& box, Point p)
{
    return p.x >= box.left() && p.x < box.right() && p.y >= box.top() && p.y < box.bottom();
}

// The position just after the first occurrence, at or after `from`, of the line's longest tail
// (6 characters down to 3) that occurs; none for lines shorter than 3 characters.
std::optional<qsizetype> tailMatch(const Line& line, const QString& text, qsizetype from)
{
    const QString trimmed = text::trimSpacesAndTabs(line.text);
    if (trimmed.size() < kTailShortest)
        return std::nullopt;
    // The longest tail goes first, since a short one is likelier to hit an unrelated word: "the
    // quick fox" tries "ck fox", then shorter endings down to "fox".
    for (qsizetype k = std::min<qsizetype>(trimmed.size(), kTailLongest); k >= kTailShortest; --k) {
        const qsizetype at = text.indexOf(trimmed.right(k), from);
        if (at >= 0)
            return at + k;
    }
    return std::nullopt;
}

} // namespace

QString joined(const std::vector<Line>& lines)
{
    QStringList texts;
    for (const Line& line : lines)
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

std::vector<Line> linesUnderDrag(const std::vector<Line>& lines, const InputEvent& drag,
                                 double width, double height)
{
    if (!drag.endX || !drag.endY)
        return {};
    const Point start{drag.x * width, drag.y * height};
    const Point end{*drag.endX * width, *drag.endY * height};
    Point upper = start, lower = end;
    // The tests below need an upper and a lower end, whichever way the drag was drawn. When the
    // end is level with the start or less than 8 pixels below it, the left one becomes the upper.
    if (start.y > end.y) {
        upper = end;
        lower = start;
    } else if (end.y - start.y < kSameLine && start.x > end.x) {
        upper = end;
        lower = start;
    }
    double left = std::min(upper.x, lower.x);
    double right = std::max(upper.x, lower.x);
    if (drag.path)
        for (const std::vector<double>& point : *drag.path)
            if (point.size() >= 2) {
                // The second number of a path point is its horizontal fraction, so a drag that
                // swings out sideways widens the range. The vertical range comes from the two ends
                // alone.
                left = std::min(left, point[1] * width);
                right = std::max(right, point[1] * width);
            }
    left -= kHorizontalMargin;
    right += kHorizontalMargin;
    const double top = upper.y - kVerticalMargin;
    const double bottom = lower.y + kVerticalMargin;
    const double span = std::abs(lower.y - upper.y);

    std::vector<Line> covered;
    for (const Line& line : lines) {
        const QRectF& r = line.rect;
        if (r.right() < left || r.left() > right || r.bottom() < top || r.top() > bottom)
            continue;
        // A drag spanning 15 pixels stays within a 20 pixel high line; such a line must overlap
        // the stretch between the two ends, margins not counted.
        const bool withinOneLine = (r.height() <= kSingleLineHeight && span < kSingleLineHeight)
                                   || (r.height() > kSingleLineHeight && span < r.height());
        bool isCovered = false;
        if (withinOneLine) {
            isCovered = r.right() >= std::min(upper.x, lower.x)
                        && r.left() <= std::max(upper.x, lower.x);
        } else if (contains(r, {r.center().x(), upper.y})) {
            // This line holds the drag's upper end and is covered from there to the right; the
            // line with the lower end is covered up to that end, and lines between are taken
            // whole.
            isCovered = r.right() >= upper.x;
        } else if (contains(r, {r.center().x(), lower.y})) {
            isCovered = r.left() <= lower.x;
        } else {
            isCovered = true;
        }
        if (isCovered)
            covered.push_back(line);
    }
    return covered;
}

QString restoreLineBreaks(const QString& text, const std::vector<Line>& underDrag)
{
    if (text.contains(QLatin1Char('\n')))
        return text;
    std::vector<Line> selected;
    for (const Line& line : underDrag)
        if (tailMatch(line, text, 0))
            selected.push_back(line);
    std::set<qsizetype> breaks;
    if (selected.size() >= 2) {
        double widest = 0;
        for (const Line& line : selected)
            widest = std::max(widest, line.rect.right());
        qsizetype from = 0;
        // The last line is left out, as no break is due after it. The search start moves past each
        // match even where no break is added, so a repeated ending is looked for further on.
        for (std::size_t i = 0; i + 1 < selected.size(); ++i) {
            const Line& line = selected[i];
            const auto match = tailMatch(line, text, from);
            if (!match)
                continue;
            from = *match;
            const qsizetype characters = line.text.size();
            const double characterWidth =
                line.rect.width() / double(characters < 2 ? 1 : characters);
            // With the widest edge at 400, a line of 30 characters that is 300 wide and ends at
            // 340 falls 60 short; that is more than 3 * 10, so a break follows it.
            if (widest - line.rect.right() > kParagraphEnd * characterWidth)
                breaks.insert(*match);
        }
    }
    for (qsizetype k = 1; k < text.size(); ++k)
        if (text[k] == QChar(0x2022) || text[k] == QChar(0x25E6))
            breaks.insert(k);
    QString result = text;
    // Inserting from the back keeps the smaller positions valid.
    for (auto k = breaks.rbegin(); k != breaks.rend(); ++k) {
        if (*k >= result.size())
            continue;
        if (result[*k - 1] == QLatin1Char('\n') || result[*k] == QLatin1Char('\n'))
            continue;
        result.insert(*k, QLatin1Char('\n'));
    }
    return result;
}

} // namespace quillon::ShotText
