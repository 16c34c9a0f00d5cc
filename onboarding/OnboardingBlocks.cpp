/*
 * Builds and paints the widgets that onboarding pages stack in a vertical column. The add
 * functions append to a column the caller passes, spacing included, and several return the new
 * widget so that the caller can keep hold of it; the row builders return a widget without a
 * parent, which the caller must place. The painted widgets ask the palette for their colours
 * inside paintEvent, so a repaint is enough to follow a changed appearance. InkLabel goes further:
 * before QLabel paints, it writes the looked-up ink into its own palette and into the links of its
 * text.
 */
#include "onboarding/OnboardingBlocks.h"

#include "onboarding/LineSymbol.h"
#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/TintPanel.h"

#include <QEvent>

#include <cmath>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

constexpr double kButtonTextSize = 14;
constexpr double kLinkTextSize = 12;
constexpr double kPressedInkOpacity = 0.8;
constexpr double kPressedQuietOpacity = 0.6;
// The four numbers are left, top, right and bottom, as QMargins takes them.
constexpr QMargins kInkInsets{20, 9, 20, 9};
constexpr QMargins kQuietInsets{12, 9, 12, 9};
constexpr QMargins kLinkInsets{0, 2, 0, 2};
constexpr QMargins kChipInsets{9, 5, 9, 5};
constexpr QMargins kNoteInsets{12, 12, 12, 12};
constexpr double kChipTextSize = 12;
constexpr double kChipLeastScale = 0.75;
constexpr int kChipMinimumWidth = 80;
constexpr double kNoteCornerRadius = 10;
constexpr double kNoteLineSpacing = 2;


} // namespace

// The font follows the look: 14 demi-bold for ink, 14 medium for quiet, 12 medium for link.
// setLook repeats this choice, so a change to one belongs in the other too.
OnboardingButton::OnboardingButton(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(ui::systemFont(look == Look::link ? kLinkTextSize : kButtonTextSize,
                   look == Look::ink ? QFont::DemiBold : QFont::Medium));
}

// Font and insets both differ between looks, so the layout has to measure again as well as
// repaint: going from ink to link drops the side insets from 40 in all to 0.
void OnboardingButton::setLook(Look look)
{
    m_look = look;
    setFont(ui::systemFont(look == Look::link ? kLinkTextSize : kButtonTextSize,
                   look == Look::ink ? QFont::DemiBold : QFont::Medium));
    updateGeometry();
    update();
}

// Shared by sizeHint and paintEvent, so the text is drawn in exactly the room that was measured
// for it.
QMargins OnboardingButton::insets() const
{
    switch (m_look) {
    case Look::ink:
        return kInkInsets;
    case Look::quiet:
        return kQuietInsets;
    case Look::link:
        return kLinkInsets;
    }
    // Reached only by a value outside the three looks.
    return {};
}

// A text 100 wide asks for 140 as ink, 124 as quiet and 100 as link. The minimum hint is the same
// size, so a layout that respects it does not squeeze the text.
QSize OnboardingButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = insets();
    return {metrics.horizontalAdvance(text()) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void OnboardingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor textColour;
    switch (m_look) {
    case Look::ink: {
        // Opacity applies to all that is painted after it, so capsule and text fade together while
        // the button is held down.
        if (isDown())
            painter.setOpacity(kPressedInkOpacity);
        // A pen of width 1 straddles its path; half a unit inwards keeps the disabled outline
        // inside the widget. The enabled capsule uses the same shape, so enabling the button does
        // not change its size.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = capsule.height() / 2;
        if (isEnabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::kInk.in(*this));
            textColour = palette::kPaper.in(*this);
        } else {
            painter.setPen(QPen(palette::kLine.in(*this), 1));
            painter.setBrush(palette::kPanel.in(*this));
            textColour = palette::kInkMuted.in(*this);
        }
        painter.drawRoundedRect(capsule, radius, radius);
        break;
    }
    case Look::quiet:
        if (isDown())
            painter.setOpacity(kPressedQuietOpacity);
        textColour = palette::kInkMuted.in(*this);
        break;
    case Look::link:
        if (isDown())
            painter.setOpacity(kPressedQuietOpacity);
        textColour = palette::kAccent.in(*this);
        break;
    }
    // The ink branch leaves either no pen or the outline's pen, so the text colour is set after
    // the capsule is drawn.
    painter.setPen(textColour);
    painter.setFont(font());
    // With no side insets and left alignment, a link's words start at the widget's very edge; the
    // other two looks centre theirs between the insets.
    painter.drawText(rect().marginsRemoved(insets()),
                     m_look == Look::link ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter,
                     text());
}

