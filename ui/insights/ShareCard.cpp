/*
 * Paints a share card on a square of fixed units and supplies its title, chip and figures as text.
 * paintShareCard lays out the header and the footer, runs the content function of the kind once
 * without a painter to learn its height, and runs it again to draw it centred between them. A
 * content function must therefore return the same height with and without a painter. Block carries
 * a text with its fitted font and measured size, and Placer mirrors positions for right-to-left
 * languages. ShareCardView shows the same painting scaled to a widget.
 */
#include "ui/insights/ShareCard.h"

#include "core/Clock.h"
#include "history/InsightFormatters.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "ui/components/AppIcon.h"
#include "ui/insights/InsightRules.h"
#include "ui/insights/ShareCardParts.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/ColourOpacity.h"
#include "ui/looks/Fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace quillon::ui {

namespace {

using namespace history::cardColor;
using history::ShareCardKind;

constexpr double kPadding = 40;
// The width between the paddings. It is also the width of the card's Placer, so x runs from 0 to
// kInner there.
constexpr double kInner = kShareCardSide - 2 * kPadding;
constexpr double kLeastSpacer = 18;
constexpr int kShownApps = 5;
constexpr double kSavedNoteLineGap = 2;
constexpr double kPointCaptionLineGap = 3;

QFont font(double size, QFont::Weight weight, double kerning = 0)
{
    QFont result = systemFont(size, weight);
    if (kerning != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return result;
}

// A text in at most `lines` lines of `width`, its font shrunk (down to `leastScale`) until it fits.
struct Block
{
    QString text;
    QFont font;
    // Measured with the shrunk font and including the line gaps, so a layout can be worked out
    // before anything is drawn.
    double height = 0;
    double width = 0;
    int lines = 1;
    // Added between wrapped lines.
    double lineGap = 0;
};

// Lowers the scale in steps of 0.05 and takes the first font at which the wrapped text needs at
// most `lines` lines and no word is wider than the box. At `leastScale` it stops and returns what
// it has, with the height of at most `lines` lines. A `leastScale` of 1 makes the first try the
// last.
Block fitted(const QString& text, const QFont& base, double width, int lines, double leastScale,
             double lineGap = 0)
{
    // The base font must be sized in pixels: pixelSize is -1 for a font sized in points.
    const double size = base.pixelSize();
    const QStringList words = text.split(u' ');
    for (double scale = 1;; scale -= 0.05) {
        QFont shrunk = base;
        // A last step may overshoot, so the scale is held at `leastScale`: size 34 at 0.6 ends at
        // 20 pixels.
        shrunk.setPixelSize(std::max(1, qRound(size * std::max(scale, leastScale))));
        const QFontMetricsF metrics(shrunk);
        // The huge height leaves the width as the only limit on the wrapping.
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
        // The wrapped height need not be an exact multiple of the line spacing, so the count is
        // rounded: 57 / 29 = 1.97 counts as 2. An empty text still counts as one line.
        const int used = std::max(1, int(std::lround(bounds.height() / metrics.lineSpacing())));
        // Word wrap does not break inside a word, so one long word could stick out of the box
        // although the number of lines is right.
        const bool wordsFit = std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
            return metrics.horizontalAdvance(word) <= width;
        });
        if ((used <= lines && wordsFit) || scale <= leastScale) {
            const int shown = std::min(used, lines);
            return {text,
                    shrunk,
                    shown * metrics.lineSpacing() + (shown - 1) * lineGap,
                    std::min(bounds.width(), width),
                    shown,
                    lineGap};
        }
    }
}

// One line, shrunk down to `leastScale` of its size when it is wider than `width`.
Block oneLine(const QString& text, const QFont& base, double width, double leastScale = 1)
{
    QFont shrunk = base;
    const double natural = QFontMetricsF(base).horizontalAdvance(text);
    // Scales in one go instead of in steps: a text 200 wide in 150 gives 0.75, so 20 pixels become
    // 15. With the default `leastScale` of 1 the font keeps its size, and only the reported width
    // is capped.
    if (natural > width && natural > 0)
        shrunk.setPixelSize(
            std::max(1, qRound(base.pixelSize() * std::max(leastScale, width / natural))));
    const QFontMetricsF metrics(shrunk);
    return {text, shrunk, metrics.height(), std::min(metrics.horizontalAdvance(text), width), 1};
}

