/*
 * Lays out, paints and animates a small pill docked at the bottom or a side of its panel, and
 * turns mouse input on it into calls to the model's handlers. layoutPill is the shared source of
 * geometry: painting, hit-testing and tooltips take their rectangles from it, so what is drawn and
 * what reacts to a click agree. Layout and painting repeat the same paddings and fonts, so a
 * number altered in one half has to follow in the other. The clock comes from animate, which
 * derives ages and piece transitions from it and asks for a repaint while something moves.
 * paintEvent draws from a copy of that state, and the mouse handlers tell a click from a drag by
 * the distance moved.
 */
#include "pill/PillView.h"

#include "input/Shortcuts.h"
#include "pill/PillController.h"
#include "pill/PillDocking.h"
#include "pill/PillMarks.h"
#include "pill/PillSymbols.h"
#include "pill/RowMirror.h"
#include "services/L.h"
#include "ui/looks/KeyText.h"
#include "ui/looks/LineLimit.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quillon::pill {

namespace {

using Kind = PillPhase::Kind;

// Gap between the panel's edge and the capsule. The resting handle adds kHandleInset to it, so it
// stands 3 + 4 = 7 from the edge.
constexpr double kEdgeInset = 3;
constexpr double kCapsuleHeight = 34;
constexpr double kSideWidth = 34;
constexpr double kBubbleSpacing = 7; // above the pill at the bottom
constexpr double kSideSpacing = 8;   // beside the pill at a side
constexpr double kRoundButton = 22;
constexpr double kActionHeight = 22;
constexpr double kHandleLength = 40;
constexpr double kHandleThickness = 7;
constexpr double kHandleInset = 4;
constexpr double kPulsePeak = 1.28;
constexpr double kPulseRise = 0.09;
constexpr double kPulseSettle = 0.32;
// The scale a phase's body grows from as it comes in, and the one a leaving body shrinks to in
// paintPill.
constexpr double kPhaseEntranceScale = 0.85;
constexpr double kButtonFill = 0.12;
constexpr double kHoveredButtonFill = 0.22;
// A press that moves less than this, measured in a straight line from where it began, still counts
// as a click.
constexpr double kDragDistance = 4;
// The font size the room for key caps is reckoned at, whatever the text's own.
constexpr double kCapSizingSize = 13;
// The most lines a wrapped notice takes: in the box at the bottom, in the bubble at a side.
constexpr int kBottomNoticeLines = 2;
// A side bubble is narrower than the bottom box, as the capsule stands beside it in the same
// panel, so its text may take one line more.
constexpr int kSideNoticeLines = 3;

const QColor kCapsuleFill = QColor::fromRgbF(0, 0, 0, 0.84f);
const QColor kBubbleFill = QColor::fromRgbF(0, 0, 0, 0.86f);
const QColor kBorder = QColor::fromRgbF(1, 1, 1, 0.14f);
// Only the alpha is read from this colour: drawCapsule halves it to 0.14 for the shadow it draws.
const QColor kShadow = QColor::fromRgbF(0, 0, 0, 0.28f);
const QColor kSoftWhite = QColor::fromRgbF(1, 1, 1, 0.75f);

// Sizes are in pixels, not points, because the text code reads f.pixelSize() back as the size of
// the key caps; a font set in points would give -1 there. With `digits` the font is monospaced, so
// a running time or count keeps its width while its digits change.
QFont font(double size, QFont::Weight weight = QFont::Medium, bool digits = false)
{
    QFont made;
    made.setPixelSize(int(std::round(size)));
    made.setWeight(weight);
    if (digits) {
        made.setStyleHint(QFont::Monospace);
        made.setFamily(QStringLiteral("monospace"));
    }
    return made;
}

// The talk, toggle and paste-last keys: wherever a text names one it is drawn as a key cap.
QStringList shownKeys()
{
    // Asked for afresh at each call, so measuring and drawing follow the shortcuts as they are at
    // that moment.
    return ui::keytext::shortcutKeys(input::shortcuts());
}

// With the room the caps of the keys it names take.
double widthOf(const QString& text, const QFont& f)
{
    // The plain advance plus the caps' extra room. The caps are reckoned at 13 even for a text set
    // at 12, so the room kept does not shrink with the font.
    return QFontMetricsF(f).horizontalAdvance(text) +
           ui::keytext::keyCapWidth(text, shownKeys(), kCapSizingSize);
}

// Rounded up to a whole unit: a font 14.2 high gives 15, so a box built from it is not shorter
// than the line.
double lineHeight(const QFont& f)
{
    return std::ceil(QFontMetricsF(f).height());
}

bool atBottom(const PillModel& model)
{
    return model.dock == PillDock::bottom;
}

// At a side the capsule is too narrow for words and shows only a symbol, so what the bottom pill
// writes inside itself goes into the bubble here. An empty result means no bubble: layoutSide
// stops there, and paintPill tests the layout's text.
QString sideText(const PillModel& model)
{
    switch (model.phase.kind) {
    case Kind::processing:
    case Kind::done:
    case Kind::notice:
        return model.phase.text;
    case Kind::starting:
        return L(QStringLiteral("pill.preparing"));
    case Kind::recording:
        return model.captureCaption.value_or(QString());
    case Kind::idle:
        return model.hovering ? model.hint : QString();
    }
    // Each case above returns, so this is reached only for a value outside the enumerators.
    return {};
}

// The button's width, or 0 when there is no button, which is what the layouts test for. The fonts
// must match those in drawActionButton. A label 40 wide gives 60 when prominent, with 10 of
// padding at each end, and 58 otherwise.
double actionWidth(const PillModel& model)
{
    if (model.noticeAction.isEmpty())
        return 0;
    const QFont f = model.noticeProminent ? font(12, QFont::DemiBold) : font(12);
    return widthOf(model.noticeAction, f) + 2 * (model.noticeProminent ? 10 : 9);
}

// In a row: the camera 13 wide, a gap of 3, then the count. In a column: the camera 9 high, a gap
// of 2, then 12 for the count, 23 in all. drawBadge starts the count at 16 and at 11, the sums of
// the first two parts, so both places must change together.
QSizeF badgeSize(const PillModel& model, bool horizontal)
{
    const QString count = QString::number(model.captures);
    if (horizontal)
        return {13 + 3 + widthOf(count, font(12, QFont::Medium, true)), 14};
    return {std::max(12.0, widthOf(count, font(10, QFont::Medium, true))), 9 + 2 + 12};
}

// Decides between the two ways of handling text: one that names a key is composed with drawn caps,
// any other goes through Qt's own text layout. Measuring and drawing both ask this, so they take
// the same way.
bool namesKeys(const QString& text, const QStringList& keys)
{
    const std::vector<ui::keytext::Part> parts = ui::keytext::parts(text, keys);
    return std::any_of(parts.begin(), parts.end(), [](const auto& part) { return part.isKey; });
}

// A wrapped text that names keys, broken into at most `lines` lines as it is drawn: with the caps
// in the font's own size.
std::vector<ui::keytext::Line> composedLines(const QString& text, const QFont& f, double width,
                                             int lines)
{
    using namespace ui::keytext;
    // The whole text is wrapped first and only then cut to `lines`. wrappedText, drawText and
    // showsNoticeWhole share this function, so the box is measured from the same lines that are
    // drawn.
    return keptLines(wrappedLines(text, shownKeys(), f, CapStyle::dark, f.pixelSize(), width),
                     lines, f, CapStyle::dark, f.pixelSize(), width);
}

// A wrapped text without keys as it is drawn in at most `lines` lines.
QString plainLines(const QString& text, const QFont& f, double width, int lines)
{
    // The wrap mode is the one drawWrappedLines sets, since that function wraps the returned text
    // once more at the same width.
    return ui::keptToLines(text, f, width, lines, QTextOption::WordWrap);
}

// A notice's text at the bottom begins after the capsule's edge, the icon and a gap.
constexpr double kNoticeTextInset = 12 + 14 + 8;

// The width of a bottom notice's text: from its inset to the button, or to the capsule's end.
double noticeTextWidth(const QRectF& shape, const QRectF& action)
{
    // Both rectangles must be in left-to-right placing, with the button to the right of the text;
    // a mirrored button has to be reflected back first. For a capsule from 0 to 300 the text gets
    // 288 - 34 = 254 without a button, and 220 - 34 = 186 with one starting at 228.
    const double right = action.isEmpty() ? shape.right() - 12 : action.left() - 8;
    return right - (shape.left() + kNoticeTextInset);
}

// The wrapped notice text's box: at most `width` wide, with the lines it is shown in.
QSizeF wrappedText(const QString& text, const QFont& f, double width, int lines)
{
    QSizeF bounds(0, 0);
    // With caps the size is put together by hand from the composed lines: the widest line, and the
    // font's line spacing times the number of lines. Two lines at a spacing of 16 make 32.
    if (namesKeys(text, shownKeys())) {
        const std::vector<ui::keytext::Line> composed = composedLines(text, f, width, lines);
        for (const ui::keytext::Line& line : composed)
            bounds.setWidth(std::max(
                bounds.width(),
                ui::keytext::lineWidth(line, f, ui::keytext::CapStyle::dark, f.pixelSize())));
        bounds.setHeight(QFontMetricsF(f).lineSpacing() * double(composed.size()));
    } else {
        // The text is cut to its lines before it is measured; the height of 1e4 is only ample
        // room, so that the rectangle does not limit the result.
        bounds = QFontMetricsF(f)
                     .boundingRect(QRectF(0, 0, width, 1e4), Qt::TextWordWrap,
                                   plainLines(text, f, width, lines))
                     .size();
    }
    // A single word longer than the line can measure wider than `width`, so the box is held to it
    // here.
    return {std::min(bounds.width(), width), bounds.height()};
}

// The start button takes the clicks of the whole hovered pill, the rectangle whose clicks the
// window takes, not only those on its drawn capsule.
QRectF hoveredStartArea(PillDock dock, const QRectF& panel)
{
    return hitRect({.phase = Kind::idle, .hovering = true, .dock = dock}, panel);
}

// Anchors the capsule's bottom edge and its middle, so it grows upwards and evenly to both sides.
// Everything is placed left to right, and layoutPill reflects what needs it. Rectangles a phase
// does not set stay empty, contain no point and so cannot be clicked.
void layoutBottom(const PillModel& model, const QRectF& panel, PillLayout& layout)
{
    const double bottom = panel.bottom() - kEdgeInset;
    const double mid = panel.center().x();
    auto capsule = [&](double width, double height = kCapsuleHeight) {
        // Only the width is held to the panel: a capsule that asks for 340 in a panel of 300
        // becomes 300 and starts at the panel's left edge.
        width = std::min(width, panel.width());
        return QRectF(mid - width / 2, bottom - height, width, height);
    };
    const QFont text13 = font(13);
    switch (model.phase.kind) {
    case Kind::idle:
        if (!model.hovering) {
            // Counted up from the panel's bottom, the handle spans 7 to 14: the two insets, then
            // its thickness.
            layout.shape = QRectF(mid - kHandleLength / 2, bottom - kHandleInset - kHandleThickness,
                                  kHandleLength, kHandleThickness);
        } else {
            // The sum reads from left to right: margin 15, the dot 9 across, a gap of 7, the text,
            // margin 15. The other phases are summed the same way with their own symbol, and
            // paintBottom steps through the same numbers.
            layout.shape =
                capsule(15 + 9 + 7 + widthOf(L(QStringLiteral("pill.start")), text13) + 15);
            layout.start = hoveredStartArea(model.dock, panel);
        }
        break;
    case Kind::starting:
        layout.shape = capsule(15 + kSpinnerSize + 8 +
                               widthOf(L(QStringLiteral("pill.preparing")), text13) + 15);
        break;
    case Kind::processing:
        layout.shape = capsule(15 + kSpinnerSize + 8 + widthOf(model.phase.text, text13) + 15);
        break;
    case Kind::done:
        layout.shape = capsule(15 + 15 + 7 + widthOf(model.phase.text, text13) + 15);
        break;
    case Kind::recording: {
        const QFont digits = font(12, QFont::Medium, true);
        // The gap belongs to the badge, so with no captures the capsule closes up completely.
        const double badge = model.captures > 0 ? 10 + badgeSize(model, true).width() : 0;
        // Built in the order the pieces are drawn: cancel, dot, waveform, time, badge, stop. The
        // waveform's room is taken from kLevelCount, not from the levels the model holds, so the
        // capsule keeps its width while the levels change.
        const double width = 6 + kRoundButton + 10 + kDotSize + 10 +
                             waveformSize(kLevelCount, WaveformAxis::horizontal).width() + 10 +
                             widthOf(model.timeText(), digits) + badge + 10 + kRoundButton + 6;
        layout.shape = capsule(width);
        const double cy = layout.shape.center().y();
        layout.cancel =
            QRectF(layout.shape.left() + 6, cy - kRoundButton / 2, kRoundButton, kRoundButton);
        layout.stop = QRectF(layout.shape.right() - 6 - kRoundButton, cy - kRoundButton / 2,
                             kRoundButton, kRoundButton);
        if (model.captures > 0) {
            const QSizeF size = badgeSize(model, true);
            // Placed backwards from the stop button, so the badge needs `stop` to be set first and
            // does not depend on the width of the time.
            layout.badge = QRectF(layout.stop.left() - 10 - size.width(), cy - size.height() / 2,
                                  size.width(), size.height());
        }
        break;
    }
    case Kind::notice: {
        const double action = actionWidth(model);
        const double actionPart = action > 0 ? 8 + action : 0;
        if (model.noticeWrap) {
            // Only the text is limited to kWrapWidth; the icon, the button and the margins are
            // added around it.
            const QSizeF textBox =
                wrappedText(model.phase.text, text13, kWrapWidth, kBottomNoticeLines);
            // 8 of air above and below the text, but no lower than an ordinary capsule: text 32
            // high gives 48, while text 16 high would give 32 and is raised to 34.
            layout.shape = capsule(12 + 14 + 8 + textBox.width() + actionPart + 12,
                                   std::max(kCapsuleHeight, textBox.height() + 16));
        } else {
            layout.shape =
                capsule(12 + 14 + 8 + widthOf(model.phase.text, text13) + actionPart + 12);
        }
        if (action > 0)
            layout.action =
                QRectF(layout.shape.right() - 12 - action,
                       layout.shape.center().y() - kActionHeight / 2, action, kActionHeight);
        break;
    }
    }

    // The caption while recording, the hint while idle and hovered, stacked above the pill.
    if (model.phase.kind == Kind::recording && model.captureCaption)
        layout.bubbleText = *model.captureCaption;
    else if (model.phase.kind == Kind::idle && model.hovering && !model.hint.isEmpty())
        layout.bubbleText = model.hint;
    // This needs the final shape, since the bubble stands on its top edge, which a wrapped notice
    // or a handle would place differently.
    if (!layout.bubbleText.isEmpty()) {
        const QFont text12 = font(12);
        const bool camera = model.phase.kind == Kind::recording;
        // 11 of margin at each end, plus 13 for the camera and a gap of 5 when there is one: a
        // caption 100 wide makes a bubble of 18 + 100 + 22 = 140, unless the panel is narrower.
        const double width = std::min(panel.width(), (camera ? 13 + 5 : 0) +
                                                         widthOf(layout.bubbleText, text12) + 22);
        const double height = lineHeight(text12) + 12;
        layout.bubble =
            QRectF(mid - width / 2, layout.shape.top() - kBubbleSpacing - height, width, height);
    }
}

// Keeps the capsule in a fixed column along its edge, centred on the panel's height, and puts the
// words into a bubble on the inner side. Only recording makes the column long; the phases with a
// single symbol use a short capsule.
void layoutSide(const PillModel& model, const QRectF& panel, PillLayout& layout)
{
    const bool left = model.dock == PillDock::left;
    const double cy = panel.center().y();
    const double x = left ? panel.left() + kEdgeInset : panel.right() - kEdgeInset - kSideWidth;
    auto capsule = [&](double height) { return QRectF(x, cy - height / 2, kSideWidth, height); };
    switch (model.phase.kind) {
    case Kind::idle:
        if (!model.hovering) {
            // On the left the handle begins 3 + 4 = 7 from the edge; on the right its own
            // thickness comes off as well, so its left side lies 14 from the edge.
            const double hx = left ? panel.left() + kEdgeInset + kHandleInset
                                   : panel.right() - kEdgeInset - kHandleInset - kHandleThickness;
            layout.shape = QRectF(hx, cy - kHandleLength / 2, kHandleThickness, kHandleLength);
        } else {
            layout.shape = capsule(44);
            layout.start = hoveredStartArea(model.dock, panel);
        }
        break;
    case Kind::starting:
    case Kind::processing:
    case Kind::done:
    case Kind::notice:
        layout.shape = capsule(kCapsuleHeight);
        break;
    case Kind::recording: {
        const double badge = model.captures > 0 ? 9 + badgeSize(model, false).height() : 0;
        // The same pieces as in the bottom row, stacked with gaps of 9. The time counts by its
        // line height here, as its width does not lengthen the column. paintSide walks down
        // through the same sum.
        const double height = 6 + kRoundButton + 9 + kDotSize + 9 +
                              waveformSize(kLevelCount, WaveformAxis::vertical).height() + 9 +
                              lineHeight(font(10, QFont::Medium, true)) + badge + 9 + kRoundButton +
                              6;
        layout.shape = capsule(height);
        const double cx = layout.shape.center().x();
        layout.cancel =
            QRectF(cx - kRoundButton / 2, layout.shape.top() + 6, kRoundButton, kRoundButton);
        layout.stop = QRectF(cx - kRoundButton / 2, layout.shape.bottom() - 6 - kRoundButton,
                             kRoundButton, kRoundButton);
        if (model.captures > 0) {
            const QSizeF size = badgeSize(model, false);
            // Stands on the stop button, at the end of the column, so it must follow the line that
            // sets `stop`.
            layout.badge = QRectF(cx - size.width() / 2, layout.stop.top() - 9 - size.height(),
                                  size.width(), size.height());
        }
        break;
    }
    }

    layout.bubbleText = sideText(model);
    // Returning here leaves both the bubble and the button empty, so a notice at a side shows its
    // button only together with a text.
    if (layout.bubbleText.isEmpty())
        return;
    const QFont text12 = font(12);
    const bool notice = model.phase.kind == Kind::notice;
    const bool wrapping = notice && model.noticeWrap;
    const double action = notice ? actionWidth(model) : 0;
    const bool camera = model.phase.kind == Kind::recording;
    // The widest a bubble may be: the panel without both edge insets, the capsule and the gap
    // beside it. A panel of 300 leaves 300 - 6 - 34 - 8 = 252.
    const double room = panel.width() - 2 * kEdgeInset - kSideWidth - kSideSpacing;
    const double trailing = action > 0 ? 6 : 11;
    const double vertical = wrapping ? 7 : (action > 0 ? 4 : 6);
    // What the bubble's width holds besides its text. With a button 60 wide it is 11 + 6 + 8 + 60
    // = 85, so of a room of 252 a wrapped text gets 167. It has to be known before wrapping,
    // because the wrap width depends on it.
    const double chrome = 11 + trailing + (camera ? 13 + 5 : 0) + (action > 0 ? 8 + action : 0);
    QSizeF textBox(widthOf(layout.bubbleText, text12), lineHeight(text12));
    if (wrapping)
        textBox = wrappedText(layout.bubbleText, text12, room - chrome, kSideNoticeLines);
    const double width = std::min(room, textBox.width() + chrome);
    // The taller of text and button decides: text 15 high beside a button gives 22 + 8 = 30,
    // without one 15 + 12 = 27.
    const double height =
        std::max(textBox.height(), action > 0 ? kActionHeight : 0.0) + 2 * vertical;
    // The bubble extends away from the capsule towards the panel's inside, so at the right its
    // width must be known before its left edge can be.
    const double bx =
        left ? layout.shape.right() + kSideSpacing : layout.shape.left() - kSideSpacing - width;
    layout.bubble = QRectF(bx, cy - height / 2, width, height);
    if (action > 0)
        layout.action = QRectF(layout.bubble.right() - 6 - action, cy - kActionHeight / 2, action,
                               kActionHeight);
}

void drawCapsule(QPainter& painter, const QRectF& shape, double radius)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // The shadow goes first, moved down by 2 and grown by 1 on each side, so that the capsule
    // painted over it leaves only a rim showing, widest below.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, kShadow.alphaF() / 2));
    painter.drawRoundedRect(shape.translated(0, 2).adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    painter.setBrush(kCapsuleFill);
    painter.setPen(QPen(kBorder, 0.5));
    // Drawn in by 0.25, half the pen's width, so the border's outer edge falls on the shape's edge
    // and not outside it.
    painter.drawRoundedRect(shape.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
    painter.restore();
}

// The radius is capped at half the height, so a large one simply asks for fully round ends: 100 on
// a bubble 27 high becomes 13.5.
void drawBubble(QPainter& painter, const QRectF& bubble, double radius, bool border)
{
    painter.save();
    painter.setBrush(kBubbleFill);
    painter.setPen(border ? QPen(kBorder, 0.5) : Qt::NoPen);
    painter.drawRoundedRect(bubble, std::min(radius, bubble.height() / 2),
                            std::min(radius, bubble.height() / 2));
    painter.restore();
}

// The wrapped text's lines centred together on the area's height, each starting at the area's
// leading edge: a right-to-left line is placed by its own natural width, which the painter's
// word wrap does not do for a line that ends in a break.
void drawWrappedLines(QPainter& painter, const QRectF& area, const QString& text)
{
    // QTextLayout lays out a single paragraph and does not break at a line feed, so each one is
    // turned into the separator that it does break at.
    QTextLayout layout(QString(text).replace(u'\n', QChar::LineSeparator), painter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    // The width has to be set before the height is read, since it decides which words fall into
    // the line. createLine returns an invalid line once the text is used up, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    const bool fromRight = painter.layoutDirection() == Qt::RightToLeft;
    const double top = area.center().y() - height / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const double x = fromRight ? area.right() - line.naturalTextWidth() : area.left();
        // Each line still carries its own y from the first loop, so only the block's top is
        // passed. Taking off the natural rectangle's left cancels the offset the text already has
        // within its line.
        line.draw(&painter, QPointF(x - line.naturalTextRect().left(), top));
    }
}

// The text on one line cut at its end, or wrapped into at most `lines` lines.
void drawText(QPainter& painter, const QRectF& area, const QString& text, const QFont& f,
              const QColor& color = Qt::white, int lines = 1)
{
    painter.save();
    painter.setFont(f);
    painter.setPen(color);
    const QStringList keys = shownKeys();
    const bool wrap = lines > 1;
    if (namesKeys(text, keys) && wrap) {
        ui::keytext::drawComposedLines(painter, area, composedLines(text, f, area.width(), lines),
                                       ui::keytext::CapStyle::dark, f.pixelSize());
    } else if (namesKeys(text, keys)) {
        // The pill is sized to the sentence with its caps: nothing to elide.
        ui::keytext::drawComposedText(painter, area, text, keys, ui::keytext::CapStyle::dark,
                                      f.pixelSize());
    } else if (wrap) {
        drawWrappedLines(painter, area, plainLines(text, f, area.width(), lines));
    } else {
        // The area is often exactly as wide as the text was measured, so half a unit of slack
        // keeps a rounding difference from cutting off a text that fits.
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(f).elidedText(text, Qt::ElideRight, area.width() + 0.5));
    }
    painter.restore();
}

// How far the hovering has come: the animated amount, or the model's at rest.
double hoverAmount(const PillModel& model, const PillMotion& motion)
{
    // Held to 0..1 because the result weighs opacities and a fill's alpha: an amount of 1.1 counts
    // as 1.
    return std::clamp(motion.pieces.hover.value_or(model.hovering ? 1 : 0), 0.0, 1.0);
}

void drawRoundButtons(QPainter& painter, const PillLayout& layout, double hover)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // Blends between the two fills: half way through the hovering the alpha is 0.12 + 0.10 * 0.5 =
    // 0.17. Both buttons brighten together, as the hovering is that of the pill, not of one
    // button.
    painter.setBrush(
        QColor::fromRgbF(1, 1, 1, kButtonFill + (kHoveredButtonFill - kButtonFill) * hover));
    painter.drawEllipse(layout.cancel);
    painter.drawEllipse(layout.stop);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.85f), 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = layout.cancel.center();
    painter.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
    painter.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(layout.stop.center() - QPointF(4.5, 4.5), QSizeF(9, 9)), 2.5,
                            2.5);
    painter.restore();
}

