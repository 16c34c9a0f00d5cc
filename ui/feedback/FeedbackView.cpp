/*
 * Shows the form and the sent view as two pages of one stacked layout and draws both from the
 * model. Edits and clicks go to the model, its changed() signal comes back, and refresh() sets the
 * page, texts and enabled states anew from what the model holds. A language change replaces both
 * pages, so the widget pointers belong to the newest build and must be set by makeForm() and
 * makeSentView() before refresh() uses them.
 */
#include "ui/feedback/FeedbackView.h"

#include "core/Text.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "ui/components/Buttons.h"
#include "ui/components/TextFields.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/HomeFormat.h"
#include "ui/settings/Prefs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr int kSideInset = 36;
constexpr int kTopInset = 48;
constexpr int kBottomInset = 28;
constexpr int kSentInset = 40;
constexpr double kMessageHeight = 170;
constexpr double kContactHeight = 38;
constexpr double kFailureFillOpacity = 0.07;
constexpr double kSendUnavailableOpacity = 0.4;
// The small ring before "sending", in the button's canvas-coloured text.
constexpr LabelIcon kSendingMark{.icon = Icon::check,
                                 .size = 13,
                                 .weight = 1.6,
                                 .spacing = 7,
                                 .mark = LabelIcon::Mark::spinner};
constexpr int kFailureInset = 12;
constexpr int kFailureDot = 7;
constexpr int kFailureDotDrop = 5;
constexpr int kFailureGap = 10;
const QChar kMiddleDot(0x00B7);

PaletteText* label(const QString& key, QWidget* parent)
{
    return new PaletteText(
        L(key), {.size = 13, .weight = QFont::DemiBold, .colour = palette::kInkSecondary}, parent);
}

