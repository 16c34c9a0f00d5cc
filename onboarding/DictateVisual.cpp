#include "onboarding/DictateVisual.h"

#include "ui/looks/KeyTextLabel.h"

#include "onboarding/ChatPieces.h"
#include "onboarding/ListeningBars.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/PracticeField.h"
#include "services/L.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/LineLimit.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon::onboarding {

namespace {

constexpr int kInset = 12;
constexpr double kCardRadius = 14;
constexpr int kHeaderHeight = 46;
constexpr int kComposerHeight = 64;
constexpr double kComposerRadius = 12;
// While listening the composer's border is the accent at this width; it changes over 0.15 s.
constexpr double kListeningBorder = 1.5;
constexpr std::chrono::milliseconds kListeningEase{150};
constexpr int kFarEdge = 40;
constexpr int kMessagesInset = 14;
constexpr int kBubbleLines = 3;
constexpr int kBarsSpacing = 7;
// The sticker: a tilted capsule whose corner stands this far in from the composer's trailing
// edge and above its top.
constexpr double kStickerTilt = -4;
constexpr int kStickerHeight = 24;
constexpr int kStickerPadding = 10;
constexpr int kStickerInset = 10;
constexpr double kStickerCheck = 10;
constexpr double kStickerCheckSpacing = 5;
constexpr double kStickerCheckWeight = 2;
constexpr int kStickerRise = 13;
// Room left for the capsule's smoothed edge above the field's text.
constexpr int kStickerClearance = 1;
constexpr double kStickerGrowth = 0.6;
constexpr double kSentGrowth = 0.9;

constexpr double kBubbleRadius = 15;
constexpr QMargins kBubblePadding{12, 8, 12, 8};
constexpr int kHintBar = 3;

// A chat bubble: the user's own on the ink colour at the trailing edge, the other person's on
// the panel colour at the leading edge.
enum class Side { own, other };

QLabel* makeBubble(const QString& text, Side side)
{
    const bool own = side == Side::own;
    InkLabel* bubble = makeText(text, 13, QFont::Normal, own ? palette::kPaper : palette::kInk);
    // What the user sent shows as it was typed, whatever markup it holds.
    bubble->setTextFormat(Qt::PlainText);
    bubble->setFill(own ? palette::kInk : palette::kPanel, kBubbleRadius);
    bubble->setContentsMargins(kBubblePadding);
    // As tall as three lines as the label lays them out, with its padding: the font's line
    // spacing alone would cut the last line's descenders.
    bubble->setText(QStringList(kBubbleLines, QStringLiteral("M")).join(u'\n'));
    bubble->setMaximumHeight(bubble->heightForWidth(QWIDGETSIZE_MAX / 2));
    bubble->setText(text);
    return bubble;
}

// A line of the palette entry across its whole rectangle, or a capsule down its leading edge.
class Rule : public QWidget
{
public:
    enum class Covers { whole, leadingEdge };

    Rule(ui::DynamicColor colour, Covers covers)
        : m_colour(colour)
        , m_covers(covers)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_covers == Covers::whole) {
            painter.fillRect(rect(), m_colour.in(*window()));
            return;
        }
        // A capsule down the leading edge.
        const QRect bar =
            QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, kHintBar, height()));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour.in(*window()));
        painter.drawRoundedRect(QRectF(bar), kHintBar / 2.0, kHintBar / 2.0);
    }

private:
    ui::DynamicColor m_colour;
    Covers m_covers;
};

QWidget* alignedBubble(QLabel* bubble, Side side)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (side == Side::own)
        layout->addSpacing(kFarEdge);
    layout->addWidget(bubble, 1, side == Side::own ? Qt::AlignTrailing : Qt::AlignLeading);
    if (side == Side::other)
        layout->addSpacing(kFarEdge);
    return row;
}

// The composer's rounded frame: the border turns the accent, and a little wider, while listening.
class ComposerFrame : public QWidget
{
public:
    ComposerFrame()
        : m_listening(*this, kListeningEase)
    {
    }

