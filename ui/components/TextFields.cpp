/*
 * Builds text-entry boxes from a plain Qt text widget, a painted chrome around it and a label that
 * stands in for the placeholder. An event filter on the text widget hands its keyboard focus to
 * setFocused(); the chrome itself picks up hover, enabling and reparenting. These and the previews
 * end in refreshShownState(), which asks shownFocus() and shownHover(), sets the fades by which
 * paintEvent() mixes its colours, and sends shownFocusChanged when the shown focus changes. The
 * fields follow that signal and not the raw focus, so a preview moves their placeholders too.
 */
#include "ui/components/TextFields.h"

#include "ui/components/Environment.h"
#include "ui/components/WindowReader.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/PaletteText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr char kPreviewKey[] = "quillon.fieldPreview";

QPainterPath roundedBox(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A text widget that draws nothing of its own: the chrome's fill shows through.
void makePlain(QWidget& widget)
{
    widget.setAttribute(Qt::WA_TranslucentBackground);
    widget.setAutoFillBackground(false);
    QPalette colours = widget.palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    widget.setPalette(colours);
}

} // namespace

void setFieldPreview(QWidget& subtree, std::optional<FieldPreview> preview)
{
    // The two flags travel as a point, hover in x and focus in y: focused alone is (0, 1). An
    // invalid QVariant means no preview, which fieldPreview() tells apart from (0, 0), a preview
    // that forces the resting look.
    setEnvironmentValue(subtree, kPreviewKey,
                        preview ? QVariant(QPoint(preview->hover, preview->focused)) : QVariant());
    // findChildren() leaves out the widget itself, so a chrome given as `subtree` needs its own
    // call.
    if (auto* chrome = qobject_cast<FieldChrome*>(&subtree))
        chrome->refreshShownState();
    for (FieldChrome* chrome : subtree.findChildren<FieldChrome*>())
        chrome->refreshShownState();
}

std::optional<FieldPreview> fieldPreview(const QWidget& widget)
{
    const QVariant value = environmentValue(widget, kPreviewKey);
    if (!value.isValid())
        return std::nullopt;
    const QPoint flags = value.toPoint();
    return FieldPreview{.hover = flags.x() != 0, .focused = flags.y() != 0};
}

// The chrome.

FieldChrome::FieldChrome(double radius, std::function<void()> focus, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_focus(std::move(focus))
    , m_focusFade(new Fade(*this, motion::kFocus))
    , m_hoverFade(new Fade(*this, motion::kHover))
{
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    setHoverPointer(*this, HoverPointer::text);
}

FieldChrome::~FieldChrome() = default;

void FieldChrome::setContent(QWidget* content, QMargins padding)
{
    // Call this once: a widget keeps its first layout, and a second one would not be installed.
    // The outset is added to the padding so that the content starts inside the box: a side padding
    // of 12 gives a margin of 16.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding + QMargins(kOutset, kOutset, kOutset, kOutset));
    layout->addWidget(content);
}

void FieldChrome::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    // The real focus is recorded even under a preview, so the box returns to the right state once
    // the preview goes.
    m_focused = focused;
    refreshShownState();
}

bool FieldChrome::shownFocus() const
{
    if (const std::optional<FieldPreview> preview = fieldPreview(*this))
        return preview->focused;
    return m_focused;
}

bool FieldChrome::shownHover() const
{
    const std::optional<FieldPreview> preview = fieldPreview(*this);
    // Being disabled beats a preview's hover as well; shownFocus() has no such check.
    return (preview ? preview->hover : m_hovered) && isEnabled();
}

FieldChrome::Look FieldChrome::look() const
{
    // These are the values the fades end at. paintEvent() mixes its own from the fades, so a box
    // in mid-fade differs from what is reported here.
    const bool focus = shownFocus();
    const bool hover = shownHover();
    Look look;
    look.fill = (focus   ? palette::field::kFillFocus
                 : hover ? palette::field::kFillHover
                         : palette::field::kFill)
                    .in(*this);
    look.border = (focus   ? palette::field::kBorderFocus
                   : hover ? palette::field::kBorderHover
                           : palette::field::kBorder)
                      .in(*this);
    look.ringOpacity = focus ? kRingOpacity : 0;
    look.shadowOpacity = focus ? kShadowOpacity : 0;
    return look;
}

QRectF FieldChrome::box() const
{
    return QRectF(rect()).adjusted(kOutset, kOutset, -kOutset, -kOutset);
}