LanguageChip::LanguageChip(const QString& code, const QString& text, bool chosen, QWidget* parent)
    : QAbstractButton(parent)
    , m_code(code)
{
    // Comes before setChecked, which does nothing on a button that is not checkable.
    setCheckable(true);
    setChecked(chosen);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(ui::systemFont(kChipTextSize, chosen ? QFont::DemiBold : QFont::Normal));
    // Narrower than its name where the grid's column is: the name shrinks to fit.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Lets a layout shrink the chip below its size hint, down to 80 wide, without changing its height.
QSize LanguageChip::minimumSizeHint() const
{
    return {kChipMinimumWidth, sizeHint().height()};
}

// The check's 9 and the 4 after it count only when chosen. A name 60 wide gives 13 + 60 + 18 = 91
// when chosen; unchosen it comes to 78 and is raised to the minimum of 80.
QSize LanguageChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int check = isChecked() ? int(std::ceil(kCheckSize + kCheckSpacing)) : 0;
    const int label = check + metrics.horizontalAdvance(text());
    return {std::max(kChipMinimumWidth, label + kChipInsets.left() + kChipInsets.right()),
            metrics.height() + kChipInsets.top() + kChipInsets.bottom()};
}

void LanguageChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No half-unit inset is needed here, as the capsule has no outline.
    const QRectF capsule = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? palette::kInk.in(*this) : palette::kPanel.in(*this));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QColor ink = isChecked() ? palette::kPaper.in(*this) : palette::kInk.in(*this);
    // The insets, the check and the name from the leading edge.
    QRectF logical = QRectF(rect()).marginsRemoved(QMarginsF(kChipInsets));
    // Boxes are laid out from the leading edge in logical, and visualRect turns them into widget
    // coordinates just before drawing, so one set of sums serves both directions.
    if (isChecked()) {
        const QRectF box(logical.left(), logical.center().y() - kCheckSize / 2, kCheckSize,
                         kCheckSize);
        const QRectF check = ui::visualRect(*this, QRectF(rect()), box);
        // A bold tick: its short stroke down to the corner, its long one up to the right.
        QPen tick(ink, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        const bool mirrored = layoutDirection() == Qt::RightToLeft;
        // Maps fractions of the check's box to points: x = 0 is its leading side and y = 0 its
        // top. Right to left, x runs from the right edge, so the tick itself is flipped and not
        // just moved.
        const auto at = [&](double x, double y) {
            return QPointF(mirrored ? check.right() - x * check.width()
                                    : check.left() + x * check.width(),
                           check.top() + y * check.height());
        };
        painter.drawPolyline(QPolygonF({at(0.08, 0.55), at(0.38, 0.85), at(0.94, 0.18)}));
        // Moves the name's start past the check by 9 + 4 = 13; an unchosen chip gives that room to
        // the name.
        logical.setLeft(logical.left() + kCheckSize + kCheckSpacing);
    }
    // toAlignedRect rounds outwards to whole units, so the name's box loses no width to rounding.
    const QRect label = ui::visualRect(*this, QRectF(rect()), logical).toAlignedRect();
    painter.setPen(ink);
    // A long name first shrinks, and is cut only where even the smallest size is too wide.
    const QFont fitted = ui::fittedFont(font(), text(), label.width(), kChipLeastScale);
    // The text is fitted with the same font and width it is drawn with; measuring with the
    // unshrunk font could cut a name that fits once shrunk.
    painter.setFont(fitted);
    ui::paintInDirectionOf(painter, *this);
    painter.drawText(label, ui::visualAlignment(*this, Qt::AlignLeading | Qt::AlignVCenter),
                     ui::fittedText(fitted, text(), label.width()));
}