    void setListening(bool listening) { m_listening.set(listening); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double listening = m_listening.value();
        const double width = 1 + (kListeningBorder - 1) * listening;
        const QColor border =
            ui::blend(palette::kLine.in(*this), palette::kAccent.in(*this), listening);
        ui::paintCard(*this, kComposerRadius, palette::kPaper.in(*this), border, width);
    }

private:
    ui::Fade m_listening;
};

// The practice's success sticker: a white check and text on a success-green capsule, tilted, its
// widget as large as the tilted capsule's bounds. A label, so it reads as its text.
class Sticker : public QLabel
{
public:
    Sticker(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        QFont font = ui::resized(this->font(), 12);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(tilted().boundingRect().size().toSize() + QSize(2, 2));
    }

    // The capsule where it stands upright, centred on the origin.
    QRectF capsule() const
    {
        const double width = kStickerCheck + kStickerCheckSpacing +
                             fontMetrics().horizontalAdvance(text()) + 2 * kStickerPadding;
        return {-width / 2, -kStickerHeight / 2.0, width, double(kStickerHeight)};
    }
    // The capsule tilted about its centre, centred on the origin.
    QPolygonF tilted() const { return QTransform().rotate(kStickerTilt).map(QPolygonF(capsule())); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(QRectF(rect()).center());
        painter.rotate(kStickerTilt);
        const QRectF plate = capsule();
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kGranted.in(*this));
        painter.drawRoundedRect(plate, plate.height() / 2, plate.height() / 2);
        // The check leads the text, in the reading order of the language.
        const QRectF inside = plate.adjusted(kStickerPadding, 0, -kStickerPadding, 0);
        const QRectF check = ui::visualRect(
            *this, inside, QRectF(inside.left(), -kStickerCheck / 2, kStickerCheck, kStickerCheck));
        ui::drawIcon(painter, ui::Icon::check, check, Qt::white, {.weight = kStickerCheckWeight},
                     ui::appearanceOf(*this));
        const QRectF words = ui::visualRect(
            *this, inside, inside.adjusted(kStickerCheck + kStickerCheckSpacing, 0, 0, 0));
        painter.setPen(Qt::white);
        painter.drawText(words, Qt::AlignCenter, text());
    }
};

} // namespace

DictateVisual::DictateVisual(OnboardingModel& model, std::function<QString()> talkKeyText,
                             QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_talkKeyText(std::move(talkKeyText))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildHeader());
    auto* divider = new Rule(palette::kLine, Rule::Covers::whole);
    divider->setFixedHeight(1);
    stack->addWidget(divider);

    auto* messages = new QVBoxLayout;
    messages->setContentsMargins(kMessagesInset, kMessagesInset, kMessagesInset, 8);
    messages->setSpacing(8);
    m_askBubble = makeBubble(L("onb.dict.chatAsk"), Side::other);
    messages->addWidget(alignedBubble(m_askBubble, Side::other));
    m_sentBubble = makeBubble(QString(), Side::own);
    QWidget* sentRow = alignedBubble(m_sentBubble, Side::own);
    messages->addWidget(sentRow);
    // The message grows out of its bubble's bottom trailing corner, where it was sent from.
    const Qt::Alignment trailing = isRightToLeft() ? Qt::AlignLeft : Qt::AlignRight;
    m_sentReveal = new ui::Reveal(
        *sentRow,
        {.scale = kSentGrowth,
         .anchor = Qt::AlignBottom | trailing,
         .room = ui::Reveal::HiddenRoom::freed,
         .spring = OnboardingModel::kSending},
        m_model.dictSent().isEmpty() ? ui::Reveal::State::hidden : ui::Reveal::State::shown);
    messages->addStretch();
    m_hint = new Rule(palette::kAccent, Rule::Covers::leadingEdge);
    auto* hint = new QVBoxLayout(m_hint);
    ui::setDirectedMargins(*hint, *m_hint, {.leading = 11, .top = 2, .trailing = 2, .bottom = 2});
    hint->setSpacing(3);
    hint->addWidget(
        makeText(L("onb.dict.sayLabel"), 11.5, QFont::Normal, palette::kInkMuted));
    hint->addWidget(makeText(L("onb.dict.say"), 13, QFont::Medium, palette::kInk));
    messages->addWidget(m_hint);
    m_hintReveal = new ui::Reveal(
        *m_hint, {.room = ui::Reveal::HiddenRoom::freed, .spring = OnboardingModel::kSending},
        ui::Reveal::State::shown);
    stack->addLayout(messages, 1);
    stack->addWidget(buildComposer());
    // Over the composer and the messages both: it stands partly above the composer's top.
    m_sticker = new Sticker(L("onb.dict.sticker"), this);
    m_stickerReveal = new ui::Reveal(*m_sticker,
                                     {.scale = kStickerGrowth,
                                      .spring = OnboardingModel::kPracticeLanding,
                                      .springOut = OnboardingModel::kSending},
                                     ui::Reveal::State::hidden);
    refresh();
}