void FieldChrome::refreshShownState()
{
    m_focusFade->set(shownFocus());
    m_hoverFade->set(shownHover());
    update();
    const bool focus = shownFocus();
    // This method also runs for hover and show events, so the signal is held back unless the shown
    // focus differs. The new value is stored before the signal, so a listener that leads back here
    // does not set it off again.
    if (focus != m_lastShownFocus) {
        m_lastShownFocus = focus;
        emit shownFocusChanged(focus);
    }
}

void FieldChrome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double focus = m_focusFade->value();
    const double hover = m_hoverFade->value();
    const auto colour = [&](const DynamicColor& rest, const DynamicColor& hovered,
                            const DynamicColor& focused) {
        // Hover is mixed in first and focus over the result, so the focused colour gradually
        // covers the hover colour as the focus fade grows.
        return blend(blend(rest.in(*this), hovered.in(*this), hover), focused.in(*this), focus);
    };
    const QRectF box = this->box();

    // The ring fills the band from the box's edge to kRingWidth outside it.
    if (focus > 0) {
        QColor ring = palette::kInk.in(*this);
        ring.setAlphaF(float(kRingOpacity * focus));
        // Moving out by half of 3.5 puts the stroke's centre at 1.75 and its edges at 0 and 3.5,
        // inside the band of 4. The radius grows by the same 1.75, which keeps the corners
        // parallel to the box's.
        const double half = kRingWidth / 2;
        painter.setPen(QPen(ring, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedBox(box.adjusted(-half, -half, half, half), m_radius + half));
        // A soft shadow under the box, inside the band.
        QColor shadow(0, 0, 0);
        // Five stacked shapes make the soft edge, each with a fifth of the opacity, 0.012 at full
        // focus; where they overlap, the layers add up. With the drop of 1.5, the bottom edge goes
        // from 1.9 below the box in the first step to 3.5 in the last. That stays within the band
        // of 4, so the widget's edge does not cut the shadow off.
        for (int step = 1; step <= int(kShadowBlur); ++step) {
            shadow.setAlphaF(float(kShadowOpacity * focus / kShadowBlur));
            painter.setPen(Qt::NoPen);
            painter.setBrush(shadow);
            const double spread = step * kOutset / kShadowBlur;
            painter.drawPath(roundedBox(
                box.translated(0, kShadowDrop).adjusted(-spread / 2, 0, spread / 2, spread / 2),
                m_radius + spread / 2));
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        colour(palette::field::kFill, palette::field::kFillHover, palette::field::kFillFocus));
    painter.drawPath(roundedBox(box, m_radius));
    // The border is stroked inside the box.
    const double inset = kBorderWidth / 2;
    painter.setPen(QPen(
        colour(palette::field::kBorder, palette::field::kBorderHover, palette::field::kBorderFocus),
        kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // The floor of 0 is for a radius below 0.5, which would turn negative here.
    painter.drawPath(
        roundedBox(box.adjusted(inset, inset, -inset, -inset), std::max(0.0, m_radius - inset)));
}

void FieldChrome::mousePressEvent(QMouseEvent* event)
{
    // The press focuses the field and ends here: the caret stays where it was.
    if (m_focus)
        m_focus();
    event->accept();
}

void FieldChrome::enterEvent(QEnterEvent* event)
{
    // The pointer is tracked on a disabled box too. shownHover() masks it, and changeEvent() lets
    // the hover look come back when the box is enabled under a resting pointer.
    m_hovered = true;
    refreshShownState();
    QWidget::enterEvent(event);
}

void FieldChrome::leaveEvent(QEvent* event)
{
    m_hovered = false;
    refreshShownState();
    QWidget::leaveEvent(event);
}

void FieldChrome::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        refreshShownState();
    QWidget::changeEvent(event);
}

bool FieldChrome::event(QEvent* event)
{
    // A preview above may have come or gone while the box was elsewhere or not yet polished.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::Show)
        refreshShownState();
    return handled;
}

// The single-line field.

InkTextField::InkTextField(FieldOptions options, QWidget* parent)
    : FieldChrome(options.radius, {}, parent)
    , m_line(new QLineEdit)
    , m_placeholder(new PaletteText(options.placeholder,
                                    {.size = options.size, .colour = palette::kInkTertiary}))
{
    // The action needs m_line, which does not exist yet while the base is constructed, so the base
    // gets an empty action and the real one is set here.
    setFocusAction([this] { m_line->setFocus(Qt::MouseFocusReason); });
    auto* row = new QWidget;
    m_row = new QHBoxLayout(row);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(int(kSpacing));
    m_row->addWidget(m_line, 1);
    setContent(row, QMargins(int(kSidePadding), 0, int(kSidePadding), 0));
    // The band lies above and below the box: a height of 32 makes the widget 40 high, and box() is
    // 32 again.
    setFixedHeight(qRound(options.height) + 2 * kOutset);

    m_line->setFrame(false);
    m_line->setFont(systemFont(options.size));
    // The system's own placeholder never shows: the field draws its own.
    m_line->setPlaceholderText(QString());
    m_line->setAccessibleName(options.placeholder);
    makePlain(*m_line);
    // Keyboard focus goes to the line edit and not to the chrome; through this filter the field
    // learns of it, and of the line's moves and resizes.
    m_line->installEventFilter(this);

    // The row is the line edit's parent too, so refreshPlaceholder() can use the line's geometry
    // without converting it. The label stays out of the layout.
    m_placeholder->setParent(row);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
        refreshPlaceholder();
        emit textChanged(text);
    });
    connect(m_line, &QLineEdit::returnPressed, this, &InkTextField::submitted);
    connect(this, &FieldChrome::shownFocusChanged, this, [this] { refreshPlaceholder(); });
    refreshPlaceholder();
}