// Adding the content to the layout makes it a child of the stage, which then owns it. Null content
// leaves an empty frame of the same fixed size.
Stage::Stage(QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kSize);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    if (content)
        layout->addWidget(content, 0, Qt::AlignCenter);
}

// The path is inset by half the line's width: across 330 it runs from 0.5 to 329.5, and the line
// of width 1 then fills the widget to its edge without being clipped.
void Stage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush(palette::kPanel.in(*this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
}

namespace {

// A widget's palette can only be read in place, so it is copied, changed in one role and set
// again.
void setWindowText(QLabel& label, const QColor& colour)
{
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText, colour);
    label.setPalette(colours);
}

// Sets the role's colour unless it has it already: a new palette repaints the label.
void keepRole(QLabel& label, QPalette::ColorRole role, const QColor& colour)
{
    // This runs while the label paints. After a change, the repaint that follows finds the colours
    // equal and sets nothing more. The comparison includes alpha, so a new opacity counts as a new
    // colour.
    if (label.palette().color(role) == colour)
        return;
    QPalette colours = label.palette();
    colours.setColor(role, colour);
    label.setPalette(colours);
}

QLabel* styled(QLabel* label, double size, QFont::Weight weight)
{
    label->setFont(ui::systemFont(size, weight));
    label->setWordWrap(true);
    return label;
}

} // namespace

InkLabel::InkLabel(const QString& text, ui::DynamicColor ink, QWidget* parent)
    : QLabel(text, parent)
    , m_ink(ink)
{
}

// Only a repaint is needed: the entry is resolved to a colour in paintEvent, and ink does not
// affect the label's size.
void InkLabel::setInk(ui::DynamicColor ink)
{
    m_ink = ink;
    update();
}

void InkLabel::setInkOpacity(double opacity)
{
    m_inkOpacity = opacity;
    update();
}

// Until this is called the label paints nothing of its own behind the text.
void InkLabel::setFill(ui::DynamicColor fill, double radius)
{
    m_fill = fill;
    m_fillRadius = radius;
    update();
}

// Takes effect at the next paint, which rewrites the label's text; text() then returns the links
// with their colour style included.
void InkLabel::setLinkInk(ui::DynamicColor ink)
{
    m_linkInk = ink;
    update();
}

void InkLabel::paintEvent(QPaintEvent* event)
{
    // The painter lives only in this block: it must be gone before QLabel::paintEvent opens its
    // own on the same widget. The fill also has to come first to lie behind the text.
    if (m_fill) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill->in(*window()));
        painter.drawRoundedRect(QRectF(rect()), m_fillRadius, m_fillRadius);
    }
    // The role the label paints its text with: Text over a field's viewport, WindowText elsewhere.
    QColor ink = m_ink.in(*window());
    // The opacity replaces the alpha of the entry's colour instead of scaling it; 1 gives a fully
    // opaque ink. Values are expected from 0 to 1.
    ink.setAlphaF(float(m_inkOpacity));
    keepRole(*this, foregroundRole(), ink);
    if (m_linkInk)
        showLinksIn(m_linkInk->in(*window()));
    QLabel::paintEvent(event);
}

