/*
 * Splits a sentence into plain text and key names, and measures, wraps, shortens and draws the
 * result with each key as a small cap image. Everything starts from parts; the one-line path hands
 * its result straight to drawLine, while the wrapped path goes through unbreakablePieces and
 * wrappedLines, then optionally keptLines, to drawComposedLines. Measuring and drawing both take a
 * cap's width from keyCapImage, so they agree as long as the caller passes the same font, style
 * and size to each step. Measuring a key therefore also draws and caches its cap.
 */
#include "ui/looks/KeyText.h"

#include "core/Text.h"
#include "input/Shortcuts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quillon::ui::keytext {

namespace {

// Halves away from zero.
int rounded(double value)
{
    return int(std::lround(value));
}

// Underscores, hyphens and letters beyond ASCII do not count, so a key name written directly
// against Chinese or Japanese text is still found.
bool isAsciiWordCharacter(QChar c)
{
    return c.unicode() < 0x80 && (c.isLetterOrNumber());
}

struct CapColours
{
    QColor face;
    QColor base;
    // Empty when the style has no outline; drawCap then skips that step.
    std::optional<QColor> border;
    QColor label;
};

CapColours coloursOf(CapStyle style)
{
    switch (style) {
    case CapStyle::accent:
        return {QColor(0xFF4B2B), QColor(0xC7331A), std::nullopt, Qt::white};
    case CapStyle::dark:
        return {QColor(0x34343A), QColor(0x18181B), QColor(0x4A4A52), QColor(0xF4F0E8)};
    case CapStyle::light:
        break;
    }
    return {QColor(0xFFFFFF), QColor(0xD6D1C8), QColor(0xD6D1C8), QColor(0x141414)};
}

// The word is part of the cache key, so two styles with the same word would share one image.
QString styleWord(CapStyle style)
{
    switch (style) {
    case CapStyle::accent:
        return QStringLiteral("accent");
    case CapStyle::dark:
        return QStringLiteral("dark");
    case CapStyle::light:
        break;
    }
    return QStringLiteral("light");
}

// Created at the first use. Entries are only ever added, one for each new cache key.
QHash<QString, QImage>& imageCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

QImage drawCap(const QString& key, CapStyle style, double size)
{
    const CapMetrics m = capMetrics(size);
    QFont font;
    font.setPixelSize(m.labelSize);
    font.setWeight(style == CapStyle::accent ? QFont::Bold : QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QSizeF label(metrics.horizontalAdvance(key), metrics.height());
    // The label's width is rounded up so that the margins are not eaten into: a label 20.3 wide
    // with margins of 4 gives an image 29 wide.
    const int width = 2 * m.margin + int(std::ceil(label.width()));
    QImage image(width, m.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const CapColours colours = coloursOf(style);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn with y growing downwards: the base band shows along the bottom edge.
    const QRectF base(0, m.height - m.faceHeight, width, m.faceHeight);
    // Face and base are equally tall, with the base shifted down by the depth. The face must be
    // painted second, as it covers all of the base but that bottom strip.
    const QRectF face(0, 0, width, m.faceHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.base);
    painter.drawRoundedRect(base, m.radius, m.radius);
    painter.setBrush(colours.face);
    painter.drawRoundedRect(face, m.radius, m.radius);
    if (colours.border) {
        painter.setPen(QPen(*colours.border, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 1 straddles its path, so the path is moved in by half a unit to keep the
        // whole outline inside the image; the radius shrinks by the same half to follow the face's
        // corner.
        painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), m.radius - 0.5,
                                m.radius - 0.5);
    }
    painter.setPen(colours.label);
    painter.setFont(font);
    painter.drawText(QRectF((width - label.width()) / 2, (m.faceHeight - label.height()) / 2,
                            label.width(), label.height()),
                     Qt::AlignCenter, key);
    return image;
}

} // namespace

std::vector<Part> parts(const QString& sentence, const QStringList& keys)
{
    QStringList candidates;
    for (const QString& key : keys)
        if (!key.isEmpty() && !candidates.contains(key))
            candidates.append(key);
    // Longer names are tried first, so "Ctrl+Space" is taken whole even when "Ctrl" is also a key.
    // Names of equal length keep the caller's order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const QString& a, const QString& b) {
        return text::graphemeCount(a) > text::graphemeCount(b);
    });

