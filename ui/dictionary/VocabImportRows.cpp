/*
 * Draws the rows of the import sheet and builds the scroller that holds them. A row lays out its
 * children once in its constructor; state that changes later, such as hover, the check mark or a
 * cut line, is read again at paint time. The one-pixel separator belongs to the row itself, so
 * layout, hover fill and arrow position all take its height into account. Children let mouse
 * events through, which makes the whole row one button. A process-wide flag, read when a scroller
 * is made, decides between a real scroll area and a clipped box, so it has to be set before the
 * lists are built.
 */
#include "ui/dictionary/VocabImportRows.h"

#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/SeeThroughScroll.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>
#include <atomic>

namespace quillon::ui {

namespace {

std::atomic<bool> g_rendering{false};

// Paints the bottom pixel row of the widget, starting `indent` in from the leading edge.
// visualRect mirrors the rectangle, so in a right-to-left layout the gap is on the right.
void paintSeparator(QWidget& row, int indent)
{
    QPainter painter(&row);
    painter.fillRect(
        visualRect(row, row.rect(), QRect(indent, row.height() - 1, row.width() - indent, 1)),
        palette::kLine.in(row));
}

// `amount` becomes the alpha of the fill, and at zero nothing is painted. `bottomInset` keeps the
// fill off the separator's pixel.
void paintHover(QWidget& row, double amount, int bottomInset)
{
    if (amount <= 0)
        return;
    QPainter painter(&row);
    QColor fill = palette::kHover.in(row);
    fill.setAlphaF(float(amount));
    painter.fillRect(row.rect().adjusted(0, 0, 0, -bottomInset), fill);
}

// The constructors add this to the bottom margin and the paint code takes it off again. Both sides
// must use the same value, or content and arrow drift off centre.
int separatorHeight(RowEnd end)
{
    return end == RowEnd::separator ? 1 : 0;
}

} // namespace

void setVocabImportRendering()
{
    g_rendering.store(true);
}

bool vocabImportRendering()
{
    return g_rendering.load();
}

CheckSquare::CheckSquare(bool on, QWidget* parent)
    : QWidget(parent)
    , m_on(new Fade(*this, motion::kPress, on))
{
    setFixedSize(kSide, kSide);
    // A press on the square reaches the row beneath it, which is the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CheckSquare::setOn(bool on)
{
    m_on->set(on);
}

bool CheckSquare::on() const
{
    return m_on->on();
}

void CheckSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double amount = m_on->value();
    const QColor ink = palette::kInk.in(*this);
    // The pen is centred on the path, so half of its width falls outside. Moving the path in by
    // 1.2 / 2 = 0.6 keeps the whole border within the 17-pixel widget.
    const double inset = kBorderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    // Fill and border both move towards the ink colour with the fade, so at full amount the square
    // is one solid colour and the check is drawn on it in the canvas colour.
    painter.fillPath(shape, blend(palette::kCard.in(*this), ink, amount));
    QPen border(blend(palette::kInkTertiary.in(*this), ink, amount), kBorderWidth, Qt::SolidLine,
                Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(border);
    painter.drawPath(shape);
    if (amount > 0) {
        painter.setOpacity(amount);
        // Centres the check: (17 - 11) / 2 = 3, so it spans 3 to 14 on both axes.
        const QRectF box((kSide - kCheckSize) / 2, (kSide - kCheckSize) / 2, kCheckSize,
                         kCheckSize);
        drawIcon(painter, Icon::check, box, palette::kCanvas.in(*this),
                 IconLook{false, kCheckWeight}, appearanceOf(*this));
    }
}

ChoiceRow::ChoiceRow(const QString& title, const QString& detail, bool dim, RowEnd end,
                     QWidget* leading, QWidget* parent)
    : QAbstractButton(parent)
    , m_dim(dim)
    , m_end(end)
    , m_hover(new Fade(*this, motion::kHover))
{
    setAccessibleName(title);
    setText(title);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The trailing margin is 14 + 11 + 12 = 37, which stops the texts one spacing short of the
    // arrow. The bottom margin is 11, or 12 with a separator.
    auto* row = new QHBoxLayout(this);
    // The arrow stands in the trailing padding.
    setDirectedMargins(*row, *this,
                       {.leading = kHorizontalPadding,
                        .top = kVerticalPadding,
                        .trailing = kHorizontalPadding + int(kArrowSize) + kSpacing,
                        .bottom = kVerticalPadding + separatorHeight(end)});
    row->setSpacing(kSpacing);
    // `leading` is used without a check, so it must not be null.
    leading->setParent(this);
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleText =
        new PaletteText(title, TextStyle{.size = kTitleSize, .weight = QFont::Medium}, this);
    m_detail =
        new PaletteText(detail,
                        TextStyle{.size = kDetailSize,
                                  .colour = dim ? palette::kInkTertiary : palette::kInkSecondary,
                                  .lines = TextStyle::Lines::wrapped,
                                  .maxLines = kMostLines},
                        this);
    for (QWidget* text : {static_cast<QWidget*>(titleText), static_cast<QWidget*>(m_detail)}) {
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(text);
    }
    row->addLayout(texts, 1);
}

QString ChoiceRow::detail() const
{
    return m_detail->text();
}

void ChoiceRow::paintEvent(QPaintEvent*)
{
    paintHover(*this, m_hover->value(), separatorHeight(m_end));
    {
        // This painter lives in its own block because paintSeparator opens another one on the same
        // widget, and Qt allows only one active painter per device.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double hover = m_hover->value();
        const QColor arrow = blend(palette::kInkTertiary.in(*this), palette::kInk.in(*this), hover);
        // Centred in the height above the separator: a 60-pixel row with a separator gives (60 - 1
        // - 11) / 2 = 24.
        const double top = (height() - separatorHeight(m_end) - kArrowSize) / 2;
        const QRectF place = visualRect(
            *this, QRectF(rect()),
            QRectF(width() - kHorizontalPadding - kArrowSize, top, kArrowSize, kArrowSize));
        // At the trailing edge, pointing on in the reading direction.
        drawIcon(painter, Icon::next, place, arrow,
                 {.weight = kArrowWeight, .facing = readingFacing(layoutDirection())},
                 appearanceOf(*this));
    }
    if (m_end == RowEnd::separator)
        paintSeparator(*this, kSeparatorIndent);
}

void ChoiceRow::enterEvent(QEnterEvent* event)
{
    m_hover->set(true);
    QAbstractButton::enterEvent(event);
}

void ChoiceRow::leaveEvent(QEvent* event)
{
    m_hover->set(false);
    QAbstractButton::leaveEvent(event);
}

CandidateRow::CandidateRow(const QString& term, const std::optional<QString>& original, bool on,
                           RowEnd end, QWidget* parent)
    : Hovered(parent)
    , m_check(new CheckSquare(on, this))
    , m_end(end)
{
    setAccessibleName(term);
    setText(term);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(kMinimumHeight);
    // The choice depends on whether `original` is present, not on its text: an empty string still
    // gets the second line and the smaller padding.
    const int padding = original ? kPaddingWithOriginal : kPaddingAlone;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalPadding, padding, kHorizontalPadding,
                            padding + separatorHeight(end));
    row->setSpacing(kSpacing);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* termText = new PaletteText(
        term,
        TextStyle{.size = kTermSize,
                  .lines = TextStyle::Lines::wrapped,
                  .maxLines = kMostLines,
                  .reading = TextStyle::Reading::ownLetters},
        this);
    termText->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(termText);
    if (original) {
        m_original = new QLabel(this);
        m_original->setFont(systemFont(kOriginalSize));
        m_original->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without this QLabel would guess the format, and a term containing markup would be
        // rendered instead of shown as written.
        m_original->setTextFormat(Qt::PlainText);
        m_original->setMinimumWidth(0);
        // The label's text has no say in its width. The row can become narrower than the full
        // line, and putting in a cut text does not shrink the label, so its width stays a sound
        // basis for the next cut.
        m_original->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        keepRole(*m_original, QPalette::WindowText, palette::kInkSecondary);
        // The replaced term is another application's text, like the term above it.
        const QString line = L("imp.replaces", {*original}, Values::isolated);
        // Keeps the uncut line, since the label's own text is overwritten with the cut one. Each
        // cut starts from here, so a widened row gets its letters back.
        m_original->setProperty("fullText", line);
        m_original->setText(line);
        texts->addWidget(m_original);
    }
    row->addLayout(texts, 1);
}

// The state lives in the check square, separate from the button's own checked flag; a click does
// not change it within this class.
void CandidateRow::setOn(bool on)
{
    m_check->setOn(on);
}

bool CandidateRow::on() const
{
    return m_check->on();
}

// Empty when the row has no replaced term.
QString CandidateRow::shownOriginal() const
{
    if (!m_original)
        return {};
    const QString full = m_original->property("fullText").toString();
    return m_original->fontMetrics().elidedText(full, Qt::ElideMiddle, m_original->width());
}

void CandidateRow::paintEvent(QPaintEvent*)
{
    if (m_original) {
        const QString shown = shownOriginal();
        // The text is set only when the cut differs, because setting it schedules more painting;
        // once the width is stable, painting settles.
        if (shown != m_original->text())
            m_original->setText(shown);
    }
    paintHover(*this, hovered() ? 1 : 0, separatorHeight(m_end));
    if (m_end == RowEnd::separator)
        paintSeparator(*this, kSeparatorIndent);
}

namespace {

// The content at its own height from the top of the box, whatever room the box has: rows keep
// their height and what does not fit is cut at the bottom (a child is clipped to its parent).
class ClippedColumn : public QWidget
{
public:
    ClippedColumn(QWidget* content, QWidget* parent)
        : QWidget(parent)
        , m_content(content)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        content->setParent(this);
        // setParent leaves a widget hidden, so it has to be shown explicitly.
        content->show();
        content->installEventFilter(this);
    }