// Called from every paint once a link ink is set. The pattern's optional part matches the style
// that an earlier call inserted, so a new appearance swaps the colour in place and styles do not
// pile up.
void InkLabel::showLinksIn(const QColor& ink)
{
    // A rich text's links take the application's link colour when the text is parsed, whatever
    // the label's palette: each link carries its colour in its own style instead.
    static const QRegularExpression anchor(QStringLiteral("<a( style=\"color:#[0-9a-f]{6}\")? "));
    // QColor::name() gives a hash and six lowercase hex digits without alpha, which is the form
    // the pattern looks for on the next call.
    const QString styled = QStringLiteral("<a style=\"color:%1\" ").arg(ink.name());
    QString html = text();
    html.replace(anchor, styled);
    // When the links already carry this colour the result is identical and the text is left alone,
    // so painting settles after one change.
    if (html != text())
        setText(html);
}

// The constructor would be too early: makeText sets the font and turns wrapping on only after the
// label exists.
bool InkLabel::event(QEvent* event)
{
    // Polished once before it first shows, when its wrapping and font are set.
    if (event->type() == QEvent::Polish)
        reserveTrailingSpace();
    return QLabel::event(event);
}

// The direction decides whether room is kept and the font decides how wide a space is, so either
// change calls for a new reserve.
void InkLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        reserveTrailingSpace();
}

// Only the label's own share of the left margin is replaced, so margins set by others survive.
// With a margin of 5 and a space of 4 it becomes 9; if a larger font makes the space 6, 9 - 4 + 6
// = 11; back to left to right, 11 - 6 + 0 = 5.
void InkLabel::reserveTrailingSpace()
{
    const int reserve = wordWrap() && layoutDirection() == Qt::RightToLeft
                            ? fontMetrics().horizontalAdvance(u' ')
                            : 0;
    if (reserve == m_reserved)
        return;
    QMargins margins = contentsMargins();
    margins.setLeft(margins.left() - m_reserved + reserve);
    m_reserved = reserve;
    setContentsMargins(margins);
}

// This overload keeps the palette entry and follows the appearance; the one taking a QColor writes
// the colour once into a plain QLabel. The type of the colour argument picks between them.
InkLabel* makeText(const QString& text, double size, QFont::Weight weight,
                   ui::DynamicColor colour, QWidget* parent)
{
    auto* label = new InkLabel(text, colour, parent);
    styled(label, size, weight);
    return label;
}

QLabel* makeText(const QString& text, double size, QFont::Weight weight, QColor colour,
                 QWidget* parent)
{
    QLabel* label = styled(new QLabel(text, parent), size, weight);
    setWindowText(*label, colour);
    return label;
}

void addGap(QVBoxLayout& column, int height)
{
    column.addSpacing(height);
}

// Clears the label's keys, which titles and headlines leave as constructed, so this text is set
// plain. The label has no parent until it is added to a layout.
ui::KeyTextLabel* spacedText(const QString& text, double size, QFont::Weight weight,
                             ui::DynamicColor ink, double lineSpacing)
{
    auto* label = new ui::KeyTextLabel(text, size, weight, ink);
    label->setKeys({});
    label->setLineSpacing(lineSpacing);
    return label;
}

// The kicker is tested for presence, not content: an empty string still adds its line and gap. An
// empty text, by contrast, drops both. The space below is added in either case, on top of the next
// piece's own: a primary button straight after stands 18 + 14 = 32 below.
void addStepText(QVBoxLayout& column, const QString& title, const QString& text,
                 const std::optional<QString>& kicker)
{
    constexpr int kSpacing = 12;
    if (kicker) {
        column.addWidget(makeText(*kicker, 13, QFont::Medium, palette::kAccent));
        addGap(column, kSpacing);
    }
    // A title that names the talk key shows it as a cap, in the title's size.
    column.addWidget(new ui::KeyTextLabel(title, 28, QFont::DemiBold, palette::kInk,
                                          ui::KeyTextLabel::Caps::accent));
    if (!text.isEmpty()) {
        addGap(column, kSpacing);
        constexpr double kTextLineSpacing = 3;
        column.addWidget(spacedText(text, 15, QFont::Normal, palette::kInkMuted, kTextLineSpacing));
    }
    addGap(column, kStepTextBelow);
}