// The capture count; while it rolls, the old number moves up and out of its line as the new one
// comes up from below.
void drawCount(QPainter& painter, const QRectF& area, const DigitRoll& count, const QFont& f,
               Qt::Alignment alignment)
{
    painter.save();
    painter.setFont(f);
    painter.setPen(kSoftWhite);
    const Qt::Alignment flags = alignment | Qt::AlignVCenter;
    // At rest only `to` is drawn. drawBadge relies on this when it builds a finished roll with an
    // empty `from`.
    if (count.progress >= 1) {
        painter.drawText(area, flags, count.to);
        painter.restore();
        return;
    }
    const double line = lineHeight(f);
    const double p = count.progress;
    // Keeps the moving numbers from showing above or below their line. The clip ends with the
    // restore below.
    painter.setClipRect(area.adjusted(-2, 0, 2, 0));
    // setOpacity replaces the value instead of multiplying it, so the fade already on the painter
    // is read first and worked into both numbers. At a progress of 0.25 on a line of 16, the old
    // number is 4 up at 0.75 and the new one 12 down at 0.25.
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * std::clamp(1 - p, 0.0, 1.0));
    painter.drawText(area.translated(0, -line * p), flags, count.from);
    painter.setOpacity(opacity * std::clamp(p, 0.0, 1.0));
    painter.drawText(area.translated(0, line * (1 - p)), flags, count.to);
    painter.restore();
}

