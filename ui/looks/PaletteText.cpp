/*
 * Draws a text in a palette colour and tells the widget's layout how much room it needs. The text
 * is first shortened to a bounded part, and both measuring and painting use that part.
 * textHeight() and paintEvent() share layOutWithin(), so the wrapped lines painted are those whose
 * height was reserved; a shrinking text is instead painted in a font fitted to the current width.
 * The last height is cached by width and font, so a change to anything else that affects it must
 * clear the cache.
 */
#include "ui/looks/PaletteText.h"

#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/LineLimit.h"
#include "ui/looks/Mirroring.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace quillon::ui {

namespace {

// The width a line that never wraps is measured in.
constexpr double kUnboundedWidth = 1e6;
const QChar kEllipsis(0x2026);

// Where the text is laid out: in a width or (none) measured on one unbounded line, wrapped or not.
struct Placement
{
    std::optional<double> width;
    bool wraps = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// The direction of the text's first letter; the interface's for a text without letters.
Qt::LayoutDirection readingOf(const QString& text, const TextStyle& style,
                              Qt::LayoutDirection interface)
{
    if (style.reading == TextStyle::Reading::interface)
        return interface;
    // Goes by whole code points, so a letter stored as a surrogate pair is seen as one. Digits,
    // spaces and punctuation are passed over: "12" followed by an Arabic letter reads right to
    // left.
    for (const uint scalar : text.toUcs4()) {
        switch (QChar::direction(scalar)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return interface;
}

// Lays the text out and gives its height: each line at the width's leading edge (or centred),
// as the direction reads.
double layOut(QTextLayout& layout, const Placement& placement, const TextStyle& style)
{
    // A line break of the text starts a new line.
    QString text = layout.text();
    text.replace(u'\n', QChar::LineSeparator);
    layout.setText(text);
    QTextOption option;
    option.setWrapMode(placement.wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                       : QTextOption::NoWrap);
    option.setTextDirection(readingOf(text, style, placement.direction));
    // The alignment is absolute: the interface's leading edge whatever order the text reads in.
    const bool centred = placement.wraps && style.align == TextStyle::Align::centre;
    option.setAlignment(QStyle::visualAlignment(placement.direction,
                                                centred ? Qt::AlignHCenter : Qt::AlignLeading));
    layout.setTextOption(option);
    const double lineWidth = placement.width.value_or(kUnboundedWidth);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        if (y > 0)
            y += style.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// As layOut, a wrapped text cut to the style's most lines, the last one ending in an ellipsis.
double layOutWithin(QTextLayout& layout, const Placement& placement, const TextStyle& style)
{
    // Cutting needs a width to wrap in, so an unwrapped text is passed on whole; a maxLines of 0
    // or less also leaves it whole, as keptToLines() returns it unchanged.
    if (placement.wraps && placement.width)
        layout.setText(keptToLines(layout.text(), layout.font(), *placement.width, style.maxLines,
                                   QTextOption::WrapAtWordBoundaryOrAnywhere));
    return layOut(layout, placement, style);
}

// The text's first kLaidOutCharacters, cut at a character's end (inside one only when a single
// character is longer, never inside a surrogate pair), and an ellipsis.
QString laidOutPart(const QString& text)
{
    const qsizetype limit = PaletteText::kLaidOutCharacters;
    if (text.size() <= limit)
        return text;
    // One character past the limit lets the finder see whether a grapheme crosses it: with a
    // combining mark at index `limit`, that position is no boundary and the cut moves back before
    // the base letter.
    const QString window = text.left(limit + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
    graphemes.setPosition(limit);
    qsizetype end = limit;
    if (!graphemes.isAtBoundary()) {
        const qsizetype previous = graphemes.toPreviousBoundary();
        // No earlier boundary above 0 means that one grapheme fills the window; it is cut at the
        // limit, or one short of it where that would part a surrogate pair.
        end = previous > 0 ? previous : (window[limit - 1].isHighSurrogate() ? limit - 1 : limit);
    }
    return window.left(end) + kEllipsis;
}

} // namespace

PaletteText::PaletteText(const QString& text, TextStyle style, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_laidOut(laidOutPart(text))
    , m_style(std::move(style))
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy;
    switch (m_style.lines) {
    case TextStyle::Lines::one:
        policy = QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        break;
    case TextStyle::Lines::shrinking:
        policy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        break;
    case TextStyle::Lines::wrapped:
        policy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        break;
    }
    policy.setHeightForWidth(hasHeightForWidth());
    setSizePolicy(policy);
}

void PaletteText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_laidOut = laidOutPart(text);
    // The new text could otherwise get the old one's height, as width and font may both still
    // match.
    m_lastHeight.reset();
    updateGeometry();
    update();
}

void PaletteText::setColour(const std::optional<DynamicColor>& colour)
{
    m_style.colour = colour;
    update();
}

void PaletteText::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

QColor PaletteText::colour() const
{
    return m_style.colour ? m_style.colour->in(*this) : palette().color(QPalette::WindowText);
}

QFont PaletteText::font() const
{
    QFont font = systemFont(m_style.size, m_style.weight);
    font.setItalic(m_style.italic);
    if (m_style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, m_style.letterSpacing);
    return font;
}

QFont PaletteText::shownFont() const
{
    if (m_style.lines != TextStyle::Lines::shrinking)
        return font();
    return fittedFont(font(), m_laidOut, contentsRect().width(), m_style.leastScale);
}

int PaletteText::textWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return std::max(0, width - margins.left() - margins.right());
}

int PaletteText::textHeight(int width) const
{
    const QFont shown = font();
    // font() is built anew and compared, so a changed font misses the cache. The width is the
    // text's own, margins already taken off.
    if (m_lastHeight && m_lastHeight->width == width && m_lastHeight->font == shown)
        return m_lastHeight->height;
    QTextLayout layout(m_laidOut, shown);
    const bool wraps = m_style.lines == TextStyle::Lines::wrapped;
    const int height = int(std::ceil(layOutWithin(
        layout, {.width = wraps ? std::optional<double>(width) : std::nullopt, .wraps = wraps},
        m_style)));
    m_lastHeight = LaidOutHeight{width, shown, height};
    return height;
}

int PaletteText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // With side margins of 8, a width of 200 measures the text at 184; the top and bottom margins
    // are then added to its height.
    return textHeight(textWidth(width)) + margins.top() + margins.bottom();
}

QSize PaletteText::sizeHint() const
{
    // Measured unwrapped and in font(), not in the fitted font: a hint taken from the current
    // width would change with each resize.
    QTextLayout layout(m_laidOut, font());
    const double height = layOut(layout, {}, m_style);
    const double width = layout.lineCount() ? layout.lineAt(0).naturalTextWidth() : 0;
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(width)), int(std::ceil(height))).grownBy(margins);
}