namespace {

constexpr int kSymbolSpacing = 7;
constexpr int kTaskSpacing = 9;
constexpr double kSymbolSize = 16;
constexpr int kElsewhereAbove = 12;
constexpr double kElsewhereSymbolSize = 14;

// A symbol before a text, both centred on the row.
QWidget* symbolLine(LineSymbol* symbol, QWidget* text, int spacing)
{
    // Without margins the symbol sits flush with the column's edge. Only the text has stretch, so
    // it takes the width left over, and the row becomes the parent of both.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    line->addWidget(symbol, 0, Qt::AlignVCenter);
    line->addWidget(text, 1, Qt::AlignVCenter);
    return row;
}

} // namespace

void addGranted(QVBoxLayout& column)
{
    addGap(column, kGrantedAbove);
    // The check is the permission's green; the word is ink, as any text of the page.
    column.addWidget(symbolLine(
        new LineSymbol(LineSymbol::Shape::checked, kSymbolSize, palette::kGranted),
        makeText(L("onb.granted"), 14, QFont::Medium, palette::kInk), kSymbolSpacing));
}

// The words are looked up once, here, and the row keeps them for as long as it lives.
void addElsewhereHint(QVBoxLayout& column)
{
    addGap(column, kElsewhereAbove);
    column.addWidget(symbolLine(
        new LineSymbol(LineSymbol::Shape::windows, kElsewhereSymbolSize, palette::kAccent),
        makeText(L("onb.promptElsewhere"), 13, QFont::Medium, palette::kAccent),
        kSymbolSpacing));
}

// Done outranks active for the symbol, while the weight follows active alone: a row that is both
// shows the green check beside a demi-bold title. The row keeps no state, so a task that changes
// needs a new one.
QWidget* taskRow(bool done, const QString& title, bool active)
{
    const ui::DynamicColor mark = done ? palette::kGranted : active ? palette::kInk : palette::kLine;
    auto* symbol = new LineSymbol(done ? LineSymbol::Shape::checked : LineSymbol::Shape::open,
                                  kSymbolSize, mark);
    auto* text = new ui::KeyTextLabel(title, 14, active ? QFont::DemiBold : QFont::Normal,
                                      done || active ? palette::kInk : palette::kInkMuted);
    return symbolLine(symbol, text, kTaskSpacing);
}

// Walks line by line to the first that has characters. For two line feeds, "Hold", a line feed and
// "Speak", start moves 0, 1, 2; the headline is then "Hold" and the detail "Speak". A line of
// spaces counts as not empty, and further line feeds stay in the detail.
NumberRowText splitNumberRowText(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype lineEnd = end < 0 ? text.size() : end;
        if (lineEnd > start) {
            const QString detail = end < 0 ? QString() : text.mid(end + 1);
            return {text.mid(start, lineEnd - start), detail};
        }
        start = lineEnd + 1;
    }
    // Reached when the text is empty or holds nothing but line feeds.
    return {text, QString()};
}