void drawBadge(QPainter& painter, const PillModel& model, const PillLayout& layout, bool horizontal,
               const PillMotion& motion)
{
    const PieceLook& look = motion.pieces.badge;
    if (look.opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * look.opacity);
    // No pulse under reduced motion or before the first one has begun; the scale from the badge's
    // own entrance still applies.
    const double pulse =
        motion.reduceMotion || !motion.pulseAge ? 1.0 : badgePulseScale(*motion.pulseAge);
    const double scale = pulse * look.scale;
    // Moving the centre to the origin, scaling and moving back makes the badge swell in place;
    // scaling alone would also shift it away from the painter's origin.
    painter.translate(layout.badge.center());
    painter.scale(scale, scale);
    painter.translate(-layout.badge.center());
    const DigitRoll count =
        motion.pieces.countRoll.value_or(DigitRoll{QString(), QString::number(model.captures), 1});
    if (horizontal) {
        // The badge's rectangle arrives reflected already; this mirror only swaps the camera and
        // the count within it.
        const RowMirror row(layout.badge, painter.layoutDirection());
        drawCamera(painter, row.point({layout.badge.left() + 6.5, layout.badge.center().y()}), 11,
                   kSoftWhite);
        drawCount(painter, row.rect(layout.badge.adjusted(16, 0, 0, 0)), count,
                  font(12, QFont::Medium, true), Qt::AlignLeft);
    } else {
        drawCamera(painter, QPointF(layout.badge.center().x(), layout.badge.top() + 4.5), 10,
                   kSoftWhite);
        drawCount(painter, layout.badge.adjusted(-4, 11, 4, 0), count,
                  font(10, QFont::Medium, true), Qt::AlignHCenter);
    }
    painter.restore();
}