// The failure row: a brand dot and the text on a faint brand fill.
class FailureRow : public QWidget
{
public:
    explicit FailureRow(QWidget* parent)
        : QWidget(parent)
    {
        setAccessibleName(L(QStringLiteral("fb.failed")));
        auto* row = new QHBoxLayout(this);
        // The leading margin leaves room for the dot that paintEvent() draws: 12 before it, 7 for
        // the dot and 10 after it put the text at 29.
        setDirectedMargins(*row, *this,
                           {.leading = kFailureInset + kFailureDot + kFailureGap,
                            .top = kFailureInset,
                            .trailing = kFailureInset,
                            .bottom = kFailureInset});
        row->addWidget(new PaletteText(L(QStringLiteral("fb.failed")),
                                       {.size = 12.5, .lines = TextStyle::Lines::wrapped}, this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette::brand();
        fill.setAlphaF(kFailureFillOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setBrush(palette::brand());
        // The drop lowers the dot from the text's top edge at 12 to 17, beside the first line. The
        // rectangle is given for left-to-right reading; visualRect() mirrors it as the margins
        // are, so the dot stays on the text's leading side.
        painter.drawEllipse(visualRect(*this, QRectF(rect()),
                                       QRectF(kFailureInset, kFailureInset + kFailureDotDrop,
                                              kFailureDot, kFailureDot)));
    }
};

// The text beside a check box: a click on it flips the box, as a click on the box's own text
// would.
class SwitchLabel : public QWidget
{
public:
    SwitchLabel(QCheckBox& box, QWidget* parent)
        : QWidget(parent)
        , m_box(box)
    {
    }

protected:
    // The flip waits for the release and needs it inside the label, so a press can be called off
    // by dragging away. toggle() would work on a disabled box too, hence the check for one without
    // a session to attach.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_box.isEnabled())
            m_box.toggle();
    }
    // Accepting the press makes this widget the one that gets the release; QWidget would ignore it
    // and Qt would pass the press on to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    // Not owned. The box must live as long as this label; both sit in the same row and go with it.
    QCheckBox& m_box;
};

// The sent view's check on its faint accent circle.
class CheckDisc : public QWidget
{
public:
    static constexpr int kSide = 58;
    static constexpr double kFillOpacity = 0.12;

    explicit CheckDisc(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kSide, kSide);
        auto* centred = new QHBoxLayout(this);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(new IconView(Icon::check, 26, palette::kAccent, {.weight = 2.4}, this),
                           0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette::kAccent.in(*this);
        fill.setAlphaF(float(kFillOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

QString FeedbackView::attachDetail(const std::optional<support::NewestSession>& latest)
{
    if (!latest)
        return L(QStringLiteral("fb.noRecording"));
    QString when = dayTitle(latest->date) + QLatin1Char(' ') + formatTimeOfDay(latest->date);
    if (latest->preview)
        when += QStringLiteral(" ") + kMiddleDot + QStringLiteral(" ") +
                text::isolated(*latest->preview);
    return L(QStringLiteral("fb.attachWhich"), {when});
}

// Needs a model that is not null and a close callback that can be called, since neither is
// checked. The pages are built before refresh() and the focus call, which both use their widgets.
FeedbackView::FeedbackView(std::shared_ptr<FeedbackModel> model, std::function<void()> close,
                           QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_close(std::move(close))
{
    setFixedSize(kWidth, kHeight);
    m_pages = new QStackedLayout(this);
    buildPages();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { m_close(); });
    // Qt has separate key codes for the main Return and the keypad's Enter, so each gets its own
    // shortcut.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* send = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        // Only the form sends: the sent view offers closing alone.
        connect(send, &QShortcut::activated, this, [this] {
            if (m_model->phase() != FeedbackModel::Phase::sent)
                m_model->send();
        });
    }
    // With the view as context, Qt drops the connection when the view dies; a send still running
    // may keep the model alive and emit changed() after that.
    connect(m_model.get(), &FeedbackModel::changed, this, [this] { refresh(); });
    // Queued: the language changes inside the chooser's own signal.
    connect(&Prefs::shared(), &Prefs::changed, this, &FeedbackView::followLanguage,
            Qt::QueuedConnection);
    refresh();
    m_message->editor()->setFocus();
}

void FeedbackView::buildPages()
{
    m_language = currentUILanguage();
    // Unsetting, rather than forcing left-to-right, lets the view inherit its direction again
    // after a right-to-left language.
    if (layoutDirectionOf(m_language) == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    else
        unsetLayoutDirection();
    // refresh() relies on this order: the form is page 0, the sent view page 1.
    m_pages->addWidget(makeForm());
    m_pages->addWidget(makeSentView());
}

void FeedbackView::followLanguage()
{
    if (m_language == currentUILanguage())
        return;
    // Read first: the old editor is taken out of the layout below, and m_message then points to
    // the new one.
    const bool focused = m_message->editor()->hasFocus();
    // takeAt() hands over the layout item alone, so item and page are freed separately.
    // deleteLater() keeps the page until control is back in the event loop, so its widgets outlast
    // the calls now running.
    while (QLayoutItem* item = m_pages->takeAt(0)) {
        item->widget()->deleteLater();
        delete item;
    }
    // The new form shows what the old one held: the model keeps the user's texts.
    const QString message = m_model->message;
    // Both texts are copied before a field is filled, because a field's textChanged writes back
    // into the model.
    const QString contact = m_model->contact;
    buildPages();
    m_message->setText(message);
    m_contact->setText(contact);
    // The attach switch comes back here from the model, and a form already sent goes from the new
    // page 0 to page 1.
    refresh();
    if (focused)
        m_message->editor()->setFocus();
}

// Builds the form without the model's texts: the fields start empty, as in a new model, and
// followLanguage() fills them after a rebuild. The parts that depend on the phase wait for
// refresh().
QWidget* FeedbackView::makeForm()
{
    auto* form = new QWidget(this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(kSideInset, kTopInset, kSideInset, kBottomInset);
    column->setSpacing(0);
    column->addWidget(
        new PaletteText(L(QStringLiteral("fb.title")),
                        {.size = 26, .weight = QFont::DemiBold, .letterSpacing = -0.5}, form));
    column->addSpacing(8);
    column->addWidget(new PaletteText(
        L(QStringLiteral("fb.sub")),
        {.size = 13.5, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped},
        form));
    column->addSpacing(22);
    column->addWidget(label(QStringLiteral("fb.message"), form));
    column->addSpacing(8);
    m_message = new InkTextEditor(L(QStringLiteral("fb.messagePlaceholder")), 14, 12, form);
    m_message->setFixedHeight(int(kMessageHeight));
    connect(m_message, &InkTextEditor::textChanged, this,
            [this](const QString& text) { m_model->setMessage(text); });
    column->addWidget(m_message);
    column->addSpacing(18);
    column->addWidget(label(QStringLiteral("fb.contact"), form));
    column->addSpacing(8);
    m_contact = new InkTextField({.placeholder = L(QStringLiteral("fb.contactPlaceholder")),
                                  .size = 14,
                                  .height = kContactHeight,
                                  .radius = 10},
                                 form);
    connect(m_contact, &InkTextField::textChanged, this,
            [this](const QString& text) { m_model->setContact(text); });
    column->addWidget(m_contact);
    column->addSpacing(18);
    m_attach = new QCheckBox(form);
    m_attach->setAccessibleName(L(QStringLiteral("fb.attach")));
    m_attach->setEnabled(m_model->latest().has_value());
    connect(m_attach, &QCheckBox::toggled, this, [this](bool on) { m_model->setAttach(on); });
    column->addWidget(attachRow(form));
    column->addSpacing(14);
    column->addWidget(new PaletteText(
        L(QStringLiteral("fb.diagNote")),
        {.size = 12, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped}, form));
    column->addStretch(1);
    m_failure = new FailureRow(form);
    column->addWidget(m_failure);
    column->addSpacing(14);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    m_copy = new SoftButton(L(QStringLiteral("fb.copyDiag")), SoftButton::Role::normal, form);
    connect(m_copy, &QAbstractButton::clicked, this, [this] { m_model->copyDiagnostics(); });
    footer->addWidget(m_copy);
    footer->addStretch(1);
    m_cancel = new SoftButton(L(QStringLiteral("main.cancel")), SoftButton::Role::normal, form);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_close(); });
    footer->addWidget(m_cancel);
    m_send = new InkButton(L(QStringLiteral("fb.send")), InkButton::Size::regular, form);
    connect(m_send, &QAbstractButton::clicked, this, [this] { m_model->send(); });
    footer->addWidget(m_send);
    column->addLayout(footer);
    return form;
}

// Reads m_attach, so makeForm() must have made the box first. Adding it to this layout moves it
// from the form into the row.
QWidget* FeedbackView::attachRow(QWidget* form)
{
    auto* row = new QWidget(form);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_attach, 0, Qt::AlignTop);
    auto* label = new SwitchLabel(*m_attach, row);
    auto* lines = new QVBoxLayout(label);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    lines->addWidget(new PaletteText(
        L(QStringLiteral("fb.attach")),
        {.size = 13.5, .weight = QFont::Medium, .lines = TextStyle::Lines::wrapped}, label));
    // Set once per build: the model finds its session in make() and does not look again.
    lines->addWidget(new PaletteText(attachDetail(m_model->latest()),
                                     {.size = 12,
                                      .colour = palette::kInkSecondary,
                                      .lines = TextStyle::Lines::shrinking},
                                     label));
    layout->addWidget(label, 1);
    return row;
}

// The detail line starts empty and gets its wording from refresh(), since it depends on the
// contact at that time. m_done is kept for the focus it receives when the page appears.
QWidget* FeedbackView::makeSentView()
{
    auto* sent = new QWidget(this);
    auto* column = new QVBoxLayout(sent);
    column->setContentsMargins(kSentInset, kSentInset, kSentInset, kSentInset);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(new CheckDisc(sent), 0, Qt::AlignHCenter);
    auto* title = new PaletteText(L(QStringLiteral("fb.sent")),
                                  {.size = 22, .weight = QFont::DemiBold}, sent);
    // Assistive technology reads the outcome of the send.
    title->setAccessibleName(title->text());
    column->addWidget(title, 0, Qt::AlignHCenter);
    m_sentDetail = new PaletteText(QString(),
                                   {.size = 13.5,
                                    .colour = palette::kInkSecondary,
                                    .lines = TextStyle::Lines::wrapped,
                                    .align = TextStyle::Align::centre},
                                   sent);
    column->addWidget(m_sentDetail, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* done = new InkButton(L(QStringLiteral("fb.close")), InkButton::Size::regular, sent);
    // The default button: Return closes.
    done->setClickKeys(PaintedButton::ClickKeys::spaceAndReturn);
    connect(done, &QAbstractButton::clicked, this, [this] { m_close(); });
    m_done = done;
    column->addWidget(done, 0, Qt::AlignHCenter);
    return sent;
}

// Runs on each changed(), so on each keystroke too, and can be repeated freely: what it sets is
// derived from the model, not from an earlier run.
void FeedbackView::refresh()
{
    const FeedbackModel::Phase phase = m_model->phase();
    const int page = phase == FeedbackModel::Phase::sent ? 1 : 0;
    // The focus moves only on the switch to the sent view, so later changes, such as the end of
    // the copied notice, do not take it again.
    if (page != m_pages->currentIndex()) {
        m_pages->setCurrentIndex(page);
        if (page == 1)
            m_done->setFocus();
    }
    // Typing does not leave the failed phase, so the row, the copy button and the retry wording
    // stay until the next send.
    const bool failed = phase == FeedbackModel::Phase::failed;
    m_failure->setVisible(failed);
    m_copy->setVisible(failed);
    m_copy->setText(
        L(m_model->copied() ? QStringLiteral("fb.copied") : QStringLiteral("fb.copyDiag")));
    // Stops the button alone during a send; Escape still closes, and the send goes on with the
    // model it holds.
    m_cancel->setEnabled(phase != FeedbackModel::Phase::sending);
    m_send->setText(L(phase == FeedbackModel::Phase::sending ? QStringLiteral("fb.sending")
                      : failed                               ? QStringLiteral("fb.retry")
                                                             : QStringLiteral("fb.send")));
    m_send->setLabelIcon(phase == FeedbackModel::Phase::sending ? std::optional(kSendingMark)
                                                                : std::nullopt);
    m_send->setEnabled(m_model->canSend());
    // A running send keeps the button whole: it is busy, not unavailable.
    m_send->setDisabledOpacity(phase == FeedbackModel::Phase::sending ? 1.0
                                                                      : kSendUnavailableOpacity);
    // A contact of white space alone counts as none, as it does in send().
    m_sentDetail->setText(L(m_model->contact.trimmed().isEmpty()
                                ? QStringLiteral("fb.sentDetail")
                                : QStringLiteral("fb.sentDetailContact")));
    // setChecked() with the value already shown emits no toggled, which ends the round from the
    // box through setAttach() and back to here.
    m_attach->setChecked(m_model->attach);
}

void FeedbackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kCanvas.in(*this));
}

} // namespace quillon::ui