// A figure's unit beside or under its number: one line, shrunk down to 75 % to stay one, and on
// two lines at its own size when even that is too wide.
Block unitBlock(const QString& text, const QFont& base, double width)
{
    constexpr double kLeastUnitScale = 0.75;
    const Block line = oneLine(text, base, width, kLeastUnitScale);
    // line.width is already capped at `width` and would fit in any case, so the text is measured
    // again with the shrunk font.
    if (QFontMetricsF(line.font).horizontalAdvance(text) <= width)
        return line;
    return fitted(text, base, width, 2, 1);
}

double ascentOf(const Block& block)
{
    return QFontMetricsF(block.font).ascent();
}

// Places rectangles in the card's reading direction: x counts from the leading edge.
class Placer
{
public:
    Placer(double left, double width, Qt::LayoutDirection direction)
        : m_left(left)
        , m_width(width)
        , m_rtl(direction == Qt::RightToLeft)
    {
    }
    QRectF rect(double x, double y, double w, double h) const
    {
        // With left 40 and width 460, a rectangle at x 20 that is 10 wide starts at 60 from left
        // to right, and at 40 + 460 - 20 - 10 = 470 from right to left.
        return m_rtl ? QRectF(m_left + m_width - x - w, y, w, h) : QRectF(m_left + x, y, w, h);
    }
    Placer inner(double x, double w) const
    {
        // The inset is mirrored once and becomes the new left edge. The direction is passed on, so
        // positions in the inner placer count from its own leading edge.
        return {rect(x, 0, w, 0).left(), w, m_rtl ? Qt::RightToLeft : Qt::LeftToRight};
    }
    Qt::LayoutDirection direction() const { return m_rtl ? Qt::RightToLeft : Qt::LeftToRight; }
    int leading() const { return m_rtl ? Qt::AlignRight : Qt::AlignLeft; }
    double width() const { return m_width; }

private:
    double m_left;
    double m_width;
    bool m_rtl;
};

// Wrapped lines `gap` apart beyond the font's own spacing, each at the leading edge of `box`.
void drawSpacedLines(QPainter& painter, const QRectF& box, const Block& block,
                     Qt::LayoutDirection direction)
{
    QTextLayout layout(block.text, block.font);
    QTextOption option(QStyle::visualAlignment(direction, Qt::AlignLeading));
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // A spacing of 17 with a gap of 2 puts the lines at 0, 19 and 38, which agrees with the height
    // that fitted worked out.
    const double step = QFontMetricsF(block.font).lineSpacing() + block.lineGap;
    layout.beginLayout();
    double y = 0;
    // Stops at the measured number of lines, so a longer text does not run past the height
    // reserved for it.
    for (int shown = 0; shown < block.lines; ++shown) {
        QTextLine line = layout.createLine();
        // The text has run out before the number of lines was reached.
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y));
        y += step;
    }
    layout.endLayout();
    layout.draw(&painter, box.topLeft());
}

// Does nothing without a painter, so the content functions can call it in the measuring pass too.
// Blocks of several lines with a gap go through drawSpacedLines; the rest use the painter's own
// wrapping.
void drawBlock(QPainter* painter, const Placer& place, double x, double y, const Block& block,
               double width, const QColor& colour)
{
    if (!painter)
        return;
    painter->setFont(block.font);
    painter->setPen(colour);
    const QRectF box = place.rect(x, y, width, block.height + 1);
    if (block.lineGap > 0 && block.lines > 1) {
        drawSpacedLines(*painter, box, block, place.direction());
        return;
    }
    // Word wrap is on here, so a box a fraction too narrow would break a single line. Callers that
    // pass a measured text width add 2 units for this reason.
    painter->drawText(box, place.leading() | Qt::AlignTop | Qt::TextWordWrap, block.text);
}

// The box is 1.3 times the size, so 130 high for size 100. Layouts advance by numberHeight, not by
// this box.
void drawNumber(QPainter* painter, const Placer& place, double x, double y, double width,
                const QString& text, double size)
{
    if (painter)
        sharecard::paintNumber(*painter, place.rect(x, y, width, size * 1.3), text, size,
                               place.direction());
}

double numberHeight(double size)
{
    return QFontMetricsF(sharecard::numberFont(size)).height();
}