void drawActionButton(QPainter& painter, const PillModel& model, const QRectF& button)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(model.noticeProminent ? QColor::fromRgbF(1, 1, 1, 0.94f)
                                           : QColor::fromRgbF(1, 1, 1, 0.16f));
    painter.drawRoundedRect(button, button.height() / 2, button.height() / 2);
    // These fonts are the ones actionWidth measures with, so the centred label keeps its padding
    // of 10 or 9.
    painter.setFont(model.noticeProminent ? font(12, QFont::DemiBold) : font(12));
    painter.setPen(model.noticeProminent ? QColor::fromRgbF(0, 0, 0, 0.88f) : QColor(Qt::white));
    painter.drawText(button, Qt::AlignCenter, model.noticeAction);
    painter.restore();
}

void drawHandle(QPainter& painter, const QRectF& handle)
{
    painter.save();
    painter.setBrush(QColor::fromRgbF(0.45f, 0.45f, 0.45f, 0.6f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3f), 0.5));
    // Half of the shorter side, 3.5 here, so the ends are round whether the handle lies or stands.
    const double radius = std::min(handle.width(), handle.height()) / 2;
    painter.drawRoundedRect(handle, radius, radius);
    painter.restore();
}

// The levels as the bars stand now: on their way to the model's, or the model's at rest.
const std::vector<double>& drawnLevels(const PillModel& model, const PillMotion& motion)
{
    // Used only while there is one moving value for each level, so a change in their number falls
    // back to the model at once. The result refers into `motion` or `model` and must not outlive
    // them.
    const std::vector<double>& moving = motion.pieces.levels;
    return moving.size() == model.levels.size() ? moving : model.levels;
}

