/*
 * Builds the card's frame and header around the rows block, and holds which unit is edited,
 * hovered or dragged. Content lives in the shared draft: edits, deletions and moves go to it, and
 * its unitsChanged signal comes back to rebuild the rows, the header and the height. Passing state
 * stays here and is announced with stateChanged, on which the rows read it again. Each change of
 * height ends in a fixed widget size, and the host learns it from the resize event. A
 * retranscription runs as a coroutine that can outlive the card, so it checks that the card still
 * exists before reporting back.
 */
#include "ui/resultcard/ResultCardView.h"

#include "history/History.h"
#include "platform/WindowShape.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "ui/components/SessionImage.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/resultcard/CardLook.h"
#include "ui/resultcard/EditablePanel.h"
#include "ui/resultcard/ResultCardRows.h"
#include "ui/resultcard/Retranscribe.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillon::ui {

using namespace cardlook;

namespace {

constexpr double kCornerRadius = 16;
constexpr double kShadowOpacity = 0.22;
constexpr double kShadowRadius = 18;
constexpr double kShadowDrop = 6;
constexpr double kDividerOpacity = 0.6;
constexpr int kHeaderSpacing = 7;
constexpr int kButtonHeight = 20;
// A live card grows from its bottom edge as it fades in.
constexpr Reveal::Motion kAppearance{.in = std::chrono::milliseconds(340),
                                     .scale = 0.92,
                                     .anchor = Qt::AlignBottom | Qt::AlignHCenter,
                                     .curve = QEasingCurve::OutCubic};
constexpr QColor kErrorInk{0xFF, 0x3B, 0x30};

// Spells a colour out for a style sheet: channels from 0 to 255 and alpha as a fraction from 0 to
// 1, so black at full opacity gives rgba(0,0,0,1).
QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// The card's body: the rounded surface with its hairline border. The shadow is its effect.
class CardBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor surface = palette().color(QPalette::Window);
        painter.setPen(QPen(primary(*this, 0.08), 0.5));
        painter.setBrush(surface);
        // The 0.5 wide pen straddles the outline, 0.25 on either side. The inset of 0.25 keeps the
        // outer half inside the widget, where it would otherwise be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kCornerRadius,
                                kCornerRadius);
    }
};

// The green check of the header.
class CheckMark : public QWidget
{
public:
    explicit CheckMark(QWidget* parent)
        : QWidget(parent)
    {
        // The size is fixed because the check's points below are absolute positions within a
        // square of 15.
        setFixedSize(15, 15);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x34, 0xC7, 0x59));
        painter.drawEllipse(rect());
        QPainterPath check;
        check.moveTo(4.2, 7.8);
        check.lineTo(6.6, 10.2);
        check.lineTo(11, 5.2);
        painter.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The path is open, and a brush would fill the triangle between its ends.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
};

// The header's close button: a cross on a faint circle.
class CloseButton : public QAbstractButton
{
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(kButtonHeight, kButtonHeight);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(primary(*this, 0.07));
        painter.drawEllipse(rect());
        // Taken in floating point: for a side of 20 this gives 10, while the integer rectangle's
        // centre would round to 9 and set the cross off centre.
        const QPointF centre = QRectF(rect()).center();
        constexpr double kArm = 3.2;
        painter.setPen(QPen(secondary(*this), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-kArm, -kArm), centre + QPointF(kArm, kArm));
        painter.drawLine(centre + QPointF(-kArm, kArm), centre + QPointF(kArm, -kArm));
    }
};

QLabel* textLabel(const QString& text, double size, QFont::Weight weight, RoleColour colour,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(systemFont(size, weight));
    label->setWordWrap(true);
    // Left to itself QLabel guesses the format, and an error message that looks like markup would
    // be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    keepRole(*label, QPalette::WindowText, std::move(colour));
    return label;
}

// The hairline under the header, in the text colour of the moment.
class CardDivider : public QWidget
{
public:
    explicit CardDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The two factors multiply to an opacity of 0.06.
        QPainter(this).fillRect(rect(), primary(*this, 0.1 * kDividerOpacity));
    }
};

} // namespace

