#include "onboarding/DictateVisual.h"

#include "onboarding/ListeningBars.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/PracticeField.h"
#include "services/L.h"
#include "ui/CardShape.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

constexpr int kInset = 12;
constexpr double kCardRadius = 14;
constexpr int kHeaderHeight = 46;
constexpr int kComposerHeight = 64;
constexpr double kComposerRadius = 12;
constexpr int kAvatarSize = 26;
constexpr int kFarEdge = 40;
constexpr int kBubbleLines = 3;
constexpr int kOverlayTop = 4; // the field's text inset
constexpr int kBarsSpacing = 7;

QString rgb(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

// A chat bubble: the user's own on the ink colour at the trailing edge, the other person's on
// the panel colour at the leading edge.
enum class Side { own, other };

QLabel* makeBubble(const QString& text, Side side, const QWidget& host)
{
    const bool own = side == Side::own;
    QLabel* bubble =
        makeText(text, 13, QFont::Normal, (own ? palette::kPaper : palette::kInk).in(host));
    bubble->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 15px; "
                                         "padding: 8px 12px; }")
                              .arg(rgb((own ? palette::kInk : palette::kPanel).in(host))));
    bubble->setMaximumHeight(bubble->fontMetrics().lineSpacing() * kBubbleLines + 16);
    return bubble;
}

QWidget* alignedBubble(QLabel* bubble, Side side)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (side == Side::own)
        layout->addSpacing(kFarEdge);
    layout->addWidget(bubble, 1, side == Side::own ? Qt::AlignRight : Qt::AlignLeft);
    if (side == Side::other)
        layout->addSpacing(kFarEdge);
    return row;
}

// The composer's rounded frame: the accent border while listening.
class ComposerFrame : public QWidget
{
public:
    void setListening(bool listening)
    {
        if (listening == m_listening)
            return;
        m_listening = listening;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = m_listening ? 1.5 : 1;
        const QRectF frame = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen((m_listening ? palette::kAccent : palette::kLine).in(*this), width));
        painter.setBrush(palette::kPaper.in(*this));
        painter.drawRoundedRect(frame, kComposerRadius, kComposerRadius);
    }

private:
    bool m_listening = false;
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
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(rgb(palette::kLine.in(*this))));
    stack->addWidget(divider);

    auto* messages = new QVBoxLayout;
    messages->setContentsMargins(14, 14, 14, 8);
    messages->setSpacing(8);
    messages->addWidget(
        alignedBubble(makeBubble(L("onb.dict.chatAsk"), Side::other, *this), Side::other));
    m_sentBubble = makeBubble(QString(), Side::own, *this);
    messages->addWidget(alignedBubble(m_sentBubble, Side::own));
    messages->addStretch();
    m_hint = new QWidget;
    auto* hint = new QVBoxLayout(m_hint);
    hint->setContentsMargins(11, 2, 2, 2);
    hint->setSpacing(3);
    hint->addWidget(
        makeText(L("onb.dict.sayLabel"), 11.5, QFont::Normal, palette::kInkMuted.in(*this)));
    hint->addWidget(makeText(L("onb.dict.say"), 13, QFont::Medium, palette::kInk.in(*this)));
    m_hint->setStyleSheet(QStringLiteral("QWidget#hint { border-left: 3px solid %1; }")
                              .arg(rgb(palette::kAccent.in(*this))));
    m_hint->setObjectName(QStringLiteral("hint"));
    messages->addWidget(m_hint);
    stack->addLayout(messages, 1);
    stack->addWidget(buildComposer());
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
    auto* avatar = makeText(name.left(1), 11.5, QFont::DemiBold, Qt::white);
    avatar->setFixedSize(kAvatarSize, kAvatarSize);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral(
        "QLabel { border-radius: 13px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #6B9EFA, stop:1 #5278E6); }"));
    row->addWidget(avatar);
    row->addWidget(makeText(name, 13, QFont::DemiBold, palette::kInk.in(*this)));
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
    composer->setFixedHeight(kComposerHeight);
    auto* row = new QHBoxLayout(composer);
    row->setContentsMargins(12, 7, 7, 7);
    row->setSpacing(8);
    m_field = new PracticeField;
    m_field->onEdited = [this](const QString& text) { m_model.setDictText(text); };
    m_field->onSend = [this] { m_model.sendPractice(); };
    row->addWidget(m_field, 1);
    m_overlay = makeText(QString(), 13, QFont::Normal, palette::kInkMuted.in(*this));
    m_overlay->setParent(m_field->viewport());
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->move(0, kOverlayTop);
    m_bars = new ListeningBars(m_field->viewport());
    m_send = new QPushButton(QStringLiteral("↑"));
    m_send->setAccessibleName(L("onb.dict.send"));
    m_send->setFixedSize(kAvatarSize, kAvatarSize);
    QObject::connect(m_send, &QAbstractButton::clicked, m_send, [this] { m_model.sendPractice(); });
    row->addWidget(m_send, 0, Qt::AlignBottom);
    m_sticker = makeText(QStringLiteral("✓ ") + L("onb.dict.sticker"), 12, QFont::DemiBold,
                         Qt::white, composer); // over the composer's top trailing corner
    m_sticker->setWordWrap(false);
    m_sticker->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; "
                                            "padding: 0 10px; }")
                                 .arg(rgb(palette::kGranted.in(*this))));
    m_sticker->setFixedHeight(24);
    outer->addWidget(composer);
    return holder;
}

void DictateVisual::refresh()
{
    const bool practised = m_model.holdDone() || m_model.tapDone();
    const QString& text = m_model.dictText();
    m_field->showText(text);
    const QStringList& sent = m_model.dictSent();
    m_sentBubble->parentWidget()->setVisible(!sent.isEmpty());
    if (!sent.isEmpty())
        m_sentBubble->setText(sent.last());
    m_hint->setVisible(!practised && sent.isEmpty());
    static_cast<ComposerFrame*>(m_composer)->setListening(m_model.listening());
    m_overlay->setVisible(text.isEmpty());
    const bool listening = m_model.listening();
    const QString talkKey = m_talkKeyText ? m_talkKeyText() : QString();
    m_overlay->setText(listening ? L("onb.dict.listening") : L("onb.dict.placeholder", {talkKey}));
    m_overlay->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(rgb((listening ? palette::kAccent : palette::kInkMuted).in(*this))));
    m_overlay->adjustSize();
    // While listening the bars lead the text, centred on its line.
    m_bars->setVisible(listening && text.isEmpty());
    m_bars->move(0, kOverlayTop + (m_overlay->height() - m_bars->height()) / 2);
    m_overlay->move(listening ? m_bars->width() + kBarsSpacing : 0, kOverlayTop);
    m_send->setEnabled(!text.isEmpty());
    m_sticker->setVisible(practised && !text.isEmpty());
    m_sticker->adjustSize();
    m_sticker->move(m_composer->width() - m_sticker->width() - 10, 4);
    m_sticker->raise();
}

void DictateVisual::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The field has the keyboard focus once the page shows, so a dictation lands in it.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void DictateVisual::paintEvent(QPaintEvent*)
{
    ui::paintCard(*this, kCardRadius, palette::kCard.in(*this), palette::kLine.in(*this));
}

} // namespace quillon::onboarding