void paintBottom(QPainter& painter, const PillModel& model, const PillLayout& layout,
                 const PillMotion& motion)
{
    const QRectF& shape = layout.shape;
    const double cy = shape.center().y();
    const QFont text13 = font(13);
    if (model.phase.kind == Kind::idle && !model.hovering) {
        drawHandle(painter, shape);
        return;
    }
    const bool wrapped = model.phase.kind == Kind::notice && model.noticeWrap;
    // 17 is half the height of an ordinary capsule, so a wrapped notice with one line looks like
    // the others, and a taller one keeps those corners instead of swelling into a large oval.
    drawCapsule(painter, shape, wrapped ? 17 : shape.height() / 2);
    // The pieces are placed from the left here and reflected for a right-to-left interface; the
    // layout's buttons and badge are reflected already.
    const RowMirror row(shape, painter.layoutDirection());
    switch (model.phase.kind) {
    case Kind::idle:
        painter.setPen(Qt::NoPen);
        painter.setBrush(kRecordingRed);
        painter.drawEllipse(row.point({shape.left() + 15 + 4.5, cy}), 4.5, 4.5);
        drawText(painter, row.rect(shape.adjusted(15 + 9 + 7, 0, -15, 0)),
                 L(QStringLiteral("pill.start")), text13);
        break;
    case Kind::starting:
    case Kind::processing:
        drawSpinner(painter, row.point({shape.left() + 15 + kSpinnerSize / 2, cy}), motion.seconds);
        drawText(painter, row.rect(shape.adjusted(15 + kSpinnerSize + 8, 0, -15, 0)),
                 model.phase.kind == Kind::starting ? L(QStringLiteral("pill.preparing"))
                                                    : model.phase.text,
                 text13);
        break;
    case Kind::done:
        drawCheckSymbol(painter, row.point({shape.left() + 15 + 7.5, cy}));
        drawText(painter, row.rect(shape.adjusted(15 + 15 + 7, 0, -15, 0)), model.phase.text,
                 text13);
        break;
    case Kind::recording: {
        drawRoundButtons(painter, layout, hoverAmount(model, motion));
        // `cancel` is reflected already, so reflecting it again gives back its left-hand place,
        // and x then runs left to right like the other offsets. With the shape starting at 100,
        // cancel ends at 128 and x begins at 138.
        double x = row.rect(layout.cancel).right() + 10;
        drawPulsingDot(painter, row.point({x + kDotSize / 2, cy}), kRecordingRed, motion.seconds);
        x += kDotSize + 10;
        const QSizeF wave = waveformSize(model.levels.size(), WaveformAxis::horizontal);
        drawWaveform(painter,
                     row.rect(QRectF(x, cy - wave.height() / 2, wave.width(), wave.height())),
                     drawnLevels(model, motion), WaveformAxis::horizontal);
        // Steps over the room reserved for kLevelCount levels, not over the width just drawn, so
        // the time stays put when the model holds fewer levels.
        x += waveformSize(kLevelCount, WaveformAxis::horizontal).width() + 10;
        const QFont digits = font(12, QFont::Medium, true);
        drawText(
            painter,
            row.rect(QRectF(x, shape.top(), widthOf(model.timeText(), digits) + 1, shape.height())),
            model.timeText(), digits, kSoftWhite);
        if (model.captures > 0)
            drawBadge(painter, model, layout, true, motion);
        break;
    }
    case Kind::notice: {
        drawNoticeIcon(painter, row.point({shape.left() + 12 + 7, cy}), model.noticeIcon);
        // noticeTextWidth expects the button on the right, so the reflected button is turned back
        // before it is handed over, and the finished area is reflected as a whole. The 8 above and
        // below matches the 16 layoutBottom adds to a wrapped text's height.
        const QRectF area(shape.left() + kNoticeTextInset, shape.top() + (wrapped ? 8 : 0),
                          noticeTextWidth(shape, row.rect(layout.action)),
                          shape.height() - (wrapped ? 16 : 0));
        drawText(painter, row.rect(area), model.phase.text, text13, Qt::white,
                 wrapped ? kBottomNoticeLines : 1);
        if (!layout.action.isEmpty())
            drawActionButton(painter, model, layout.action);
        break;
    }
    }
}