// A card that is not interactive starts as already shown, so showEvent never calls appear() for
// it: it has no entrance and is never offered a retranscription.
ResultCardView::ResultCardView(std::shared_ptr<ResultDraft> draft, ResultCardHost host,
                               ResultCardOptions options)
    : m_draft(std::move(draft))
    , m_host(std::move(host))
    , m_options(options)
    , m_shown(!options.interactive)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto* body = new CardBody(this);
    body->setFixedWidth(kWidth);
    auto* shadow = new QGraphicsDropShadowEffect(body);
    shadow->setColor(QColor(0, 0, 0, qRound(kShadowOpacity * 255)));
    shadow->setBlurRadius(2 * kShadowRadius);
    shadow->setOffset(0, kShadowDrop);
    // The widget takes ownership of the effect, which renders the body together with its children.
    body->setGraphicsEffect(shadow);
    outer->addWidget(body);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);
    column->addWidget(new CardDivider(body));

    m_rows = new CardRows(*this);
    if (m_options.interactive) {
        m_scroll = new QScrollArea(body);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        m_scroll->setWidget(m_rows);
        // Has to follow setWidget, which turns the background fill of its widget on; set earlier,
        // it would be undone and the rows would cover the card's surface.
        m_rows->setAutoFillBackground(false);
        column->addWidget(m_scroll);
    } else {
        m_rows->setParent(body);
        column->addWidget(m_rows);
    }
    m_rows->installEventFilter(this);

    // The history lists what the session file says: an edit shows there as soon as it is saved.
    connect(m_draft.get(), &ResultDraft::saved, m_draft.get(),
            [] { history::History::shared().reload(); });
    // The rows are rebuilt before the height is taken, since the height is measured from them. The
    // card is the connection's context, so a draft that outlives it no longer calls in here.
    connect(m_draft.get(), &ResultDraft::unitsChanged, this, [this] {
        m_rows->rebuild();
        updateHeader();
        updateBodyHeight();
    });
    connect(this, &ResultCardView::stateChanged, this, [this] {
        m_rows->refreshState();
        updateHeader();
    });
    updateHeader();
    updateBodyHeight();
}

ResultCardView::~ResultCardView() = default;

void ResultCardView::styleAction()
{
    // The radius is half the button's height, 10 for 20, which makes the ends fully round.
    m_action->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px;"
                                           " background: %2; color: %3; padding: 0 8px; }")
                                .arg(kButtonHeight / 2)
                                .arg(rgba(primary(*this, 0.07)), rgba(secondary(*this))));
}

// The check for m_action covers a palette change that arrives before buildHeader has created the
// button.
void ResultCardView::changeEvent(QEvent* event)
{
    // The style sheet holds colours; the desktop's change of appearance brings new ones.
    if (event->type() == QEvent::PaletteChange && m_action)
        styleAction();
    QWidget::changeEvent(event);
}

void ResultCardView::buildHeader(QVBoxLayout* column)
{
    auto* header = new QWidget(column->parentWidget());
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(16, 14, 16, 10);
    line->setSpacing(kHeaderSpacing);
    auto* check = new CheckMark(header);
    line->addWidget(check, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // The colour is asked of the card and not of the label passed in, because the label's own
    // WindowText role is the one being set.
    titles->addWidget(textLabel(
        L(QStringLiteral("card.copied")), 13, QFont::DemiBold,
        [this](const QWidget&) { return primary(*this); }, header));
    titles->addWidget(textLabel(
        L(QStringLiteral("card.editHint")), 11, QFont::Normal,
        [this](const QWidget&) { return secondary(*this); }, header));
    m_error = textLabel(
        QString(), 11, QFont::Normal, [](const QWidget&) { return kErrorInk; }, header);
    m_error->hide();
    titles->addWidget(m_error);
    line->addLayout(titles, 1);
    line->addSpacing(8);

    m_action = new QPushButton(header);
    m_action->setFlat(true);
    m_action->setFixedHeight(kButtonHeight);
    m_action->setFont(systemFont(11, QFont::Medium));
    m_action->setCursor(Qt::ArrowCursor);
    styleAction();
    // The action is worked out again at the click, so one connection serves both meanings of the
    // button.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (headerAction() == HeaderAction::revert)
            revert();
        else if (headerAction() == HeaderAction::retranscribe)
            retranscribe();
    });
    line->addWidget(m_action, 0, Qt::AlignTop);

    auto* close = new CloseButton(header);
    connect(close, &QAbstractButton::clicked, this, [this] { m_host.close(); });
    line->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);
}

ResultCardView::HeaderAction ResultCardView::headerAction() const
{
    // The lists themselves are compared, not a touched flag. With units A, B, dragging A below B
    // offers revert, and dragging it back withdraws the offer. A change also hides the
    // retranscribe action until it is undone.
    if (m_draft->units() != m_draft->original())
        return HeaderAction::revert;
    if (m_canRetranscribe)
        return HeaderAction::retranscribe;
    return HeaderAction::none;
}