QString InkTextField::text() const
{
    return m_line->text();
}

void InkTextField::setText(const QString& text)
{
    // Setting the same text again would move the caret to the end and drop the selection and the
    // undo history.
    if (text != m_line->text())
        m_line->setText(text);
}

void InkTextField::setLeading(QWidget* accessory)
{
    m_row->insertWidget(0, accessory);
}

void InkTextField::setTrailing(QWidget* accessory)
{
    m_row->addWidget(accessory);
}

bool InkTextField::eventFilter(QObject* watched, QEvent* event)
{
    // An accessory that appears or goes changes the line's place and width without resizing the
    // field, so the line's own events must move the placeholder. The events are watched, not
    // consumed: the line edit still gets them.
    if (watched == m_line) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            setFocused(event->type() == QEvent::FocusIn);
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                 event->type() == QEvent::LayoutDirectionChange)
            refreshPlaceholder();
    }
    return FieldChrome::eventFilter(watched, event);
}

void InkTextField::resizeEvent(QResizeEvent* event)
{
    FieldChrome::resizeEvent(event);
    refreshPlaceholder();
}

void InkTextField::refreshPlaceholder()
{
    // Qt puts an empty line's caret on the keyboard's side; the field keeps it at its leading
    // edge with the placeholder, and lets typed text take its own direction.
    m_line->setAlignment(m_line->text().isEmpty()
                             ? visualAlignment(*m_line, Qt::AlignLeading | Qt::AlignVCenter)
                             : Qt::AlignLeading | Qt::AlignVCenter);
    m_placeholder->setVisible(m_line->text().isEmpty());
    m_placeholder->setOpacity(shownFocus() ? kFocusedPlaceholderOpacity : 1.0);
    // Over the text line, at its leading edge, vertically centred like the text.
    const QSize hint = m_placeholder->sizeHint();
    const QRect line = m_line->geometry();
    const int width = std::min(hint.width(), line.width());
    const int leading = m_line->textMargins().left() + kPlaceholderLead;
    m_placeholder->setGeometry(
        visualRect(*m_line, line,
                   QRect(line.x() + leading, line.y() + (line.height() - hint.height()) / 2, width,
                         hint.height())));
    m_placeholder->raise();
}

// The multi-line editor.

InkTextEditor::InkTextEditor(const QString& placeholder, double size, double radius,
                             QWidget* parent)
    : FieldChrome(radius, {}, parent)
    , m_editor(new QPlainTextEdit)
    , m_placeholder(new PaletteText(
          placeholder,
          {.size = size, .colour = palette::kInkTertiary, .lines = TextStyle::Lines::wrapped}))
{
    setFocusAction([this] { m_editor->setFocus(Qt::MouseFocusReason); });
    setContent(m_editor, QMargins(kPadding, kPadding, kPadding, kPadding));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(systemFont(size));
    // The chrome's padding of 10 and this margin of 5 add up to 15, where the placeholder starts.
    m_editor->document()->setDocumentMargin(kPlaceholderInset - kPadding);
    m_editor->setAccessibleName(placeholder);
    makePlain(*m_editor);
    // A scroll area shows its content on a separate viewport widget, so the editor and the
    // viewport both have to let the chrome's fill through.
    makePlain(*m_editor->viewport());
    m_editor->installEventFilter(this);
    followDirection();

    m_placeholder->setParent(this);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        followDirection();
        refreshPlaceholder();
        emit textChanged(m_editor->toPlainText());
    });
    connect(this, &FieldChrome::shownFocusChanged, this, [this] { refreshPlaceholder(); });
    refreshPlaceholder();
}

