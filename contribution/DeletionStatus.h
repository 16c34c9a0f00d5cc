#pragma once
// The model behind the privacy page's "delete my contributions" action: it starts a remote
// deletion with the account, shows its progress as a count, turns its outcome into one status
// text, and, while no run of this process speaks for the current account, says whether a
// deletion is still pending or signing in comes first. Main executor only.

#include "services/Backend.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quillon::Contribute {

class DeletionStatus
{
public:
    static DeletionStatus& shared();

    bool running() const { return m_running; }
    const std::optional<QString>& status() const { return m_status; }
    // The line under the delete row.
    std::optional<QString> pendingStatus() const;

    // Starts a run unless one is under way; returns at once.
    void start();
    // A running total from the deletion; dropped once the run has ended.
    void showProgress(std::int64_t deleted);

    // Told after every change of running() or status().
    std::function<void()> changed;
    // Asked to refresh the account's profile after a run that could not reach the account.
    std::function<void()> refreshAccount;

    // The text of a run that a request's failure ended: the network's, or any other.
    static QString textFor(const Backend::Failure& failure);
    // Ends the run with its final text.
    void finishWith(QString text);

private:
    void notify();

    bool m_running = false;
    std::optional<QString> m_status;
    QString m_statusAccount;
};

} // namespace quillon::Contribute