void ResultCardView::updateHeader()
{
    m_error->setVisible(m_retranscribeError.has_value());
    m_error->setText(m_retranscribeError.value_or(QString()));
    switch (headerAction()) {
    case HeaderAction::none:
        m_action->hide();
        return;
    case HeaderAction::revert:
        m_action->setText(L(QStringLiteral("card.revert")));
        m_action->setToolTip(QString());
        // Needed because the same button may still be disabled from a running retranscription.
        m_action->setEnabled(true);
        break;
    case HeaderAction::retranscribe:
        m_action->setText(
            L(m_retranscribing ? QStringLiteral("retx.running") : QStringLiteral("retx.button")));
        m_action->setToolTip(L(QStringLiteral("retx.help")));
        m_action->setEnabled(!m_retranscribing);
        break;
    }
    m_action->show();
}

int ResultCardView::bodyHeight() const
{
    // heightForWidth gives -1 when the rows' layout does not depend on width; the size hint stands
    // in then.
    const int content = m_rows->heightForWidth(kWidth);
    const int measured = content >= 0 ? content : m_rows->sizeHint().height();
    if (!m_options.interactive)
        return measured;
    // The lower bound is applied first, so a maximum below 44 wins over it. With a maximum of 300,
    // content of 20 gives 44 and content of 700 gives 300.
    return std::min(int(m_options.maxBodyHeight), std::max(kMinimumBodyHeight, measured));
}

void ResultCardView::updateBodyHeight()
{
    // Set before the outer layout is measured, as that measurement includes the scroll area.
    // Without a scroll area the rows lie in the column and count at full height.
    if (m_scroll)
        m_scroll->setFixedHeight(bodyHeight());
    const int height = layout()->hasHeightForWidth()
                           ? layout()->heightForWidth(kWidth + 2 * kPadding)
                           : layout()->sizeHint().height();
    // The width is 420 plus 20 of padding on both sides, 460 in all.
    setFixedSize(kWidth + 2 * kPadding, height);
}

void ResultCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_host.resized(size());
}

// Paints nothing, so the padding around the body stays transparent; the body draws its own
// surface.
void ResultCardView::paintEvent(QPaintEvent*) {}

void ResultCardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding the card and showing it again does not repeat the entrance.
    if (!m_shown)
        appear();
}

void ResultCardView::appear()
{
    m_shown = true;
    // Where nothing composites, a fading card would be drawn half black, and its window, shaped
    // to the pixels it paints, would have no shape while it comes in: it shows at once.
    if (!platform::windowsNeedShapes())
        m_appearance = Reveal::enter(*this, kAppearance, Reveal::Entry::fromNow);
    // Offered once, on appearing: a session whose result was already edited and saved is not.
    m_canRetranscribe =
        retranscribe::canRetranscribe(m_draft->folder()) &&
        !QFileInfo::exists(m_draft->folder() + u'/' + SessionFiles::kSessionBeforeFirstEdit);
    // The header was first filled in while m_canRetranscribe was still false, so the button
    // appears here.
    updateHeader();
}


