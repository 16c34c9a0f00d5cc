/*
 * Starts the launch work, hands finished recordings to the upload queue and clears that queue when
 * the account or the consent changes. A hand-over notes the contributor, account and terms of the
 * moment, then moves to the serial contribution queue, where termsStillHold() compares them with
 * the current ones. Changes are therefore stored first, and dropEverything() follows.
 */
#include "contribution/LifeCycle.h"

#include "contribution/AbortRecords.h"
#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/QueueDrain.h"
#include "contribution/SessionMarker.h"
#include "contribution/UploadQueue.h"
#include "platform/Paths.h"
#include "services/SessionStore.h"

namespace quillon::Contribute {

namespace {

// Empties the queue, reporting every upload that had begun, and cancels the one in progress.
void dropEverything()
{
    // Emptied before the cancel, because a drain whose upload is cancelled goes on to its next
    // entry, and isEntryValid() asks whether that one is still queued.
    updateQueue(AbortAll::yes, AbortRunning::yes, [](const QueueEntry&) { return true; });
    cancelCurrentUploadIf([](const CurrentUpload&) { return true; });
}

// Whether the terms a hand-over was made under still hold once it reaches the contribution
// queue: a switch, a withdrawal or a deletion may have come in between.
bool termsStillHold(const QString& contributor, const QString& account, const QString& terms)
{
    return accountKey() == account && consentBasis() == terms &&
           defaults().string(QString::fromLatin1(kContributorIdKey)) == contributor &&
           !allPendingDeletions().contains(contributor);
}

} // namespace

void start()
{
    removeLegacyQueue(platform::paths::applicationSupport());
    const QString root = sessionsRoot();
    pool().post([root] { removeStaleMarkers(root, kStaleMarkerSeconds); });
    spawn(pool(), runAborts());
    scheduleDrain(kLaunchDrainDelaySeconds, RunAbortsFirst::yes);
}

void enqueue(const QString& sessionFolder, WallTime at)
{
    // Asked before any return, so that the marker is dealt with even when there is no consent.
    const bool allowed = markerAllows(sessionFolder);
    const std::optional<QString> basis = consentBasis();
    if (!basis || !allowed)
        return;
    const QString contributor = contributorID();
    const QString account = accountKey();
    contributeQueue().post([sessionFolder, at, contributor, account, terms = *basis] {
        addToQueue(sessionFolder, at, contributor, account, terms,
                   [&] { return termsStillHold(contributor, account, terms); });
    });
    scheduleDrain(kDrainAfterEnqueueSeconds, RunAbortsFirst::yes);
}

void switchAccount(const std::optional<QString>& accountId)
{
    const QString next = accountId.value_or(QString());
    const std::optional<QString> previous = currentAccount();
    if (previous == next)
        return;
    defaults().setString(QString::fromLatin1(kAccountKey), next);
    // With no account recorded before, the new one is only stored. A later change also removes the
    // contributor ID and drops the queued uploads.
    if (!previous)
        return;
    defaults().remove(QString::fromLatin1(kContributorIdKey));
    dropEverything();
}

void setConsent(bool share, const std::optional<QString>& source)
{
    // Stored before the queue is emptied, so a hand-over still on its way under the old terms
    // fails termsStillHold().
    storeConsentChoice(share, source, currentClock().wallTime());
    if (!share)
        dropEverything();
}

} // namespace quillon::Contribute