QSize PaletteText::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // A one-line text may not get narrower than its hint; a shrinking one may go down to its side
    // margins but keeps its full-size height; a wrapped one asks for one line's height and no
    // width beyond the margins.
    switch (m_style.lines) {
    case TextStyle::Lines::one:
        return sizeHint();
    case TextStyle::Lines::shrinking:
        return {margins.left() + margins.right(), sizeHint().height()};
    case TextStyle::Lines::wrapped:
        break;
    }
    return QSize(0, QFontMetrics(font()).height()).grownBy(margins);
}

void PaletteText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintInDirectionOf(painter, *this);
    painter.setOpacity(m_opacity);
    painter.setPen(colour());
    const QRect inside = contentsRect();
    if (m_style.lines == TextStyle::Lines::shrinking) {
        const QFont fitted = shownFont();
        painter.setFont(fitted);
        // A reduced font is centred in the height reserved for the full size.
        painter.drawText(inside, visualAlignment(*this, Qt::AlignLeading | Qt::AlignVCenter),
                         fittedText(fitted, m_laidOut, inside.width()));
        return;
    }
    QTextLayout layout(m_laidOut, font());
    // The contents width matches what textWidth() gives for the widget's width, so the text wraps
    // as it did in textHeight(). An unwrapped text needs the width too, to align to the right edge
    // in a right-to-left interface.
    layOutWithin(layout,
                 {.width = inside.width(),
                  .wraps = m_style.lines == TextStyle::Lines::wrapped,
                  .direction = layoutDirection()},
                 m_style);
    layout.draw(&painter, inside.topLeft());
}

} // namespace quillon::ui