double numberAscent(double size)
{
    return QFontMetricsF(sharecard::numberFont(size)).ascent();
}

// Takes the outer placer, because the tile spans its full width; texts and figures go on the inner
// one, set in by the padding.
void drawTile(QPainter* painter, const Placer& place, double y, double height)
{
    if (painter)
        sharecard::paintTile(*painter, place.rect(0, y, place.width(), height));
}

// --- The contents; each draws from `top` down (nothing when the painter is null) and returns
// its height.

double speedContent(QPainter* p, const Placer& place, double top, const history::InsightStats& s)
{
    constexpr double kTilePadding = 28;
    const double speaking = insights::speakingSpeed(s);
    const double typing = insights::typingSpeed(s);
    const Placer tile = place.inner(kTilePadding, place.width() - 2 * kTilePadding);
    const QFont legendFont = font(12.5, QFont::DemiBold);
    const QString me =
        L(QStringLiteral("ins.card.me")) + u' ' + history::formatCount(insights::rounded(speaking));
    const QString typed = L(QStringLiteral("ins.card.typing")) + u' ' +
                          history::formatCount(insights::rounded(typing));
    const QFontMetricsF legend(legendFont);
    // The right column holds the gauge, 156 wide, or the legend if that is wider: dot 7, gap 5,
    // text, gap 12, dot 7, gap 5, text. Texts of 50 and 80 need 166. The number and its unit get
    // what is left after a gap of 18.
    const double rightWidth = std::max(156.0, 7 + 5 + legend.horizontalAdvance(me) + 12 + 7 + 5 +
                                                  legend.horizontalAdvance(typed));
    const double leftWidth = tile.width() - rightWidth - 18;
    const Block unit =
        unitBlock(L(QStringLiteral("ins.speed.unit")), font(18, QFont::DemiBold), leftWidth);
    const double leftHeight = numberHeight(100) + 2 + unit.height;
    const double rightHeight = 90 + 8 + legend.height();
    // The taller column sets the height of the tile, and the other one is centred against it.
    const double inside = std::max(leftHeight, rightHeight);
    const double tileHeight = inside + 2 * kTilePadding;
    drawTile(p, place, top, tileHeight);
    const double y = top + kTilePadding + (inside - leftHeight) / 2;
    drawNumber(p, tile, 0, y, leftWidth, history::formatCount(insights::rounded(speaking)), 100);
    drawBlock(p, tile, 0, y + numberHeight(100) + 2, unit, leftWidth, muted());
    if (p) {
        const double ry = top + kTilePadding + (inside - rightHeight) / 2;
        const QRectF column = tile.rect(tile.width() - rightWidth, ry, rightWidth, rightHeight);
        // 78 is half the gauge's width, which centres it in a column that a long legend has made
        // wider.
        sharecard::paintSpeedGauge(*p, {column.center().x() - 78, ry, 156, 90}, speaking, typing);
        // The legend: a dot and its text for each speed, centred under the gauge.
        const double legendWidth =
            7 + 5 + legend.horizontalAdvance(me) + 12 + 7 + 5 + legend.horizontalAdvance(typed);
        double x = column.center().x() - legendWidth / 2;
        // 98 is the gauge's 90 and the gap of 8, as counted in rightHeight.
        const double ly = ry + 98;
        const double middle = ly + legend.height() / 2;
        p->setFont(legendFont);
        auto item = [&](const QColor& colour, const QString& text) {
            p->setPen(Qt::NoPen);
            p->setBrush(colour);
            p->drawEllipse(QPointF(x + 3.5, middle), 3.5, 3.5);
            x += 7 + 5;
            p->setPen(muted());
            p->drawText(QPointF(x, ly + legend.ascent()), text);
            x += legend.horizontalAdvance(text) + 12;
        };
        const bool rtl = place.direction() == Qt::RightToLeft;
        // `item` only moves x to the right, so the order of the calls is turned round to keep the
        // speaking entry first in the reading direction.
        if (rtl) {
            item(withOpacity(ink(), 0.35), typed);
            item(brand(), me);
        } else {
            item(brand(), me);
            item(withOpacity(ink(), 0.35), typed);
        }
    }
    double height = tileHeight;
    // The height of the pill is added outside the painter test, so both passes return the same
    // value. The condition also keeps the talking time from being zero in the ratio.
    if (insights::fasterThanTyping(s)) {
        const Block text = oneLine(L(QStringLiteral("ins.speed.faster"),
                                     {history::formatRatio(s.typingSeconds / s.talkSeconds)}),
                                   font(22, QFont::Bold), place.width() - 60, 0.6);
        // Inset 20, dot 10, gap 10, the text, inset 20: a text of 200 makes a pill of 260. This is
        // why the text starts at x 40 and may be at most the width less 60.
        const double pillWidth = 20 + 10 + 10 + text.width + 20;
        const double y0 = top + tileHeight + 14;
        if (p) {
            fillCapsule(*p, place.rect(0, y0, pillWidth, 50), white());
            p->setPen(Qt::NoPen);
            p->setBrush(brand());
            p->drawEllipse(place.rect(20, y0 + 20, 10, 10));
        }
        drawBlock(p, place, 40, y0 + (50 - text.height) / 2, text, text.width + 2, ink());
        height += 14 + 50;
    }
    return height;
}

