/*
 * Keeps the form's texts and the send phase, and emits changed() from each setter so that a
 * listener can read the state again. A send sets the phase to sending, then a coroutine on the
 * main executor awaits the reply and lands on sent or failed. Copying the diagnostics runs beside
 * this and changes the copied flag alone.
 */
#include "ui/feedback/FeedbackModel.h"

#include "core/Executor.h"
#include "core/Task.h"
#include "ui/components/PlainCopy.h"

namespace quillon::ui {

namespace {

// The texts come by value because a coroutine keeps such parameters in its own frame; references
// could dangle once send() has returned.
Task<void> sendAndLand(QString message, std::optional<QString> contact,
                       std::optional<QString> session, std::function<void(bool sent)> land)
{
    const Backend::Reply<JsonObject> sent = co_await support::submitFeedback(
        std::move(message), std::move(contact), std::move(session));
    // The form shows no error text: any failure offers the retry and the report.
    land(sent.ok());
}

} // namespace

std::shared_ptr<FeedbackModel> FeedbackModel::make()
{
    std::shared_ptr<FeedbackModel> model(new FeedbackModel);
    model->m_latest = support::newestSession();
    return model;
}

void FeedbackModel::setMessage(const QString& text)
{
    message = text;
    emit changed();
}

void FeedbackModel::setContact(const QString& text)
{
    contact = text;
    emit changed();
}

void FeedbackModel::setAttach(bool on)
{
    attach = on && m_latest.has_value();
    emit changed();
}

bool FeedbackModel::canSend() const
{
    return !message.trimmed().isEmpty() && m_phase != Phase::sending;
}

void FeedbackModel::setPhase(Phase phase)
{
    m_phase = phase;
    emit changed();
}

void FeedbackModel::setCopied(bool copied)
{
    m_copied = copied;
    emit changed();
}

void FeedbackModel::send()
{
    // Ctrl+Return gets here without the button, so the check is repeated. Setting the phase before
    // spawning makes a second call return here.
    if (!canSend())
        return;
    setPhase(Phase::sending);
    const QString trimmedContact = contact.trimmed();
    std::optional<QString> session;
    if (attach && m_latest)
        session = m_latest->dir;
    auto self = shared_from_this();
    spawn(mainExecutor(),
          sendAndLand(message.trimmed(),
                      trimmedContact.isEmpty() ? std::nullopt : std::optional(trimmedContact),
                      std::move(session),
                      [self](bool sent) { self->setPhase(sent ? Phase::sent : Phase::failed); }));
}

void FeedbackModel::copyDiagnostics()
{
    copyPlainText(support::diagnosticsReport(
        message, contact, m_latest ? std::optional(m_latest->dir) : std::nullopt));
    setCopied(true);
    // Each copy ends its own "copied": an earlier reset is left to run.
    mainExecutor().postAfter(Seconds(kCopiedSeconds),
                             [weak = std::weak_ptr<FeedbackModel>(shared_from_this())] {
                                 // The weak pointer lets a closed form's model go before the timer
                                 // ends.
                                 if (auto model = weak.lock())
                                     model->setCopied(false);
                             });
}

} // namespace quillon::ui