// The hint or the caption above the pill.
void paintBottomBubble(QPainter& painter, const PillModel& model, const PillLayout& layout)
{
    const bool camera = model.phase.kind == Kind::recording;
    drawBubble(painter, layout.bubble, layout.bubble.height() / 2, camera);
    const RowMirror row(layout.bubble, painter.layoutDirection());
    double x = layout.bubble.left() + 11;
    if (camera) {
        drawCamera(painter, row.point({x + 6.5, layout.bubble.center().y()}), 11, kSoftWhite);
        x += 13 + 5;
    }
    // Starting 11 in, or 29 with a camera, and ending 11 before the right edge leaves exactly the
    // text width that layoutBottom reckoned with.
    drawText(painter,
             row.rect(QRectF(x, layout.bubble.top(), layout.bubble.right() - 11 - x,
                             layout.bubble.height())),
             layout.bubbleText, font(12));
}

void paintSide(QPainter& painter, const PillModel& model, const PillLayout& layout,
               const PillMotion& motion)
{
    const QRectF& shape = layout.shape;
    const QPointF centre = shape.center();
    if (model.phase.kind == Kind::idle && !model.hovering) {
        drawHandle(painter, shape);
    } else {
        // Always half the column's width, so a long recording capsule and a short one get the same
        // round ends.
        drawCapsule(painter, shape, kSideWidth / 2);
        switch (model.phase.kind) {
        case Kind::idle:
            painter.setPen(Qt::NoPen);
            painter.setBrush(kRecordingRed);
            painter.drawEllipse(centre, 5, 5);
            break;
        case Kind::starting:
        case Kind::processing:
            drawSpinner(painter, centre, motion.seconds);
            break;
        case Kind::done:
            drawCheckSymbol(painter, centre);
            break;
        case Kind::notice:
            drawNoticeIcon(painter, centre, model.noticeIcon);
            break;
        case Kind::recording: {
            drawRoundButtons(painter, layout, hoverAmount(model, motion));
            // Walks down from the cancel button with the gaps of 9 from layoutSide. Nothing is
            // mirrored, since each piece is centred on the column.
            double y = layout.cancel.bottom() + 9;
            drawPulsingDot(painter, QPointF(centre.x(), y + kDotSize / 2), kRecordingRed,
                           motion.seconds);
            y += kDotSize + 9;
            const QSizeF wave = waveformSize(model.levels.size(), WaveformAxis::vertical);
            drawWaveform(painter,
                         QRectF(centre.x() - wave.width() / 2, y, wave.width(), wave.height()),
                         drawnLevels(model, motion), WaveformAxis::vertical);
            y += waveformSize(kLevelCount, WaveformAxis::vertical).height() + 9;
            const QFont digits = font(10, QFont::Medium, true);
            painter.save();
            painter.setFont(digits);
            painter.setPen(kSoftWhite);
            // The box reaches 10 past the capsule on both sides, 54 in all, so a time wider than
            // the column of 34 still stays centred on it.
            painter.drawText(QRectF(shape.left() - 10, y, shape.width() + 20, lineHeight(digits)),
                             Qt::AlignCenter, model.timeText());
            painter.restore();
            if (model.captures > 0)
                drawBadge(painter, model, layout, false, motion);
            break;
        }
        }
    }
}

// The caption or the text beside the pill, with a notice's button.
void paintSideBubble(QPainter& painter, const PillModel& model, const PillLayout& layout)
{
    const bool notice = model.phase.kind == Kind::notice;
    const bool wrapping = notice && model.noticeWrap;
    const bool camera = model.phase.kind == Kind::recording;
    drawBubble(painter, layout.bubble, wrapping ? 16 : 100, camera);
    // Placed from the left and reflected for a right-to-left interface, as the layout's button.
    const RowMirror row(layout.bubble, painter.layoutDirection());
    double x = layout.bubble.left() + 11;
    if (camera) {
        drawCamera(painter, row.point({x + 6.5, layout.bubble.center().y()}), 11, kSoftWhite);
        x += 13 + 5;
    }
    // The button is reflected back to the right to find where the text must end, 8 before it.
    // Without a button the text ends at the ordinary margin of 11.
    const double right =
        layout.action.isEmpty() ? layout.bubble.right() - 11 : row.rect(layout.action).left() - 8;
    const double vertical = wrapping ? 7 : 0;
    drawText(painter,
             row.rect(QRectF(x, layout.bubble.top() + vertical, right - x,
                             layout.bubble.height() - 2 * vertical)),
             layout.bubbleText, font(12), Qt::white, wrapping ? kSideNoticeLines : 1);
    if (!layout.action.isEmpty())
        drawActionButton(painter, model, layout.action);
}

