/*
 * Runs a remote deletion and keeps one line of text about it. start() marks the run and spawns the
 * work on the pool; counts and the outcome are posted back to the main executor, where
 * showProgress() and finishWith() change the state and notify() tells the observer. The text is
 * stored with the account key the run began under, and pendingStatus() shows it only while that
 * account is current.
 */
#include "contribution/DeletionStatus.h"

#include "contribution/Consent.h"
#include "contribution/RemoteDeletion.h"
#include "core/Task.h"
#include "history/InsightFormatters.h"
#include "services/L.h"

namespace quillon::Contribute {

namespace {

const QString kDeleting = QStringLiteral("main.general.contributeDeleting");
const QString kDeleted = QStringLiteral("main.general.contributeDeleted");
const QString kDeletedThisMac = QStringLiteral("main.general.contributeDeletedThisMac");
const QString kDeleteLater = QStringLiteral("main.general.contributeDeleteLater");
const QString kDeleteSignIn = QStringLiteral("main.general.contributeDeleteSignIn");
const QString kDeleteFailed = QStringLiteral("main.general.contributeDeleteFailed");
const QString kDeleteError = QStringLiteral("main.general.contributeDeleteError");

QString deletingText(std::int64_t deleted)
{
    return L(kDeleting, {history::formatCount(deleted)});
}

// The run on the pool; its outcome and every progress value come back to the main executor.
Task<void> runDeletion(DeletionStatus* model)
{
    // Stays empty when the call throws, which keeps a stopped run apart from a reply that carries
    // a failure.
    std::optional<Backend::Reply<DeleteResult>> ended;
    try {
        ended = co_await deleteContributions(WithAccount::yes, [](std::int64_t deleted) {
            mainExecutor().post([deleted] { DeletionStatus::shared().showProgress(deleted); });
        });
    } catch (...) {
        // Not a request's failure (the run was stopped): the general error text.
    }
    mainExecutor().post([model, ended] {
        if (!ended || !*ended) {
            model->finishWith(ended ? DeletionStatus::textFor(ended->error()) : L(kDeleteError));
            return;
        }
        const DeleteResult& result = **ended;
        if (result.kind == DeleteResult::Kind::signedOut)
            model->finishWith(L(kDeleteSignIn));
        else if (result.kind == DeleteResult::Kind::unfinished)
            model->finishWith(L(kDeleteLater));
        else if (result.everywhere)
            model->finishWith(L(kDeleted));
        else {
            model->finishWith(L(kDeletedThisMac));
            // Comes after finishWith(), so running() is already false when the refresh is asked
            // for.
            if (model->refreshAccount)
                model->refreshAccount();
        }
    });
}

} // namespace

DeletionStatus& DeletionStatus::shared()
{
    static DeletionStatus model;
    return model;
}

std::optional<QString> DeletionStatus::pendingStatus() const
{
    if (m_status && m_statusAccount == accountKey())
        return m_status;
    // With no run's text to show, a missing account outranks a pending deletion.
    if (!hasAccount())
        return L(kDeleteSignIn);
    if (!pendingDeletions(accountKey()).isEmpty())
        return L(kDeleteLater);
    return std::nullopt;
}

void DeletionStatus::start()
{
    requireMainExecutor("DeletionStatus::start");
    if (m_running)
        return;
    // Set before the spawn, so a second start() returns even if the pool has not begun the first
    // run.
    m_running = true;
    m_statusAccount = accountKey();
    m_status = deletingText(0);
    notify();
    spawn(pool(), runDeletion(this));
}

void DeletionStatus::showProgress(std::int64_t deleted)
{
    // A count that arrives after finishWith() would otherwise replace the final text.
    if (!m_running)
        return;
    m_status = deletingText(deleted);
    notify();
}

QString DeletionStatus::textFor(const Backend::Failure& failure)
{
    return L(failure.kind() == Backend::Failure::Kind::transport ? kDeleteFailed : kDeleteError);
}

void DeletionStatus::finishWith(QString text)
{
    // Text and flag both change before notify(), so an observer that reads them sees the final
    // text and running() false together.
    m_status = std::move(text);
    m_running = false;
    notify();
}

void DeletionStatus::notify()
{
    if (changed)
        changed();
}

} // namespace quillon::Contribute