QWidget* DictateVisual::buildHeader()
{
    auto* header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(9);
    const QString name = L("onb.dict.chatName");
    row->addWidget(new ChatAvatar(name, header));
    row->addWidget(makeText(name, 13, QFont::DemiBold, palette::kInk));
    row->addStretch();
    return header;
}

QWidget* DictateVisual::buildComposer()
{
    auto* holder = new QWidget;
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(kInset, 0, kInset, kInset);
    auto* composer = new ComposerFrame;
    m_composer = composer;
    composer->installEventFilter(this);
    composer->setFixedHeight(kComposerHeight);
    auto* row = new QHBoxLayout(composer);
    ui::setDirectedMargins(*row, *composer, {.leading = 12, .top = 7, .trailing = 7, .bottom = 7});
    row->setSpacing(8);
    m_field = new PracticeField;
    m_field->onEdited = [this](const QString& text) { m_model.setDictText(text); };
    m_field->onSend = [this] { m_model.sendPractice(); };
    row->addWidget(m_field, 1);
    // Over the empty field's first line: the placeholder, or, while listening, the bars and the
    // listening text; one fades into the other.
    m_overlays = new QWidget(m_field->viewport());
    m_overlays->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Key names in the placeholder are drawn as caps; the colour is the secondary ink.
    m_placeholder = new ui::KeyTextLabel(QString(), 13, QFont::Normal, palette::kInkMuted,
                                         ui::KeyTextLabel::Caps::appearance, m_overlays);
    m_listeningLine = new QWidget(m_overlays);
    m_bars = new ListeningBars(m_listeningLine);
    m_listeningText = new ui::KeyTextLabel(L("onb.dict.listening"), 13, QFont::Normal,
                                           palette::kAccent, ui::KeyTextLabel::Caps::appearance,
                                           m_listeningLine);
    m_placeholderReveal =
        new ui::Reveal(*m_placeholder, {.in = kListeningEase}, ui::Reveal::State::shown);
    m_listeningReveal =
        new ui::Reveal(*m_listeningLine, {.in = kListeningEase}, ui::Reveal::State::hidden);
    m_field->viewport()->installEventFilter(this);
    m_send = new SendButton;
    QObject::connect(m_send, &QAbstractButton::clicked, m_send, [this] { m_model.sendPractice(); });
    row->addWidget(m_send, 0, Qt::AlignBottom);
    outer->addWidget(composer);
    return holder;
}

void DictateVisual::refresh()
{
    const bool practised = m_model.holdDone() || m_model.tapDone();
    const QString& text = m_model.dictText();
    m_field->showText(text);
    const QStringList& sent = m_model.dictSent();
    const auto state = [](bool shown) {
        return shown ? ui::Reveal::State::shown : ui::Reveal::State::hidden;
    };
    m_sentReveal->set(state(!sent.isEmpty()));
    if (!sent.isEmpty()) {
        m_sentText = sent.last();
        // Read whole, however it is shortened on screen.
        m_sentBubble->setAccessibleName(m_sentText);
    }
    fitBubbles();
    m_hintReveal->set(state(!practised && sent.isEmpty()));
    static_cast<ComposerFrame*>(m_composer)->setListening(m_model.listening());
    // Typing hides the label at once; only listening fades it.
    m_overlays->setVisible(text.isEmpty());
    const bool listening = m_model.listening();
    const QString talkKey = m_talkKeyText ? m_talkKeyText() : QString();
    m_placeholder->setText(L("onb.dict.placeholder", {talkKey}));
    m_placeholderReveal->set(state(!listening));
    m_listeningReveal->set(state(listening));
    placeOverlay();
    m_send->setEnabled(!text.isEmpty());
    m_stickerReveal->set(state(practised && !text.isEmpty()));
    placeSticker();
}