double wordsContent(QPainter* p, const Placer& place, double top, const history::InsightStats& s)
{
    constexpr double kTilePadding = 28;
    const Placer tile = place.inner(kTilePadding, place.width() - 2 * kTilePadding);
    const Block note = fitted(L(QStringLiteral("ins.card.wordsNoTyping")),
                              font(21, QFont::DemiBold), tile.width(), 2, 1);
    double inside = numberHeight(108) + note.height;
    const bool pages = sharenumbers::showsPages(s);
    const std::int64_t stack = insights::rounded(sharenumbers::pages(s));
    const QSizeF frame = sharecard::pageStackFrame(stack);
    Block pageText;
    if (pages) {
        pageText = fitted(L(QStringLiteral("ins.card.pages"), {sharenumbers::pagesText(s)}),
                          font(15, QFont::DemiBold), tile.width() - frame.width() - 14, 2, 0.7);
        // Gap 20, rule 1.5, gap 20, then the taller of the stack and its text. The drawing below
        // takes the same steps, so a change to one has to be made in both.
        inside += 20 + 1.5 + 20 + std::max(frame.height(), pageText.height);
    }
    drawTile(p, place, top, inside + 2 * kTilePadding);
    double y = top + kTilePadding;
    drawNumber(p, tile, 0, y, tile.width(), history::formatCount(s.words), 108);
    y += numberHeight(108);
    drawBlock(p, tile, 0, y, note, tile.width(), muted());
    y += note.height;
    if (pages) {
        y += 20;
        if (p)
            p->fillRect(tile.rect(0, y, tile.width(), 1.5), line());
        y += 1.5 + 20;
        const double rowHeight = std::max(frame.height(), pageText.height);
        if (p) {
            const QRectF stackRect =
                tile.rect(0, y + (rowHeight - frame.height()) / 2, frame.width(), frame.height());
            sharecard::paintPageStack(*p, stackRect.bottomLeft(), stack);
        }
        // The smaller of the stack and the text is centred in the row, so both share one middle
        // line.
        drawBlock(p, tile, frame.width() + 14, y + (rowHeight - pageText.height) / 2, pageText,
                  tile.width() - frame.width() - 14, ink());
    }
    return inside + 2 * kTilePadding;
}

double savedContent(QPainter* p, const Placer& place, double top, const history::InsightStats& s)
{
    constexpr double kTilePadding = 28;
    const Placer tile = place.inner(kTilePadding, place.width() - 2 * kTilePadding);
    const sharenumbers::SavedFigure figure = sharenumbers::saved(s);
    const Block unit = oneLine(L(figure.unitKey), font(28, QFont::Bold), tile.width() / 2);
    const QFontMetricsF numberMetrics(sharecard::numberFont(128));
    // The unit takes its width first, and the number gets the rest after a gap of 12: in a tile of
    // 400 with a unit of 100 it has at most 288.
    const double numberWidth =
        std::min(numberMetrics.horizontalAdvance(figure.number), tile.width() - unit.width - 12);
    const Block note = fitted(L(QStringLiteral("ins.card.savedNote")), font(14, QFont::Normal),
                              tile.width(), 6, 1, kSavedNoteLineGap);
    const double rowHeight = numberHeight(128);
    const double inside = rowHeight + 14 + note.height;
    drawTile(p, place, top, inside + 2 * kTilePadding);
    const double y = top + kTilePadding;
    drawNumber(p, tile, 0, y, numberWidth, figure.number, 128);
    // Moves the unit down by the difference of the ascents, so both stand on one baseline: 120 and
    // 27 put it 93 below the number's top.
    drawBlock(p, tile, numberWidth + 12, y + numberAscent(128) - ascentOf(unit), unit,
              unit.width + 2, ink());
    drawBlock(p, tile, 0, y + rowHeight + 14, note, tile.width(), muted());
    return inside + 2 * kTilePadding;
}

