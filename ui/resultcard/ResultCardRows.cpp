#include "ui/resultcard/ResultCardRows.h"

#include "services/L.h"
#include "ui/components/SessionImage.h"
#include "ui/components/WindowReader.h"
#include "ui/looks/Glide.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/resultcard/CardLook.h"
#include "ui/resultcard/ResultCardView.h"

#include <QApplication>
#include <QDrag>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace quillon::ui {

using namespace cardlook;
using Unit = ResultDraft::Unit;

namespace {

constexpr int kRowSpacing = 10;
constexpr int kBlockPadding = 16;
// Speech rows reach this far beyond the other rows, so their text lines up with them while the
// highlight shows around it.
constexpr int kSpeechOverhang = 6;
constexpr int kGridSpacing = 8;
constexpr int kMinimumTileWidth = 10;
constexpr double kTextSize = 13;
constexpr double kCaptionSize = 11;
constexpr double kSpeechRadius = 7;
constexpr double kThumbnailRadius = 7;
constexpr double kDraggedTileOpacity = 0.4;
// Rows reordered or closing up after a removal glide to their new places.
constexpr std::chrono::milliseconds kRowMotion{150};
constexpr int kCaptionLines = 2;

QString dragText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

const Unit* unitOf(const ResultDraft& draft, const QUuid& id)
{
    for (const Unit& unit : draft.units())
        if (unit.id == id)
            return &unit;
    return nullptr;
}

QLabel* wrappingLabel(double size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(systemFont(size));
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A paragraph's text field: plain, borderless, as tall as its text, and Return ends the edit.
class ParagraphEditor : public QTextEdit
{
public:
    explicit ParagraphEditor(QWidget* parent)
        : QTextEdit(parent)
    {
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFont(systemFont(kTextSize));
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("background: transparent;"));
        document()->setDocumentMargin(0);
        connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    }
    std::function<void()> onSubmit;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QTextDocument* measured = document()->clone();
        measured->setTextWidth(width);
        const int height = qCeil(measured->size().height());
        delete measured;
        return height;
    }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool submit = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                            !(event->modifiers() & Qt::ShiftModifier);
        if (submit && onSubmit) {
            onSubmit();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QTextEdit::resizeEvent(event);
        updateGeometry();
    }
};

} // namespace

std::vector<std::vector<Unit>> cardGroups(const std::vector<Unit>& units)
{
    std::vector<std::vector<Unit>> groups;
    for (const Unit& unit : units) {
        const bool joins = unit.image && !groups.empty() && groups.back().back().image;
        if (joins)
            groups.back().push_back(unit);
        else
            groups.push_back({unit});
    }
    return groups;
}

// The delete button.

DeleteButton::DeleteButton(Size size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    const int side = size == Size::small ? 14 : 18;
    setFixedSize(side, side);
    setToolTip(L(QStringLiteral("card.delete")));
    setCursor(Qt::ArrowCursor);
}

void DeleteButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.6 * 255)));
    painter.drawEllipse(rect());
    // The cross, drawn bold at the symbol's size (8 or 9).
    const double arm = (m_size == Size::small ? 8 : 9) * 0.32;
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(QPen(Qt::white, m_size == Size::small ? 1.6 : 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
}

void DeleteButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

void DeleteButton::leaveEvent(QEvent* event)
{
    onLeave();
    QWidget::leaveEvent(event);
}

// Rows.

CardRow::CardRow(ResultCardView& card, const QUuid& id, QWidget* parent)
    : QWidget(parent)
    , m_card(card)
    , m_id(id)
{
    setAcceptDrops(card.interactive());
    setAttribute(Qt::WA_Hover, card.interactive());
}

void CardRow::enterEvent(QEnterEvent* event)
{
    if (m_card.interactive())
        m_card.hoverEntered(m_id);
    QWidget::enterEvent(event);
}

void CardRow::leaveEvent(QEvent* event)
{
    // Moving onto the row's delete button, which floats over the rows block, is not leaving.
    const bool ontoDelete =
        dynamic_cast<DeleteButton*>(QApplication::widgetAt(QCursor::pos())) != nullptr;
    if (m_card.interactive() && !ontoDelete)
        m_card.hoverLeft(m_id);
    QWidget::leaveEvent(event);
}

void CardRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_card.interactive())
        m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void CardRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - *m_pressAt).manhattanLength() <
            QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    m_pressAt.reset();
    m_card.dragStarted(m_id, dragEnabled());
    // The drag carries the unit's id as text; the card knows the dragged unit by its own state.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(dragText(m_id));
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction);
    m_card.dragEnded();
}

void CardRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressAt.has_value() && rect().contains(event->position().toPoint());
    m_pressAt.reset();
    if (click)
        clicked();
    QWidget::mouseReleaseEvent(event);
}

void CardRow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return event->ignore();
    event->acceptProposedAction();
    m_card.dragEntered(m_id);
}

void CardRow::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CardRow::dropEvent(QDropEvent* event)
{
    // The order already changed while the drag passed over the rows; the dropped item is not read.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_card.dropped();
}

// A speech paragraph.

SpeechRow::SpeechRow(ResultCardView& card, const QUuid& id, QWidget* parent)
    : CardRow(card, id, parent)
    , m_layout(new QVBoxLayout(this))
    , m_label(wrappingLabel(kTextSize, this))
{
    m_layout->setContentsMargins(kSpeechOverhang, 4, kSpeechOverhang, 4);
    m_layout->addWidget(m_label);
    if (card.interactive())
        setHoverPointer(*this, HoverPointer::text);
}

void SpeechRow::refresh(const Unit& unit)
{
    const bool editing = m_card.editing() == id();
    if (editing && !m_editor)
        openEditor(unit.text);
    else if (!editing && m_editor)
        closeEditor();
    if (!m_editor)
        m_label->setText(unit.text);
    update();
}

void SpeechRow::openEditor(const QString& text)
{
    auto* editor = new ParagraphEditor(this);
    editor->setPlainText(text);
    editor->moveCursor(QTextCursor::End);
    editor->onSubmit = [this] { m_card.finishEditing(); };
    connect(editor, &QTextEdit::textChanged, this,
            [this, editor] { m_card.setText(id(), editor->toPlainText()); });
    m_editor = editor;
    m_label->hide();
    m_layout->addWidget(editor);
    // The field takes the focus on the next turn, once the panel could take the keyboard.
    QTimer::singleShot(0, editor, [editor] { editor->setFocus(Qt::OtherFocusReason); });
}

void SpeechRow::closeEditor()
{
    m_editor->deleteLater();
    m_layout->removeWidget(m_editor);
    m_editor = nullptr;
    m_label->show();
}

bool SpeechRow::dragEnabled() const
{
    return m_card.editing() != id();
}

void SpeechRow::clicked()
{
    if (m_card.editing() != id())
        m_card.beginEditing(id());
}

void SpeechRow::paintEvent(QPaintEvent*)
{
    const bool editing = m_card.editing() == id();
    const double fill = editing ? 0.07 : m_card.hovered() == id() ? 0.04 : 0.0;
    if (fill == 0.0 && !editing)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(editing ? QPen(primary(*this, 0.32), 1) : Qt::NoPen);
    painter.setBrush(primary(*this, fill));
    painter.drawRoundedRect(shape, kSpeechRadius, kSpeechRadius);
}

// An action chip.

ActionChip::ActionChip(ResultCardView& card, const QUuid& id, QWidget* parent)
    : CardRow(card, id, parent)
    , m_caption(new QLabel(this))
    , m_delete(new DeleteButton(DeleteButton::Size::small, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    m_caption->setFont(systemFont(kCaptionSize));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    keepRole(*m_caption, QPalette::WindowText, [&card](const QWidget&) { return secondary(card); });
    layout->addWidget(m_caption);
    layout->addWidget(m_delete);
    m_delete->hide();
    m_delete->onClick = [this] { m_card.remove(this->id()); };
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void ActionChip::refresh(const Unit& unit)
{
    // At most two lines: the caption is elided where a third would begin.
    const QFontMetrics metrics(m_caption->font());
    const int lineWidth = ResultCardView::kWidth - 2 * kBlockPadding - 16 - 18;
    QString shown;
    QString rest = unit.caption;
    for (int line = 0; line < kCaptionLines && !rest.isEmpty(); ++line) {
        const bool last = line == kCaptionLines - 1;
        QString piece = last ? metrics.elidedText(rest, Qt::ElideRight, lineWidth) : rest;
        if (!last) {
            int length = rest.size();
            while (length > 0 && metrics.horizontalAdvance(rest.left(length)) > lineWidth)
                length = rest.lastIndexOf(u' ', length - 1) > 0 ? rest.lastIndexOf(u' ', length - 1)
                                                                : length - 1;
            piece = rest.left(length);
        }
        shown += (line ? QStringLiteral("\n") : QString()) + piece;
        rest = rest.mid(piece.size()).trimmed();
    }
    m_caption->setText(shown);
    m_delete->setVisible(m_card.hovered() == id());
    update();
}

void ActionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary(*this, 0.06));
    const double radius = std::min(height(), 24) / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
}