QString InkTextEditor::text() const
{
    return m_editor->toPlainText();
}

void InkTextEditor::setText(const QString& text)
{
    // setPlainText() resets the undo history and the caret, so a text that is already there is
    // left alone.
    if (text != m_editor->toPlainText())
        m_editor->setPlainText(text);
}

bool InkTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocused(event->type() == QEvent::FocusIn);
    if (watched == m_editor && event->type() == QEvent::LayoutDirectionChange)
        followDirection();
    return FieldChrome::eventFilter(watched, event);
}

void InkTextEditor::followDirection()
{
    // A paragraph without letters of its own runs in the interface's direction, and an empty
    // editor's caret stands at its leading edge (Qt puts it on the keyboard's side); typed text
    // aligns by its own direction.
    QTextDocument& document = *m_editor->document();
    QTextOption option = document.defaultTextOption();
    const Qt::Alignment alignment =
        document.isEmpty() ? visualAlignment(*m_editor, Qt::AlignLeading) : Qt::AlignLeading;
    // This runs on each text change, and setting the option lays the whole document out again, so
    // an option that already fits is left as it is.
    if (option.textDirection() == m_editor->layoutDirection() && option.alignment() == alignment)
        return;
    option.setTextDirection(m_editor->layoutDirection());
    option.setAlignment(alignment);
    document.setDefaultTextOption(option);
}

void InkTextEditor::resizeEvent(QResizeEvent* event)
{
    FieldChrome::resizeEvent(event);
    refreshPlaceholder();
}

void InkTextEditor::refreshPlaceholder()
{
    m_placeholder->setVisible(m_editor->toPlainText().isEmpty() &&
                              !m_placeholder->text().isEmpty());
    m_placeholder->setOpacity(shownFocus() ? InkTextField::kFocusedPlaceholderOpacity : 1.0);
    const QRectF box = this->box();
    // A box 300 wide leaves 270 for the label, whose height follows from wrapping at that width. A
    // box narrower than 30 gives 0, not a negative width.
    const int width = std::max(0, int(box.width()) - 2 * kPlaceholderInset);
    m_placeholder->setGeometry(int(box.x()) + kPlaceholderInset, int(box.y()) + kPadding, width,
                               m_placeholder->heightForWidth(width));
    m_placeholder->raise();
}

// Accessories.

FieldIcon::FieldIcon(Icon icon, double size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_active(new Fade(*this, motion::kFocus))
{
    setFixedSize(qRound(size), qRound(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FieldIcon::setActive(bool active)
{
    m_active->set(active);
}

void FieldIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour =
        blend(palette::kInkTertiary.in(*this), palette::kInk.in(*this), m_active->value());
    drawIcon(painter, m_icon, QRectF(rect()), colour, {}, appearanceOf(*this));
}

FieldInlineButton::FieldInlineButton(Icon icon, const QString& help, QWidget* parent)
    : Hovered(parent)
    , m_icon(icon)
{
    setFixedSize(kSide, kSide);
    // A click leaves the keyboard focus in the text, so the field gets no FocusOut and keeps its
    // focused look.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setToolTip(help);
    setAccessibleName(help);
    setHoverPointer(*this, HoverPointer::arrow);
}

QColor FieldInlineButton::circleColour() const
{
    return (hovered() ? palette::kInkSecondary : palette::kInkTertiary).in(*this);
}

void FieldInlineButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF circle(0, 0, kCircle, kCircle);
    // The disc of 15 stands in a button of 20, so a margin of 2.5 around it takes clicks as well.
    circle.moveCenter(QRectF(rect()).center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(circleColour());
    painter.drawEllipse(circle);
    QRectF glyph(0, 0, kGlyphSize, kGlyphSize);
    glyph.moveCenter(circle.center());
    drawIcon(painter, m_icon, glyph, palette::field::kFillFocus.in(*this), {.weight = kGlyphWeight},
             appearanceOf(*this));
}

} // namespace quillon::ui