double pointingContent(QPainter* p, const Placer& place, double top, const history::InsightStats& s,
                       const history::CardStyle& style)
{
    constexpr double kTilePadding = 24;
    constexpr double kTileSpacing = 14;
    // Two tiles with one gap fill the width: (460 - 14) / 2 = 223 each.
    const double tileWidth = (place.width() - kTileSpacing) / 2;
    const double labelWidth = tileWidth - 2 * kTilePadding;
    const Block points =
        fitted(L(QStringLiteral("ins.point.points")), font(17, QFont::DemiBold), labelWidth, 2, 1);
    const Block shots =
        fitted(L(QStringLiteral("ins.point.shots")), font(17, QFont::DemiBold), labelWidth, 2, 1);
    // The taller of the two labels counts for both tiles, so they stay equally high when just one
    // label wraps.
    const double inside = numberHeight(76) + 4 + std::max(points.height, shots.height);
    const double tileHeight = inside + 2 * kTilePadding;
    const double rowTop = top + 14;
    auto tileAt = [&](double x, std::int64_t value, const Block& label) {
        if (p)
            sharecard::paintTile(*p, place.rect(x, rowTop, tileWidth, tileHeight));
        // x counts from the leading edge, so the points tile comes first in the reading direction
        // and the screenshots tile second.
        const Placer in = place.inner(x + kTilePadding, labelWidth);
        drawNumber(p, in, 0, rowTop + kTilePadding, labelWidth, history::formatCount(value), 76);
        drawBlock(p, in, 0, rowTop + kTilePadding + numberHeight(76) + 4, label, labelWidth,
                  muted());
    };
    tileAt(0, s.points, points);
    tileAt(tileWidth + kTileSpacing, s.shots, shots);
    // Drawn after both tiles, so that it lies over them.
    if (p)
        sharecard::paintPointerLoop(*p, place.rect(0, rowTop, place.width(), tileHeight));
    const Block caption = fitted(L(QStringLiteral("ins.card.pointCaption")),
                                 font(22, QFont::DemiBold), place.width(), 6, 1,
                                 kPointCaptionLineGap);
    const double captionTop = rowTop + tileHeight + 14 + 16;
    drawBlock(p, place, 0, captionTop, caption, place.width(), style.fg);
    // captionTop was counted from `top`, with the 14 above the tiles and the 30 below them
    // included. Taking `top` off again leaves a height that does not depend on where the content
    // starts.
    return captionTop + caption.height - top;
}

double streakContent(QPainter* p, const Placer& place, double top, const history::InsightStats& s)
{
    constexpr double kTilePadding = 28;
    const Placer tile = place.inner(kTilePadding, place.width() - 2 * kTilePadding);
    const QString days = history::formatCount(sharenumbers::streakDays(s));
    const double daysWidth = QFontMetricsF(sharecard::numberFont(84)).horizontalAdvance(days);
    // The label may use what the number leaves, but at least half the tile. The number is then
    // capped to the remainder, so a very long number gives way and the label does not.
    const Block label = unitBlock(
        L(s.streak >= 2 ? QStringLiteral("ins.card.daysInRow") : QStringLiteral("ins.card.days")),
        font(26, QFont::Bold), std::max(tile.width() - daysWidth - 12, tile.width() / 2));
    const double numberWidth = std::min(daysWidth, tile.width() - label.width - 12);
    const Block caption =
        fitted(L(QStringLiteral("ins.card.streakCaption"), {history::formatCount(s.allWords)}),
               font(14.5, QFont::Medium), tile.width(), 3, 1);
    // The label's first line sits on the number's baseline; a second one may reach below it.
    const double labelTop = numberAscent(84) - ascentOf(label);
    // With ascents of 80 and 25 the label starts at 55; on two lines, 66 high, it ends at 121,
    // which is more than a number 100 high.
    const double rowHeight = std::max(numberHeight(84), labelTop + label.height);
    const double inside = rowHeight + 8 + sharecard::kGridHeight + 16 + caption.height;
    drawTile(p, place, top, inside + 2 * kTilePadding);
    double y = top + kTilePadding;
    drawNumber(p, tile, 0, y, numberWidth, days, 84);
    drawBlock(p, tile, numberWidth + 12, y + labelTop, label, label.width + 2, ink());
    y += rowHeight + 8;
    if (p) {
        // The grid keeps its left-to-right order in every language.
        const QRectF grid = tile.rect(0, y, tile.width(), sharecard::kGridHeight);
        sharecard::paintCardGrid(*p, grid, s.perDay, 20);
    }
    y += sharecard::kGridHeight + 16;
    drawBlock(p, tile, 0, y, caption, tile.width(), muted());
    return inside + 2 * kTilePadding;
}

