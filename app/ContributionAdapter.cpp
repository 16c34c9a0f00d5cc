/*
 * Passes calls on to the Contribute functions for three users: the controller's port, the consent
 * queries and the account's hooks. The adapter and consent classes keep no state, so each answer
 * is what Contribute gives at that moment.
 */
#include "app/ContributionAdapter.h"

#include "contribution/BusyTest.h"
#include "contribution/Consent.h"
#include "contribution/LifeCycle.h"
#include "contribution/RemoteDeletion.h"
#include "contribution/SessionMarker.h"
#include "core/Clock.h"
#include "services/FeatureSwitches.h"

namespace quillon::app {

namespace {

// Part of deleting the account: what was sent under the contributor ids goes too. Its outcome
// is not the account deletion's to report.
Task<void> deleteContributionsOfTheAccount()
{
    // Checked when the hook runs, not when it is installed; with the feature off the task ends
    // without asking for a deletion.
    if (!featureContributeEnabled())
        co_return;
    (void)co_await Contribute::deleteContributions(Contribute::WithAccount::no);
}

} // namespace

void ContributionAdapter::start(std::function<bool()> isBusy)
{
    // Installed before the start, so that work begun there can already ask whether the program is
    // busy.
    Contribute::installBusyTest(std::move(isBusy));
    Contribute::start();
}

void ContributionAdapter::writeMarker(const QString& sessionFolder, bool local)
{
    Contribute::writeMarker(sessionFolder, local ? Contribute::Transcription::onDevice
                                                 : Contribute::Transcription::cloud);
}

void ContributionAdapter::enqueue(const QString& sessionFolder)
{
    Contribute::enqueue(sessionFolder, currentClock().wallTime());
}

void ContributionAdapter::removeMarker(const QString& sessionFolder)
{
    Contribute::removeMarker(sessionFolder);
}

std::optional<QString> ContributionConsent::basis() const
{
    return Contribute::consentBasis();
}

std::optional<int> ContributionConsent::version() const
{
    // Without consent details the answer is none, not a version 0.
    if (const std::optional<Contribute::ConsentDetails> details = Contribute::consentDetails())
        return details->version;
    return std::nullopt;
}

std::pair<bool, std::optional<QString>> ContributionConsent::bearerToken() const
{
    const Contribute::BearerToken token = Contribute::bearerToken();
    // The flag and the token are handed over separately and unchanged.
    return {token.ok, token.token};
}

// Overwrites these four hooks and leaves other neighbours alone.
void installContributionNeighbours(account::AccountNeighbours& neighbours)
{
    neighbours.markExistingAccount = Contribute::markExistingAccount;
    neighbours.switchContributionAccount = Contribute::switchAccount;
    neighbours.storeContributionDefault = Contribute::storeServerDefault;
    neighbours.deleteContributions = deleteContributionsOfTheAccount;
}

} // namespace quillon::app