void paintBubble(QPainter& painter, const PillModel& model, const PillLayout& layout,
                 const PieceLook& look)
{
    if (look.opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * look.opacity);
    // Shifts the drawing only: the layout, and with it the area that takes clicks, stays where it
    // is while the bubble moves.
    painter.translate(0, look.drop);
    if (atBottom(model))
        paintBottomBubble(painter, model, layout);
    else
        paintSideBubble(painter, model, layout);
    painter.restore();
}

// The pill without its bubbles, faded and scaled about its anchor: the bottom centre of its shape
// at the bottom, its centre at a side.
void paintPillBody(QPainter& painter, const PillModel& model, const PillLayout& layout,
                   const PillMotion& motion, PhaseEntrance look)
{
    if (look.opacity <= 0)
        return;
    painter.save();
    // Scaling about the bottom centre keeps a bottom pill standing on its edge while it grows;
    // about its middle it would lift off.
    const QPointF anchor = atBottom(model)
                               ? QPointF(layout.shape.center().x(), layout.shape.bottom())
                               : layout.shape.center();
    painter.setOpacity(painter.opacity() * look.opacity);
    painter.translate(anchor);
    painter.scale(look.scale, look.scale);
    painter.translate(-anchor);
    if (atBottom(model))
        paintBottom(painter, model, layout, motion);
    else
        paintSide(painter, model, layout, motion);
    painter.restore();
}

} // namespace

double badgePulseScale(double age)
{
    // Outside the pulse the scale is exactly 1, so an old age needs no clearing by the caller.
    if (age < 0 || age >= kPulseRise + kPulseSettle)
        return 1;
    if (age < kPulseRise) {
        const double f = age / kPulseRise;
        // An eased rise without a jerk at either end: at half of kPulseRise f is 0.5, the curve
        // gives 0.5 and the scale is 1.14.
        return 1 + (kPulsePeak - 1) * f * f * (3 - 2 * f);
    }
    // A spring's settle, approximated by a damped swing that ends at rest.
    const double f = (age - kPulseRise) / kPulseSettle;
    // Begins at 1.28, where the rise ended, passes 1 at f = 1/3, dips to about 0.91 at f = 2/3 and
    // comes back to 1, as the factor 1 - f reaches zero.
    return 1 + (kPulsePeak - 1) * (1 - f) * std::cos(f * 1.5 * 3.14159265358979);
}

PhaseEntrance phaseEntrance(double age)
{
    // The spring may pass its mark on the way: the pill grows a touch past its size, while the
    // opacity stops at full.
    const double sprung = phaseAnimation().progress(age);
    // A progress of 0.5 gives opacity 0.5 and scale 0.925; an overshoot to 1.1 gives opacity 1 and
    // scale 1.015.
    return {std::min(sprung, 1.0), kPhaseEntranceScale + (1 - kPhaseEntranceScale) * sprung};
}

double measuredNoticeWidth(const PillModel& model)
{
    const QFont text13 = font(13);
    // Left without a value when there is no button, so noticeWidth can tell that from a label of
    // some width.
    std::optional<double> action;
    if (!model.noticeAction.isEmpty())
        action = widthOf(model.noticeAction, text13);
    return noticeWidth(widthOf(model.phase.text, text13), action, model.noticeWrap);
}

bool showsNoticeWhole(const PillModel& model)
{
    // The question is answered for the bottom box whatever the model's dock, on a copy so that the
    // model stays as it is. Left to right is required, because noticeTextWidth takes the button to
    // be on the right.
    PillModel bottom = model;
    bottom.dock = PillDock::bottom;
    const PillLayout layout =
        layoutPill(bottom, QRectF(QPointF(0, 0), panelSize(bottom.dock)), Qt::LeftToRight);
    const QFont text13 = font(13);
    const QString& text = model.phase.text;
    const double width = noticeTextWidth(layout.shape, layout.action);
    if (namesKeys(text, shownKeys())) {
        // Composed without a limit on the lines and then counted, since a cut list would not tell
        // whether anything was dropped.
        const std::vector<ui::keytext::Line> all =
            composedLines(text, text13, width, std::numeric_limits<int>::max());
        return all.size() <= std::size_t(kBottomNoticeLines);
    }
    // A text that had to be shortened comes back changed, so equality means that nothing was lost.
    return plainLines(text, text13, width, kBottomNoticeLines) == text;
}

// The unreflected layout comes first and is then mirrored about the shape: with a shape from 100
// to 300, a cancel button at 106 to 128 moves to 272 to 294 in a right-to-left interface. The
// bottom shape and bubble are centred, so they need no reflecting.
PillLayout layoutPill(const PillModel& model, const QRectF& panel, Qt::LayoutDirection direction)
{
    PillLayout layout;
    if (atBottom(model)) {
        layoutBottom(model, panel, layout);
        const RowMirror row(layout.shape, direction);
        layout.cancel = row.rect(layout.cancel);
        layout.stop = row.rect(layout.stop);
        layout.badge = row.rect(layout.badge);
        layout.action = row.rect(layout.action);
    } else {
        // The column of the side pill has no sides to trade; its bubble's button has.
        layoutSide(model, panel, layout);
        layout.action = RowMirror(layout.bubble, direction).rect(layout.action);
    }
    return layout;
}

std::optional<QString> tooltipKey(const PillModel& model, const PillLayout& layout, QPointF at)
{
    // Only the side pill explains its start button, since there it is a bare dot; at the bottom
    // the capsule already carries that text. The result is a key, which event translates when it
    // shows the tooltip.
    if (!atBottom(model) && layout.start.contains(at))
        return QStringLiteral("pill.start");
    if (layout.cancel.contains(at))
        return QStringLiteral("pill.cancel");
    if (layout.stop.contains(at))
        return QStringLiteral("pill.stop");
    if (layout.badge.contains(at))
        return QStringLiteral("capture.help");
    return std::nullopt;
}