// A screenshot tile.

ImageTile::ImageTile(ResultCardView& card, const QUuid& id, QWidget* parent)
    : CardRow(card, id, parent)
{
    setToolTip(L(QStringLiteral("card.openImage")));
    setMinimumWidth(kMinimumTileWidth);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (card.interactive())
        setCursor(Qt::PointingHandCursor);
}

void ImageTile::refresh(const Unit& unit)
{
    if (unit.image != m_unit.image) {
        SessionImage file(unit.image.value_or(QString()));
        file.reader().setAutoTransform(true);
        m_image = file.reader().read();
        updateGeometry();
    }
    m_unit = unit;
    update();
}

int ImageTile::heightForWidth(int width) const
{
    if (m_image.isNull() || m_image.width() == 0)
        return 0;
    return qRound(double(width) * m_image.height() / m_image.width());
}

QSize ImageTile::sizeHint() const
{
    const int width = (ResultCardView::kWidth - 2 * kBlockPadding - kGridSpacing) / 2;
    return {width, heightForWidth(width)};
}

void ImageTile::clicked()
{
    m_card.openImage(m_unit);
}

void ImageTile::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_card.dragging() == id())
        painter.setOpacity(kDraggedTileOpacity);
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(QRectF(rect()).center());
    QPainterPath clip;
    clip.addRoundedRect(target, kThumbnailRadius, kThumbnailRadius);
    painter.setClipPath(clip);
    painter.drawImage(target, m_image);
    painter.setClipping(false);
    painter.setPen(QPen(primary(*this, 0.1), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(target.adjusted(0.25, 0.25, -0.25, -0.25), kThumbnailRadius,
                            kThumbnailRadius);
}

// The rows block.

CardRows::CardRows(ResultCardView& card)
    : m_card(card)
    , m_layout(new QVBoxLayout(this))
    , m_empty(wrappingLabel(kTextSize, this))
    , m_delete(new DeleteButton(DeleteButton::Size::normal, this))
{
    m_layout->setContentsMargins(kBlockPadding - kSpeechOverhang, kBlockPadding,
                                 kBlockPadding - kSpeechOverhang, kBlockPadding);
    m_layout->setSpacing(kRowSpacing);
    m_empty->setText(L(QStringLiteral("card.empty")));
    keepRole(*m_empty, QPalette::WindowText, [&card](const QWidget&) { return secondary(card); });
    m_delete->hide();
    m_delete->onClick = [this] {
        if (m_card.hovered())
            m_card.remove(*m_card.hovered());
    };
    m_delete->onLeave = [this] {
        CardRow* hovered = m_card.hovered() ? row(*m_card.hovered()) : nullptr;
        if (hovered && !hovered->rect().contains(hovered->mapFromGlobal(QCursor::pos())))
            m_card.hoverLeft(hovered->id());
    };
    rebuild();
}

CardRow* CardRows::row(const QUuid& id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : found->second;
}

void CardRows::rebuild()
{
    const std::vector<Unit>& units = m_card.draft().units();
    // Typing changes only texts: the rows stay where they are, and the field keeps the keyboard.
    std::vector<std::pair<QUuid, bool>> layout;
    for (const Unit& unit : units)
        layout.emplace_back(unit.id, unit.image.has_value());
    if (m_built && layout == m_layoutShown) {
        refreshState();
        return;
    }
    // Where each row that stays is drawn now, to glide from there to its new place.
    std::map<QUuid, QPoint> drawnAt;
    if (m_built)
        for (const auto& [id, row] : m_rows)
            if (row->isVisible())
                drawnAt.emplace(id, row->mapTo(this, QPoint()) + glide::displacement(*row));
    m_built = true;
    m_layoutShown = std::move(layout);
    // Rows of units that are gone go; the others are only put in their new places.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (unitOf(m_card.draft(), it->first)) {
            it->second->setParent(this);
            ++it;
        } else {
            it->second->hide();
            it->second->deleteLater();
            it = m_rows.erase(it);
        }
    }
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    for (QWidget* group : m_groups)
        group->deleteLater();
    m_groups.clear();

    const auto rowFor = [this](const Unit& unit, QWidget* parent) -> CardRow* {
        CardRow* existing = row(unit.id);
        if (!existing) {
            if (unit.image)
                existing = new ImageTile(m_card, unit.id, parent);
            else if (unit.kind == ResultDraft::Kind::action)
                existing = new ActionChip(m_card, unit.id, parent);
            else
                existing = new SpeechRow(m_card, unit.id, parent);
            m_rows.emplace(unit.id, existing);
        }
        existing->setParent(parent);
        existing->refresh(unit);
        existing->show();
        return existing;
    };

    m_empty->setVisible(units.empty());
    if (units.empty())
        m_layout->addWidget(m_empty);
    for (const std::vector<Unit>& group : cardGroups(units)) {
        // Everything but speech rows sits inside the overhang that speech rows reach into.
        auto* inset = new QWidget(this);
        m_groups.push_back(inset);
        const Unit& first = group.front();
        if (first.image) {
            auto* grid = new QGridLayout(inset);
            grid->setContentsMargins(kSpeechOverhang, 0, kSpeechOverhang, 0);
            grid->setHorizontalSpacing(kGridSpacing);
            grid->setVerticalSpacing(kGridSpacing);
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 1);
            for (std::size_t i = 0; i < group.size(); ++i)
                grid->addWidget(rowFor(group[i], inset), int(i / 2), int(i % 2), Qt::AlignTop);
        } else {
            auto* line = new QHBoxLayout(inset);
            const int overhang = first.kind == ResultDraft::Kind::action ? kSpeechOverhang : 0;
            line->setContentsMargins(overhang, 0, overhang, 0);
            line->addWidget(rowFor(first, inset), first.kind == ResultDraft::Kind::speech ? 1 : 0);
            if (first.kind == ResultDraft::Kind::action)
                line->addStretch(1);
        }
        m_layout->addWidget(inset);
        inset->show();
    }
    glideToNewPlaces(drawnAt);
    refreshState();
    // A field moved to its new place takes the keyboard back.
    if (const auto editing = m_card.editing())
        if (auto* speech = dynamic_cast<SpeechRow*>(row(*editing)); speech && speech->editor())
            speech->editor()->setFocus(Qt::OtherFocusReason);
}