double appsContent(QPainter* p, const Placer& place, double top, const history::InsightStats& s)
{
    constexpr double kTilePadding = 24;
    constexpr double kIcon = 34;
    constexpr double kRowSpacing = 14;
    const Placer tile = place.inner(kTilePadding, place.width() - 2 * kTilePadding);
    const QFont nameFont = font(16, QFont::DemiBold);
    const QFont countFont = font(15, QFont::Bold);
    // The icon sets the height of a row unless the name, the gap of 6 and the bar of 8 need more:
    // a name 24 high makes it 38.
    const double rowHeight = std::max(kIcon, QFontMetricsF(nameFont).height() + 6 + 8);
    const std::size_t rows = std::min<std::size_t>(s.apps.size(), kShownApps);
    // `rows` is unsigned, so rows - 1 would wrap round to a huge value for an empty list; hence
    // the separate case. Five rows of 34 need 170 + 4 * 14 = 226.
    const double inside = rows == 0 ? 0 : rows * rowHeight + (rows - 1) * kRowSpacing;
    drawTile(p, place, top, inside + 2 * kTilePadding);
    // The height depends only on the number of rows and the fonts, so the measuring pass can leave
    // before icons and names are looked at.
    if (!p)
        return inside + 2 * kTilePadding;
    const double topCount = double(sharenumbers::topAppCount(s));
    const double textX = kIcon + 12;
    const double textWidth = tile.width() - textX;
    for (std::size_t i = 0; i < rows; ++i) {
        const history::AppUsage& app = s.apps[i];
        const double y = top + kTilePadding + i * (rowHeight + kRowSpacing);
        AppIcon::icon(app.bundleID)
            .paint(p, tile.rect(0, y + (rowHeight - kIcon) / 2, kIcon, kIcon).toRect());
        const QString count = history::formatCount(app.count);
        const Block countBlock = oneLine(count, countFont, textWidth / 2);
        // The count is measured first and keeps its place. The name is cut with an ellipsis to
        // what remains after a gap of 8.
        const Block name = oneLine(QFontMetricsF(nameFont).elidedText(
                                       app.name, Qt::ElideRight, textWidth - countBlock.width - 8),
                                   nameFont, textWidth - countBlock.width - 8);
        const double textTop = y + (rowHeight - (name.height + 6 + 8)) / 2;
        drawBlock(p, tile, textX, textTop, name, name.width + 2, ink());
        // Starts its own width before the trailing edge, and is lowered by the difference of the
        // ascents to stand on the name's baseline.
        drawBlock(p, tile, textX + textWidth - countBlock.width,
                  textTop + ascentOf(name) - ascentOf(countBlock), countBlock, countBlock.width + 2,
                  muted());
        const double barTop = textTop + name.height + 6;
        fillCapsule(*p, tile.rect(textX, barTop, textWidth, 8), line());
        // In proportion to the first application: 10 of 100 in a width of 300 gives 30. 1 of 100
        // would give 3 and is raised to 8, the bar's own height, which draws as a dot. The cap
        // below keeps the bar in its track even if a later count is larger than the first.
        const double length = std::max(textWidth * double(app.count) / topCount, 8.0);
        fillCapsule(*p, tile.rect(textX, barTop, std::min(length, textWidth), 8),
                    i == 0 ? brand() : withOpacity(ink(), 0.8));
    }
    return inside + 2 * kTilePadding;
}