    std::vector<Part> split;
    QString plain;
    qsizetype i = 0;
    while (i < sentence.size()) {
        // Only the character just before counts: no key starts inside a word, whatever the key
        // itself begins with.
        const bool blocked = i > 0 && isAsciiWordCharacter(sentence[i - 1]);
        const QString* match = nullptr;
        if (!blocked)
            for (const QString& key : candidates) {
                if (!QStringView(sentence).mid(i).startsWith(key))
                    continue;
                const qsizetype after = i + key.size();
                // With F1 as a key, "F12" is refused here because a digit follows. The search goes
                // on, since a shorter candidate may still end at a valid place.
                if (after < sentence.size() && isAsciiWordCharacter(sentence[after]))
                    continue;
                match = &key;
                break;
            }
        if (!match) {
            plain += sentence[i++];
            continue;
        }
        // Text is flushed only before a key or at the end, so two plain parts never stand side by
        // side, none is empty, and the parts joined in order give back the sentence.
        if (!plain.isEmpty())
            split.push_back({std::exchange(plain, {}), false});
        split.push_back({*match, true});
        // Empty names were left out of the candidates, so this step moves forward every time and
        // the loop ends.
        i += match->size();
    }
    if (!plain.isEmpty())
        split.push_back({plain, false});
    return split;
}

// Two shortcuts with the same text yield it twice here; parts drops the repeat.
QStringList shortcutKeys(const input::Shortcuts& shortcuts)
{
    QStringList keys;
    for (const input::Shortcut& shortcut :
         {shortcuts.talk(), shortcuts.toggle(), shortcuts.pasteLast()})
        if (const QString text = shortcut.displayText(); !text.isEmpty())
            keys.append(text);
    return keys;
}

// Counts both margins plus 2 for each key found, repeats included. At size 13 the margin is 4, so
// a cap adds 10 and a sentence with two caps 20.
double keyCapWidth(const QString& sentence, const QStringList& keys, double size)
{
    const std::vector<Part> split = parts(sentence, keys);
    const auto count =
        std::count_if(split.begin(), split.end(), [](const Part& p) { return p.isKey; });
    return double(count) * (2 * std::max(rounded(0.3 * size), 3) + 2);
}

// At size 13 this gives a label of 9, margin 4, depth 1, height 13, face 12 and radius 3. The
// lower bounds keep a margin and a visible base strip at small sizes.
CapMetrics capMetrics(double size)
{
    CapMetrics m{};
    m.labelSize = rounded(0.7 * size);
    m.margin = std::max(rounded(0.3 * size), 3);
    m.depth = std::max(rounded(0.07 * size), 1);
    m.height = rounded(0.98 * size);
    m.faceHeight = m.height - m.depth;
    m.radius = rounded(0.24 * size);
    return m;
}

int baselineDrop(double size)
{
    if (size >= 20)
        return 2;
    if (size >= 12)
        return 1;
    return 0;
}

QString cacheKey(const QString& key, double size, CapStyle style)
{
    // Seventeen significant digits tell any two doubles apart, so nearby sizes do not share an
    // image. A whole number gets ".0" added: size 13 in the dark style makes "Ctrl|13.0|dark".
    QString number = QString::number(size, 'g', 17);
    if (!number.contains(u'.') && !number.contains(u'e'))
        number += QStringLiteral(".0");
    return key + u'|' + number + u'|' + styleWord(style);
}