void DictateVisual::placeOverlay()
{
    const QRect area(QPoint(), m_field->viewport()->size());
    m_overlays->setGeometry(area);
    m_listeningLine->setGeometry(area);
    m_placeholder->setGeometry(0, 0, area.width(), m_placeholder->heightForWidth(area.width()));
    // The bars lead the listening text, centred on its first line.
    const int lead = m_bars->width() + kBarsSpacing;
    const int width = std::max(0, area.width() - lead);
    const int height = m_listeningText->heightForWidth(width);
    m_listeningText->setGeometry(
        QStyle::visualRect(layoutDirection(), area, QRect(lead, 0, width, height)));
    const int firstLine = height / std::max(1, m_listeningText->lineCount(width));
    m_bars->setGeometry(QStyle::visualRect(
        layoutDirection(), area,
        QRect(QPoint(0, (firstLine - m_bars->height()) / 2), m_bars->size())));
}

void DictateVisual::placeSticker()
{
    if (!m_sticker)
        return; // the composer is laid out before the sticker is made
    const auto* sticker = static_cast<const Sticker*>(m_sticker);
    const QRectF capsule = sticker->capsule();
    const QPointF corner = m_composer->mapTo(this, QPoint(isRightToLeft() ? 0 : m_composer->width(), 0));
    // The upright capsule's top trailing corner stands in from the composer's and above it.
    const double trailingEdge = isRightToLeft() ? corner.x() + kStickerInset
                                                : corner.x() - kStickerInset;
    const double centreX = isRightToLeft() ? trailingEdge + capsule.width() / 2
                                           : trailingEdge - capsule.width() / 2;
    double centreY = corner.y() - kStickerRise + capsule.height() / 2;
    // Tilted, a corner dips below the upright bottom: the whole sticker stays above the text.
    const QRectF bounds = sticker->tilted().boundingRect();
    const int textTop = m_field->viewport()->mapTo(this, QPoint()).y();
    centreY = std::min(centreY, textTop - kStickerClearance - bounds.bottom());
    m_sticker->move(QPointF(centreX, centreY).toPoint() - m_sticker->rect().center());
    m_sticker->raise();
}

bool DictateVisual::eventFilter(QObject* watched, QEvent* event)
{
    // The sticker follows the composer wherever the layout puts it.
    if (watched == m_composer && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeSticker();
    if (m_overlays && watched == m_field->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        placeOverlay();
    return QWidget::eventFilter(watched, event);
}

void DictateVisual::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The field has the keyboard focus once the page shows, so a dictation lands in it.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void DictateVisual::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitBubbles();
}

void DictateVisual::fitBubbles()
{
    const int available = width() - 2 * kMessagesInset - kFarEdge;
    // A longer message ends its last line with an ellipsis.
    const QMargins sentPadding = m_sentBubble->contentsMargins();
    m_sentBubble->setText(ui::keptToLines(m_sentText, m_sentBubble->font(),
                                          available - sentPadding.left() - sentPadding.right(),
                                          kBubbleLines, QTextOption::WordWrap));
    for (QLabel* bubble : {m_askBubble, m_sentBubble}) {
        const QMargins padding = bubble->contentsMargins();
        // Measured as the label lays its text out, so that the line does not break.
        const int oneLine = bubble->fontMetrics()
                                .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                              Qt::TextWordWrap, bubble->text())
                                .width() +
                            padding.left() + padding.right();
        bubble->setMinimumWidth(std::clamp(oneLine, 0, std::max(available, 0)));
    }
}

void DictateVisual::paintEvent(QPaintEvent*)
{
    ui::paintCard(*this, kCardRadius, palette::kCard.in(*this), palette::kLine.in(*this));
}

} // namespace quillon::onboarding