    QSize sizeHint() const override { return m_content->sizeHint(); }
    // A minimum height of zero lets a layout make the box shorter than its content; the width
    // still respects the content's minimum.
    QSize minimumSizeHint() const override { return {m_content->minimumSizeHint().width(), 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Rows added later make the content taller.
        if (watched == m_content && event->type() == QEvent::LayoutRequest)
            place();
        // The event is only observed, so the content still handles it itself.
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        // Wrapped texts make the height depend on the width. For a box 400 wide and 300 high whose
        // content needs 520 at that width, the content is placed at 400 by 520 and its lowest 220
        // pixels are clipped.
        const int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width())
                                                           : m_content->sizeHint().height();
        m_content->setGeometry(0, 0, width(), std::max(height, m_content->minimumSizeHint().height()));
    }

    QWidget* m_content;
};

} // namespace

// The flag is read once per call, so an existing scroller keeps its kind. In either case the
// returned widget takes over `content`.
QWidget* makeScroller(QWidget* content, QWidget* parent)
{
    if (vocabImportRendering())
        return new ClippedColumn(content, parent);
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so rows wrap and cut their texts to it; with the
    // horizontal bar off, there is no way to scroll to anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    // The page's own background shows through. No transparent window colour: the rows read
    // their appearance from it.
    seeThrough(*scroll);
    return scroll;
}

} // namespace quillon::ui