// Returned by value, which for a QImage shares the pixels; a reference into the hash could be
// invalidated by a later insert.
QImage keyCapImage(const QString& key, CapStyle style, double size)
{
    const QString cached = cacheKey(key, size, style);
    auto found = imageCache().find(cached);
    if (found == imageCache().end())
        found = imageCache().insert(cached, drawCap(key, style, size));
    return *found;
}

std::size_t cachedCapCount()
{
    return std::size_t(imageCache().size());
}

namespace {

double pieceWidth(const Part& piece, const QFontMetricsF& metrics, CapStyle style, double size)
{
    return piece.isKey ? keyCapImage(piece.text, style, size).width()
                       : metrics.horizontalAdvance(piece.text);
}

// Draws the line on `baseline` from the leading edge of `area` in the painter's layout
// direction: in a right-to-left one the first piece stands at the right, as the words of the
// sentence read.
void drawLine(QPainter& painter, const QRectF& area, double baseline, const Line& line,
              CapStyle style, double size)
{
    const QFontMetricsF metrics(painter.font());
    const bool fromRight = painter.layoutDirection() == Qt::RightToLeft;
    double x = fromRight ? area.right() : area.left();
    for (const Part& part : line) {
        const double width = pieceWidth(part, metrics, style, size);
        const double left = fromRight ? x - width : x;
        // x is the edge where the next piece begins. From the right it moves to this piece's left
        // side, from the left to its right side.
        x = fromRight ? left : x + width;
        if (!part.isKey) {
            painter.drawText(QPointF(left, baseline), part.text);
            continue;
        }
        const QImage cap = keyCapImage(part.text, style, size);
        // Images are placed by their top left corner, hence the height subtracted. At size 13 the
        // cap is 13 high with a drop of 1, so it spans from 12 above the baseline to 1 below.
        painter.drawImage(QPointF(left, baseline + baselineDrop(size) - cap.height()), cap);
    }
}

// False after a key, so text that follows a cap directly stays joined to it, even when that text
// begins with a space.
bool endsWithSpace(const Line& pieces)
{
    return !pieces.empty() && !pieces.back().isKey && !pieces.back().text.isEmpty() &&
           pieces.back().text.back().isSpace();
}

// The sentence as pieces no line may break inside: a text's line-break segments, with a key
// joined to the text it touches.
std::vector<Line> unbreakablePieces(const QString& sentence, const QStringList& keys)
{
    std::vector<Line> pieces;
    // The first part opens a piece whatever the flag says, since there is none to join.
    const auto add = [&pieces](Part piece, bool mayBreakBefore) {
        if (pieces.empty() || mayBreakBefore)
            pieces.push_back({});
        pieces.back().push_back(std::move(piece));
    };
    // With Ctrl as a key, "Hold Ctrl, then" becomes "Hold ", then Ctrl with ", " as one piece,
    // then "then": the comma cannot be parted from its cap.
    for (const Part& part : parts(sentence, keys)) {
        if (part.isKey) {
            add(part, pieces.empty() || endsWithSpace(pieces.back()));
            continue;
        }
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, part.text);
        qsizetype start = 0;
        while (breaks.toNextBoundary() != -1) {
            const qsizetype end = breaks.position();
            if (end == start)
                continue;
            // Inside one text each boundary is a place to break. Its first segment meets the
            // previous part, where only a space allows it.
            add({part.text.mid(start, end - start), false},
                start > 0 || (!pieces.empty() && endsWithSpace(pieces.back())));
            start = end;
        }
    }
    return pieces;
}

// Adds the part to the line, joined to a text it follows.
void append(Line& line, const Part& part)
{
    // Neighbouring texts become one string, so they are measured and drawn in one go, as in the
    // unwrapped sentence.
    if (!part.isKey && !line.empty() && !line.back().isKey)
        line.back().text += part.text;
    else
        line.push_back(part);
}