void CardRows::glideToNewPlaces(const std::map<QUuid, QPoint>& drawnAt)
{
    m_layout->activate();
    for (const auto& [id, at] : drawnAt)
        if (CardRow* moved = row(id))
            glide::from(*moved, at - moved->mapTo(this, QPoint()), kRowMotion,
                        QEasingCurve::InOutQuad);
}

void CardRows::refreshState()
{
    for (const auto& [id, row] : m_rows)
        if (const Unit* unit = unitOf(m_card.draft(), id))
            row->refresh(*unit);
    placeDeleteButton();
}

void CardRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDeleteButton();
}

// Speech rows and tiles share one delete button, put on the hovered row: speech rows have it 6
// beyond their top right corner, tiles 5 inside theirs.
void CardRows::placeDeleteButton()
{
    const std::optional<QUuid>& hovered = m_card.hovered();
    CardRow* target = hovered ? row(*hovered) : nullptr;
    const bool tile = dynamic_cast<ImageTile*>(target) != nullptr;
    const bool speech = dynamic_cast<SpeechRow*>(target) != nullptr && m_card.editing() != hovered;
    if (!target || (!tile && !speech)) {
        m_delete->hide();
        return;
    }
    const QRect area(target->mapTo(this, QPoint()), target->size());
    const QPoint topRight = tile ? area.topRight() + QPoint(1 - 5 - m_delete->width(), 5)
                                 : area.topRight() + QPoint(1 + 6 - m_delete->width(), -6);
    m_delete->move(topRight);
    m_delete->show();
    m_delete->raise();
}

} // namespace quillon::ui