namespace {

constexpr int kNumberSpacing = 10;
constexpr int kNumberTextSpacing = 5;
constexpr int kBadgeSize = 20;
constexpr double kBadgeTint = 0.12;
constexpr int kQuoteInset = 11;
constexpr int kQuoteBar = 3;
constexpr int kQuoteAbove = 2;
constexpr double kQuoteLineSpacing = 1.5;
constexpr double kDetailLineSpacing = 2;

// The number on a disc of the accent at 12 %.
class NumberBadge : public QWidget
{
public:
    // The number is painted, not held by a text widget, so it is also given as the accessible name
    // for assistive technology.
    explicit NumberBadge(int number)
        : m_number(QString::number(number))
    {
        setFixedSize(kBadgeSize, kBadgeSize);
        setFont(ui::systemFont(12, QFont::Bold));
        setAccessibleName(m_number);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fainter alpha is set on a copy; the digits below take the accent again at full
        // strength.
        QColor disc = palette::kAccent.in(*this);
        disc.setAlphaF(kBadgeTint);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(palette::kAccent.in(*this));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

// The quote, inset from a 3-point accent capsule along its leading edge.
// The accent bar along the quoted words' leading edge, as tall as they are.
class QuoteBar : public QWidget
{
public:
    // Width is fixed at 3 and height expands, so the row stretches the bar to the height of the
    // words beside it.
    QuoteBar()
    {
        setFixedWidth(kQuoteBar);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kAccent.in(*this));
        painter.drawRoundedRect(QRectF(rect()), kQuoteBar / 2.0, kQuoteBar / 2.0);
    }
};

// The words to say, behind their bar; a row, so that both take the interface's direction.
QWidget* quoteText(const QString& text)
{
    auto* quote = new QWidget;
    auto* row = new QHBoxLayout(quote);
    row->setContentsMargins(0, 0, 0, 0);
    // The inset counts from the bar's leading edge, so its width is taken off: 11 - 3 leaves 8
    // between bar and words.
    row->setSpacing(kQuoteInset - kQuoteBar);
    row->addWidget(new QuoteBar);
    ui::KeyTextLabel* words =
        spacedText(text, 14, QFont::DemiBold, palette::kInk, kQuoteLineSpacing);
    words->setContentsMargins(0, 2, 0, 2);
    row->addWidget(words, 1);
    return quote;
}

} // namespace

QWidget* numberRow(int number, const QString& text, const std::optional<QString>& quote)
{
    const NumberRowText split = splitNumberRowText(text);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kNumberSpacing);
    // Held at the top, the badge stays beside the headline however tall the texts grow.
    line->addWidget(new NumberBadge(number), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kNumberTextSpacing);
    texts->addWidget(new ui::KeyTextLabel(split.headline, 14, QFont::Medium, palette::kInk));
    // The quote stands a little further off than the other texts: 2 on top of the usual 5.
    if (quote) {
        texts->addSpacing(kQuoteAbove);
        texts->addWidget(quoteText(*quote));
    }
    if (!split.detail.isEmpty())
        texts->addWidget(spacedText(split.detail, 13, QFont::Normal, palette::kInkMuted, kDetailLineSpacing));
    // Until this call the texts belong to no widget; adding their layout to the row's makes the
    // row their parent.
    line->addLayout(texts, 1);
    return row;
}

// The space above is a separate item of the column, so hiding the returned panel leaves those 14
// in place.
QWidget* addNote(QVBoxLayout& column, const QString& text)
{
    addGap(column, kNoteAbove);
    // A wrapping text on the rounded panel.
    auto* note = new ui::TintPanel({.fill = palette::kPanel, .radius = kNoteCornerRadius});
    auto* inset = new QVBoxLayout(note);
    inset->setContentsMargins(kNoteInsets);
    inset->addWidget(spacedText(text, 12, QFont::Normal, palette::kInkMuted, kNoteLineSpacing));
    column.addWidget(note);
    return note;
}

QLabel* addMutedText(QVBoxLayout& column, const QString& text, double size, int above)
{
    addGap(column, above);
    QLabel* label =
        makeText(text, size, QFont::Normal, palette::kInkMuted);
    column.addWidget(label);
    return label;
}

// Left alignment keeps the button at its hinted width; without it the capsule would stretch across
// the column.
OnboardingButton* addPrimary(QVBoxLayout& column, const QString& title)
{
    addGap(column, kPrimaryAbove);
    auto* button = new OnboardingButton(title, OnboardingButton::Look::ink);
    column.addWidget(button, 0, Qt::AlignLeft);
    return button;
}

OnboardingButton* addLink(QVBoxLayout& column, const QString& title)
{
    addGap(column, kLinkAbove);
    auto* button = new OnboardingButton(title, OnboardingButton::Look::link);
    column.addWidget(button, 0, Qt::AlignLeft);
    return button;
}

} // namespace quillon::onboarding