// The measuring and the drawing pass both come through here, so a new kind needs its case in this
// one place. Only pointingContent takes the style, as its caption stands on the card's background
// and not on a tile.
double content(QPainter* p, const Placer& place, double top, ShareCardKind kind,
               const history::InsightStats& s, const history::CardStyle& style)
{
    switch (kind) {
    case ShareCardKind::speed:
        return speedContent(p, place, top, s);
    case ShareCardKind::words:
        return wordsContent(p, place, top, s);
    case ShareCardKind::saved:
        return savedContent(p, place, top, s);
    case ShareCardKind::pointing:
        return pointingContent(p, place, top, s, style);
    case ShareCardKind::streak:
        return streakContent(p, place, top, s);
    case ShareCardKind::apps:
        return appsContent(p, place, top, s);
    }
    // Reached only with a value outside the enumeration.
    return 0;
}

} // namespace

Qt::LayoutDirection shareLayoutDirection()
{
    // Taken from the interface language and not from a widget, so the rendered image and the view
    // on screen are laid out alike.
    return layoutDirectionOf(currentUILanguage());
}

QString shareCardTitle(ShareCardKind kind, const history::InsightStats& stats)
{
    switch (kind) {
    case ShareCardKind::speed:
        return L(QStringLiteral("ins.card.mySpeed"));
    case ShareCardKind::words:
        return L(QStringLiteral("ins.card.spoke"));
    case ShareCardKind::saved:
        return L(QStringLiteral("ins.card.savedTitle"));
    case ShareCardKind::pointing:
        return L(QStringLiteral("ins.card.myPoint"));
    case ShareCardKind::streak:
        return L(stats.streak >= 2 ? QStringLiteral("ins.card.streakTitle")
                                   : QStringLiteral("ins.card.activeTitle"));
    case ShareCardKind::apps:
        return L(QStringLiteral("ins.card.appsTitle"));
    }
    return {};
}

QString shareCardChip(ShareCardKind kind, const history::InsightStats& stats)
{
    // The streak card shows the current date in place of the range.
    if (kind == ShareCardKind::streak)
        return history::formatLongDate(currentClock().wallTime());
    return L(stats.range == history::InsightRange::week ? QStringLiteral("ins.card.week")
                                                        : QStringLiteral("ins.card.all"));
}

namespace sharenumbers {

double pages(const history::InsightStats& stats)
{
    return double(stats.words) / kWordsPerPage;
}

bool showsPages(const history::InsightStats& stats)
{
    // Tests the unrounded value: 0.9 pages would round to 1 but are not shown. Where the pages do
    // show, the rounded number for the stack is at least 1.
    return pages(stats) >= 1;
}

QString pagesText(const history::InsightStats& stats)
{
    constexpr double kWholePagesFrom = 10;
    const double value = pages(stats);
    // Below 10 the fraction is passed to the formatter; from 10 on the value is rounded to a whole
    // number first, so 12.6 is formatted as 13.
    return value < kWholePagesFrom ? history::formatRatio(value)
                                   : history::formatRatio(double(insights::rounded(value)));
}

SavedFigure saved(const history::InsightStats& stats)
{
    constexpr double kHoursFrom = 120;
    const double minutes = stats.savedSeconds / 60;
    // The limit is tested before rounding: 7170 seconds are 119.5 minutes and show as 120 minutes,
    // while 7200 seconds are already 2 hours.
    if (minutes < kHoursFrom)
        return {history::formatCount(insights::rounded(minutes)),
                QStringLiteral("ins.card.minutes")};
    return {history::formatRatio(minutes / 60), QStringLiteral("ins.card.hours")};
}

std::int64_t streakDays(const history::InsightStats& stats)
{
    // The limit of 2 has to stay the same as in shareCardTitle, streakContent and shareText;
    // otherwise the number would count one thing and the words beside it name another.
    return stats.streak >= 2 ? stats.streak : std::int64_t(stats.perDay.size());
}

std::int64_t topAppCount(const history::InsightStats& stats)
{
    // Used as a divisor for the bars, so it is at least 1 even for an empty list or a count of 0.
    // The first entry stands for the largest, which relies on the list being in descending order.
    return std::max<std::int64_t>(stats.apps.empty() ? 1 : stats.apps.front().count, 1);
}

} // namespace sharenumbers