void paintPill(QPainter& painter, const PillModel& model, const QRectF& panel,
               const PillMotion& motion)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Qt::LayoutDirection direction = painter.layoutDirection();
    const PillLayout layout = layoutPill(model, panel, direction);
    // The phase before leaves as the new one comes in; the bubbles have their own ways.
    if (const auto& gone = motion.pieces.leavingPill) {
        // The leaving body runs the entrance backwards: opacity goes from 1 to 0 and scale from 1
        // to 0.85, since 1 + 0.85 - 0.85 = 1 at the start and 1 + 0.85 - 1 = 0.85 at the end. It
        // is painted first, so the new phase comes in on top.
        const PhaseEntrance entrance = phaseEntrance(motion.pieces.leavingPillAge);
        paintPillBody(painter, *gone, layoutPill(*gone, panel, direction), motion,
                      {1 - entrance.opacity, 1 + kPhaseEntranceScale - entrance.scale});
    }
    const PhaseEntrance entrance =
        motion.phaseAge ? phaseEntrance(*motion.phaseAge) : PhaseEntrance();
    if (model.phase.kind == Kind::idle && motion.pieces.hover) {
        // The handle and the start button cross-fade as the hovering comes and goes.
        const double hover = hoverAmount(model, motion);
        // Both states are drawn from copies of the model, each with its own layout, as the handle
        // and the capsule differ in shape. At a hover of 0.3 the handle has 0.7 of the entrance's
        // opacity and the start button 0.3; one at zero is skipped by paintPillBody.
        PillModel handle = model;
        handle.hovering = false;
        PillModel start = model;
        start.hovering = true;
        paintPillBody(painter, handle, layoutPill(handle, panel, direction), motion,
                      {entrance.opacity * (1 - hover), entrance.scale});
        paintPillBody(painter, start, layoutPill(start, panel, direction), motion,
                      {entrance.opacity * hover, entrance.scale});
    } else {
        paintPillBody(painter, model, layout, motion, entrance);
    }
    if (!layout.bubbleText.isEmpty())
        paintBubble(painter, model, layout, motion.pieces.bubble);
    if (const auto& gone = motion.pieces.leavingBubble)
        paintBubble(painter, *gone, layoutPill(*gone, panel, direction), motion.pieces.leavingLook);
    painter.restore();
}

// Keeps a reference to the model, which must therefore outlive the view. The pulse count is taken
// over at once, so captures made before the view existed do not start a pulse.
PillView::PillView(PillModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_seenPulse(model.capturePulse)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

// A change first seen while drawing starts at the last tick.
void PillView::followPieces()
{
    const bool bubbleShown = !currentLayout().bubbleText.isEmpty();
    // The order matters: follow notices what has changed in the model, and only then does frame
    // give the pieces as they stand at this time.
    m_transitions.follow(m_model, bubbleShown, m_motion.seconds, m_motion.reduceMotion);
    m_motion.pieces = m_transitions.frame(m_motion.seconds);
}

void PillView::animate(double seconds, bool reduceMotion)
{
    // Must be stored before followPieces, which reads both values from m_motion.
    m_motion.seconds = seconds;
    m_motion.reduceMotion = reduceMotion;
    followPieces();
    // Compared by value, so several pulses between two ticks start one animation, and a new pulse
    // during a running one starts it over.
    if (m_model.capturePulse != m_seenPulse) {
        m_seenPulse = m_model.capturePulse;
        m_pulseAt = seconds;
    }
    m_motion.pulseAge = m_pulseAt ? std::optional(seconds - *m_pulseAt) : std::nullopt;
    // Only the kind is compared: a new text within the same phase appears at once, without a new
    // entrance.
    if (m_model.phase.kind != m_seenPhase.kind)
        m_phaseAt = seconds;
    m_seenPhase = m_model.phase;
    m_motion.phaseAge = m_phaseAt ? std::optional(seconds - *m_phaseAt) : std::nullopt;
    // At rest no repaint is asked for here. Starting, processing and recording move all the time
    // with their spinner, dot and levels; recording also covers the badge's pulse.
    const bool entering = m_motion.phaseAge && *m_motion.phaseAge < phaseEntranceSettle();
    const Kind kind = m_model.phase.kind;
    if (entering || m_transitions.moving(seconds) || kind == Kind::starting ||
        kind == Kind::processing || kind == Kind::recording)
        update();
}

bool PillView::event(QEvent* event)
{
    // The buttons are painted areas, not widgets of their own, so the tooltip is chosen from the
    // layout at the cursor. Returning true marks the event as handled even when no text is shown.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const std::optional<QString> key = tooltipKey(m_model, currentLayout(), help->pos()))
        QToolTip::showText(help->globalPos(), L(*key), this);
    else
        QToolTip::hideText();
    return true;
}

void PillView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    followPieces();
    // Taken after followPieces, so it holds the current pieces. Being a copy, it can be given a
    // phase age of 0 while m_seenPhase still lets the next animate notice the change and start its
    // clock.
    PillMotion motion = m_motion;
    // A phase the clock has not seen yet is just beginning to come in.
    if (m_model.phase.kind != m_seenPhase.kind)
        motion.phaseAge = 0;
    paintPill(painter, m_model, QRectF(rect()), motion);
}

PillView::PillButton PillView::buttonAt(QPointF at) const
{
    // Laid out anew for each question, so the answer fits the model's present phase; buttons that
    // phase does not have are empty and never match.
    const PillLayout layout = currentLayout();
    if (layout.start.contains(at))
        return PillButton::start;
    if (layout.stop.contains(at))
        return PillButton::stop;
    if (layout.cancel.contains(at))
        return PillButton::cancel;
    if (layout.action.contains(at))
        return PillButton::action;
    return PillButton::none;
}

void PillView::act(PillButton button)
{
    switch (button) {
    case PillButton::start:
        m_model.onRecord();
        break;
    case PillButton::stop:
        m_model.onStop();
        break;
    case PillButton::cancel:
        m_model.onCancel();
        break;
    case PillButton::action:
        m_model.onNoticeAction();
        break;
    case PillButton::none:
        break;
    }
}

// A press only arms its button: until the release it may still become a drag of the pill.
void PillView::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = event->position();
    m_dragging = false;
    // With suppressTap no button is armed, but the position is still kept, so the same press can
    // become a drag.
    m_pressed = m_model.suppressTap ? PillButton::none : buttonAt(event->position());
}

void PillView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const QPointF moved = event->position() - *m_pressAt;
    // A move of (2, 3) is about 3.6 and stays a click; (3, 3) is about 4.2 and starts a drag. Once
    // begun, the drag goes on even when the pointer returns to where it was pressed.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) < kDragDistance)
        return;
    m_dragging = true;
    m_model.onDragChanged();
}

void PillView::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is cleared before any handler runs, so a handler that causes further mouse events
    // finds no old press left.
    const PillButton pressed = std::exchange(m_pressed, PillButton::none);
    const bool dragged = std::exchange(m_dragging, false);
    m_pressAt.reset();
    if (dragged)
        m_model.onDragEnded();
    else if (pressed != PillButton::none && buttonAt(event->position()) == pressed)
        act(pressed);
}

} // namespace quillon::pill