bool ResultCardView::eventFilter(QObject* watched, QEvent* event)
{
    // A filter sees the request before the rows have handled it. Queuing the measurement lets them
    // lay out first, and the queued call is dropped if the card is destroyed meanwhile.
    if (watched == m_rows && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(
            this, [this] { updateBodyHeight(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ResultCardView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        exitCommand();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Unit actions.

void ResultCardView::beginEditing(const QUuid& id)
{
    m_draft->markTouched();
    if (EditablePanel* panel = EditablePanel::firstVisible())
        panel->makeKey();
    // Set before the signal, because the rows read editing() while they refresh.
    m_editing = id;
    emit stateChanged();
}

void ResultCardView::finishEditing()
{
    if (!m_editing)
        return;
    // Cleared before the signal, so a call that comes back in while the rows close the editor
    // stops at the check above.
    const QUuid id = *std::exchange(m_editing, std::nullopt);
    emit stateChanged();
    for (const ResultDraft::Unit& unit : m_draft->units())
        if (unit.id == id) {
            // A unit left with nothing but whitespace is removed when its edit ends.
            if (unit.text.trimmed().isEmpty())
                m_draft->deleteUnit(id);
            // Leaves at once: deleteUnit replaces the draft's list, and the loop must not go on
            // over the old one.
            return;
        }
}

void ResultCardView::remove(const QUuid& id)
{
    // May already delete this very unit if its text was emptied. The deletion below then finds
    // nothing and the draft, seeing an equal list, sends no signal.
    finishEditing();
    if (m_hovered == id)
        m_hovered.reset();
    m_draft->deleteUnit(id);
}

void ResultCardView::openImage(const ResultDraft::Unit& unit)
{
    if (unit.image)
        openSessionImage(*unit.image, m_draft->folder());
}

void ResultCardView::setText(const QUuid& id, const QString& text)
{
    // Works on a copy, because setUnits compares the new list with the current one: unchanged text
    // causes neither a rebuild nor a save. An unknown id changes nothing.
    std::vector<ResultDraft::Unit> units = m_draft->units();
    for (ResultDraft::Unit& unit : units)
        if (unit.id == id) {
            unit.text = text;
            m_draft->setUnits(std::move(units));
            // The list has just been moved from, so the loop cannot continue.
            return;
        }
}

void ResultCardView::revert()
{
    // Comes first so that a unit removed for being empty is back once the original list is set.
    // The revert is saved after the usual delay, like any other change.
    finishEditing();
    m_draft->setUnits(m_draft->original());
}

namespace {

// The card's retranscription: its outcome comes back to the card only while the card lives.
Task<void> retranscribeSession(std::shared_ptr<ResultDraft> draft, std::weak_ptr<bool> alive,
                               std::function<void(std::optional<QString>)> finished,
                               std::function<void(const QString&)> retranscribed)
{
    // The coroutine holds the draft by shared pointer, which keeps it alive for the whole run.
    Task<retranscribe::Outcome> running = retranscribe::runDescribed(draft->folder());
    const retranscribe::Outcome outcome = co_await std::move(running);
    // The new text reaches the pasteboard and the history even when the card has been closed
    // during the run.
    if (outcome.text) {
        draft->putOnPasteboard(*outcome.text);
        history::History::shared().reload();
    }
    // Must stay between the await and the callback: finished captures the bare card pointer, which
    // may have gone stale during the wait.
    if (alive.expired())
        co_return;
    finished(outcome.error);
    if (outcome.text)
        retranscribed(*outcome.text);
}

} // namespace

void ResultCardView::retranscribe()
{
    // Goes before the flush, since ending an edit can delete a unit and so schedule one more save.
    finishEditing();
    m_draft->markTouched();
    // A save still waiting (after a revert) lands before the run reads the session, not after.
    m_draft->flushSave();
    m_retranscribing = true;
    m_retranscribeError.reset();
    updateHeader();
    const auto finished = [this](std::optional<QString> error) {
        m_retranscribing = false;
        m_retranscribeError = std::move(error);
        updateHeader();
        // The error line may have appeared, which makes the header taller.
        updateBodyHeight();
    };
    // The coroutine receives m_alive as a weak pointer. Passing a strong copy would keep the flag
    // alive and defeat its check.
    spawn(mainExecutor(), retranscribeSession(m_draft, m_alive, finished, m_host.retranscribed));
}

void ResultCardView::exitCommand()
{
    if (m_editing)
        finishEditing();
    else
        m_host.close();
}

// Hover and drags.

void ResultCardView::hoverEntered(const QUuid& id)
{
    if (m_hovered == id)
        return;
    m_hovered = id;
    emit stateChanged();
}

void ResultCardView::hoverLeft(const QUuid& id)
{
    // Another row may have claimed the pointer already.
    if (m_hovered != id)
        return;
    m_hovered.reset();
    emit stateChanged();
}

void ResultCardView::dragStarted(const QUuid& id, bool enabled)
{
    // A drag that is not the card's leaves m_dragging empty, so dragEntered and dropped ignore it.
    if (!enabled)
        return;
    m_dragging = id;
    m_draft->markTouched();
    emit stateChanged();
}

void ResultCardView::dragEntered(const QUuid& target)
{
    // After a move the dragged row can itself slide under the pointer; entering it must not count
    // as a target.
    if (!m_dragging || *m_dragging == target)
        return;
    // The order changes during the drag: with A, B, C, taking A into C gives B, C, A, and taking C
    // into A gives C, A, B.
    m_draft->moveUnit(*m_dragging, target);
}

// Moves nothing, as the units were reordered on the way. A drag released outside the rows
// therefore keeps the order reached so far.
void ResultCardView::dropped()
{
    if (!m_dragging)
        return;
    m_dragging.reset();
    emit stateChanged();
}

void ResultCardView::dragEnded()
{
    // After a drop on a row this second call finds m_dragging empty and sends no further signal.
    dropped();
}

} // namespace quillon::ui