void paintShareCard(QPainter& painter, ShareCardKind kind, const history::InsightStats& stats)
{
    const history::CardStyle style = history::CardStyle::forKind(kind);
    const QRectF card(0, 0, kShareCardSide, kShareCardSide);
    painter.save();
    painter.setClipRect(card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    sharecard::paintTrailBackground(painter, card, style);
    const Placer place(kPadding, kInner, shareLayoutDirection());

    // Header: the title at the leading edge, the chip at the trailing one, on one baseline.
    const QString chipText = shareCardChip(kind, stats);
    // The chip is measured first, as the title gets the width it leaves, less a gap of 16. The
    // chip's capsule adds 12 on either side of its text.
    const Block chip = oneLine(chipText, font(14, QFont::DemiBold), kInner / 2);
    const double chipWidth = chip.width + 24;
    const Block title = fitted(shareCardTitle(kind, stats), font(34, QFont::Bold, -0.8),
                               kInner - chipWidth - 16, 2, 0.6);
    drawBlock(&painter, place, 0, kPadding, title, kInner - chipWidth - 16, style.fg);
    // Works back from the title's baseline: up by the chip text's ascent, then by the space above
    // that text in the 28 high capsule. With a title ascent of 32, a chip 18 high and its ascent
    // 14, the capsule starts at 40 + 32 - 5 - 14 = 53, and both baselines are at 72.
    const double chipTop = kPadding + ascentOf(title) - (28 - chip.height) / 2 - ascentOf(chip);
    fillCapsule(painter, place.rect(kInner - chipWidth, chipTop, chipWidth, 28),
                withOpacity(style.fg, 0.14));
    drawBlock(&painter, place, kInner - chipWidth + 12, chipTop + (28 - chip.height) / 2, chip,
              chip.width + 2, style.fg);
    // The header ends at the lower of the title's and the capsule's bottom edge. kPadding is taken
    // off inside the maximum because it is added outside.
    const double headerBottom = kPadding + std::max(title.height, chipTop + 28 - kPadding);

    // Footer: the logo and the site's host.
    const Block host = oneLine(kWebSiteHost, font(19, QFont::DemiBold, -0.2), kInner / 2);
    // The footer is placed from the bottom up, by the taller of the logo and the host.
    const double footerHeight = std::max(sharecard::kLogoHeight, host.height);
    const double footerTop = kShareCardSide - kPadding - footerHeight;
    {
        // The logo keeps its mark left of the name in every language.
        const double logoWidth = sharecard::cardLogoWidth();
        const QRectF logo = place.rect(0, footerTop, logoWidth, footerHeight);
        sharecard::paintCardLogo(painter, {logo.left(), logo.center().y()}, style.fg, style.dot);
        drawBlock(&painter, place, kInner - host.width,
                  footerTop + (footerHeight - host.height) / 2, host, host.width + 2, style.fg);
    }

    // The content, centred in the space the header and the footer leave.
    const double height = content(nullptr, place, 0, kind, stats, style);
    const double free = footerTop - headerBottom - 2 * kLeastSpacer - height;
    // Header 100, footer 460 and content 250 leave 460 - 100 - 36 - 250 = 74, so the content
    // starts at 100 + 18 + 37 = 155 with 55 free on either side. Content that is too high makes
    // `free` negative; it then starts right after the least spacer and does not move up into the
    // header.
    const double top = headerBottom + kLeastSpacer + std::max(0.0, free / 2);
    content(&painter, place, top, kind, stats, style);
    painter.restore();
}

ShareCardView::ShareCardView(ShareCardKind kind, history::InsightStats stats, double side,
                             double cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_stats(std::move(stats))
    , m_radius(cornerRadius)
{
    setObjectName(QStringLiteral("share.card.") + history::rawValue(kind));
    // `stats` has been moved into the member by now, so the title must be read from m_stats.
    setAccessibleName(shareCardTitle(kind, m_stats));
    setFixedSize(qRound(side), qRound(side));
}

void ShareCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(corners);
    // Maps the card's fixed units to the widget's size. Line breaks and font sizes are worked out
    // in card units, so a small preview wraps its texts as a large one does.
    painter.scale(width() / kShareCardSide, height() / kShareCardSide);
    paintShareCard(painter, m_kind, m_stats);
}

} // namespace quillon::ui
