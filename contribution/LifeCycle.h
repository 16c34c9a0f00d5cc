#pragma once
// What ties the contribution to the application's events: the launch, the end of a recording,
// a change of the signed-in account and a change of the user's choice. A withdrawn yes or
// another account empties the queue and cancels the upload in progress at once.

#include "core/Clock.h"

#include <QString>

#include <optional>

namespace quillon::Contribute {

// A drain follows each hand-over once its entry is due.
inline constexpr double kDrainAfterEnqueueSeconds = 201;

// At launch, once the busy test is installed: removes the earlier version's queue, sweeps stale
// markers, sends the stored aborts and drains a minute later.
void start();
// After a recording's files are written: an eligible session joins the queue. The marker is
// gone afterwards, whatever the outcome.
void enqueue(const QString& sessionFolder, WallTime at);
// The account the contribution state follows (none: signed out).
void switchAccount(const std::optional<QString>& accountId);
// The user's explicit choice; a no empties the queue and cancels the upload.
void setConsent(bool share, const std::optional<QString>& source);

} // namespace quillon::Contribute
