/*
 * Translates between the port's types and the pill controller's, and keeps two holders of the
 * result card in step: the presenter has the card itself, the controller the session it belongs
 * to. The constructor wires them both ways, so a close that begins on either side reaches the
 * other.
 */
#include "app/PillAdapter.h"

namespace quillon::app {

namespace {

using Kind = pill::PillPhase::Kind;

// The reverse of phase(): a new phase needs a case in both, or it reads as idle.
Kind kindOf(PillPhase phase)
{
    switch (phase) {
    case PillPhase::idle:
        return Kind::idle;
    case PillPhase::starting:
        return Kind::starting;
    case PillPhase::recording:
        return Kind::recording;
    case PillPhase::processing:
        return Kind::processing;
    case PillPhase::done:
        return Kind::done;
    case PillPhase::notice:
        return Kind::notice;
    }
    return Kind::idle;
}

} // namespace

PillAdapter::PillAdapter(std::shared_ptr<pill::PillController> pill,
                         std::shared_ptr<LearnerPort> learner, std::function<void()> onSetUp,
                         std::function<QRect()> pillFrame)
    : m_pill(std::move(pill))
    , m_learner(std::move(learner))
    , m_onSetUp(std::move(onSetUp))
{
    // The hooks may capture this because the presenter that holds them is owned here. The pill is
    // shared and can live longer, which is why the destructor replaces the closer set below.
    ResultCardPresenter::Hooks hooks;
    hooks.pillFrame = std::move(pillFrame);
    hooks.pillDock = [this] { return m_pill->model().dock; };
    hooks.closed = [this] { m_pill->closeResultCard(); };
    hooks.retranscribed = [this](const QString& text, const QString& folder) {
        // A new text counts only while its session's card is still the one shown: if the card has
        // moved from session A to B, a late text for A is dropped.
        if (m_pill->resultCardSession() == folder)
            showResultCard(text, folder);
    };
    hooks.learnFromEdit = [this](const QString& before, const QString& after,
                                 const QStringList& chunks) {
        // The learner is looked up at each edit, so one named after construction is used; with
        // none the edit is dropped.
        if (m_learner)
            m_learner->learnFromEdit(before, after, chunks);
    };
    m_card = std::make_unique<ResultCardPresenter>(std::move(hooks));
    m_pill->setResultCardCloser([this](Seconds learnAfter) { m_card->close(learnAfter); });
}

void PillAdapter::showResultCard(const QString& text, const QString& sessionFolder)
{
    m_card->show(text, sessionFolder);
    // A result with nothing to show opens no card, and the one before it is closed.
    if (m_card->card())
        m_pill->showResultCard(text, sessionFolder);
    else
        m_pill->closeResultCard();
}

void PillAdapter::setHint(const QString& hint)
{
    if (m_pill->model().hint == hint)
        return;
    // The field is written directly, so changed() has to be called by hand; an equal hint returns
    // above without it.
    m_pill->model().hint = hint;
    m_pill->model().changed();
}

void PillAdapter::setPhase(PillPhase phase, const QString& text)
{
    m_pill->setPhase({kindOf(phase), text});
}

PillPhase PillAdapter::phase() const
{
    switch (m_pill->model().phase.kind) {
    case Kind::idle:
        return PillPhase::idle;
    case Kind::starting:
        return PillPhase::starting;
    case Kind::recording:
        return PillPhase::recording;
    case Kind::processing:
        return PillPhase::processing;
    case Kind::done:
        return PillPhase::done;
    case Kind::notice:
        return PillPhase::notice;
    }
    return PillPhase::idle;
}

QString PillAdapter::doneText() const
{
    const pill::PillPhase& shown = m_pill->model().phase;
    // The text of another phase, such as a notice, is not given out.
    return shown.kind == Kind::done ? shown.text : QString();
}

void PillAdapter::showDone(const QString& text, double seconds)
{
    m_pill->showDone(text, seconds);
}

void PillAdapter::showNotice(PillNotice notice)
{
    pill::PillNotice shown;
    shown.text = notice.text;
    shown.tag = notice.tag;
    shown.action = notice.actionTitle.value_or(QString());
    // Missing values become empty strings, for the title and for the action's result alike.
    // Without an action, perform stays unset.
    if (notice.action)
        shown.perform = [action = notice.action] { return action().value_or(QString()); };
    shown.icon = notice.icon;
    shown.seconds = notice.lifetime;
    shown.hold = notice.holdOnHover;
    shown.ask = notice.ask;
    shown.onShow = notice.onShow;
    shown.dropOnRecording = notice.dropOnRecording;
    shown.wrap = notice.wrap;
    shown.shorterText = notice.shorterText;
    m_pill->showNotice(std::move(shown), notice.urgent);
}

void PillAdapter::closeResultCard(const QString& sessionFolder)
{
    // A close meant for an earlier session leaves a newer card open.
    if (m_pill->resultCardSession() == sessionFolder) {
        m_card->close();
        m_pill->closeResultCard();
    }
}

} // namespace quillon::app