// Goes back through as many text parts as turn out to be blank and stops at a key or a visible
// character. A line of nothing but spaces ends up empty.
void dropTrailingSpaces(Line& line)
{
    while (!line.empty() && !line.back().isKey) {
        QString& text = line.back().text;
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        if (!text.isEmpty())
            return;
        line.pop_back();
    }
}

} // namespace

void drawComposedText(QPainter& painter, const QRectF& area, const QString& sentence,
                      const QStringList& keys, CapStyle style, double size)
{
    const QFontMetricsF metrics(painter.font());
    // Centres the span from ascent to descent, not the baseline: with ascent 12 and descent 4 in
    // an area from 0 to 30, the baseline is 19 and the text spans 7 to 23.
    const double baseline = area.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    drawLine(painter, area, baseline, parts(sentence, keys), style, size);
}

double lineWidth(const Line& line, const QFont& font, CapStyle style, double size)
{
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const Part& part : line)
        width += pieceWidth(part, metrics, style, size);
    return width;
}

std::vector<Line> wrappedLines(const QString& sentence, const QStringList& keys, const QFont& font,
                               CapStyle style, double size, double width)
{
    // Starts with one line, so an empty sentence still gives one, with no parts in it.
    std::vector<Line> lines(1);
    double used = 0;
    for (const Line& piece : unbreakablePieces(sentence, keys)) {
        Line fitted = piece;
        dropTrailingSpaces(fitted);
        // The piece is tested without its trailing spaces, which would be dropped at a line's end,
        // but counted with them below. At width 100 with 60 used, a word of 38 and a space of 4
        // still fits; the total becomes 102 and the next visible piece wraps. On a fresh line the
        // test is skipped, so an overwide piece is placed rather than wrapped forever.
        if (used > 0 && used + lineWidth(fitted, font, style, size) > width) {
            dropTrailingSpaces(lines.back());
            lines.emplace_back();
            used = 0;
        }
        for (const Part& part : piece)
            append(lines.back(), part);
        used += lineWidth(piece, font, style, size);
    }
    dropTrailingSpaces(lines.back());
    return lines;
}

std::vector<Line> keptLines(std::vector<Line> lines, int maxLines, const QFont& font,
                            CapStyle style, double size, double width)
{
    // A limit of zero or less means no limit.
    if (maxLines <= 0 || lines.size() <= std::size_t(maxLines))
        return lines;
    lines.resize(std::size_t(maxLines));
    Line& last = lines.back();
    const Line ellipsis = {Part{QStringLiteral("…")}};
    const double room = width - lineWidth(ellipsis, font, style, size);
    // When even the ellipsis is wider than the line, the room is negative and the loop ends with
    // the line empty, leaving the ellipsis alone.
    while (!last.empty() && lineWidth(last, font, style, size) > room) {
        QString& text = last.back().text;
        // Also removes a text emptied by the chop below, which happens when it held just one
        // surrogate pair.
        if (last.back().isKey || text.size() <= 1) {
            last.pop_back();
            continue;
        }
        // A character outside the basic plane goes whole.
        text.chop(text.back().isLowSurrogate() && text.size() >= 2 ? 2 : 1);
    }
    // Puts the ellipsis against the last word or cap, not after a gap.
    dropTrailingSpaces(last);
    append(last, ellipsis.front());
    return lines;
}

void drawComposedLines(QPainter& painter, const QRectF& area, const std::vector<Line>& lines,
                       CapStyle style, double size)
{
    const QFontMetricsF metrics(painter.font());
    // Two lines with a spacing of 16 in an area from 0 to 40 start at 4 and 20; the ascent then
    // leads from a line's top to its baseline.
    const double top = area.center().y() - metrics.lineSpacing() * double(lines.size()) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i)
        drawLine(painter, area, top + metrics.lineSpacing() * double(i) + metrics.ascent(),
                 lines[i], style, size);
}

} // namespace quillon::ui::keytext
