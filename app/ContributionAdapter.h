#pragma once
// The contribution of recordings as the application uses it: the controller's port (the launch,
// the marker at a recording's start, the hand-over at its end), the account's contribution
// neighbours, and the consent the paste-domain reports ask.

#include "account/Account.h"
#include "app/ControllerPorts.h"
#include "paste/PasteDomains.h"

namespace quillon::app {

class ContributionAdapter : public ContributionPort
{
public:
    void start(std::function<bool()> isBusy) override;
    void writeMarker(const QString& sessionFolder, bool local) override;
    void enqueue(const QString& sessionFolder) override;
    void removeMarker(const QString& sessionFolder) override;
};

// The user's contribution consent for the paste-domain reports.
class ContributionConsent : public PasteDomains::Consent
{
public:
    std::optional<QString> basis() const override;
    std::optional<int> version() const override;
    std::pair<bool, std::optional<QString>> bearerToken() const override;
};

// The consent in place for the life of the application.
class ContributionConsentInPlace
{
public:
    ContributionConsentInPlace() = default;
    ContributionConsentInPlace(const ContributionConsentInPlace&) = delete;
    ContributionConsentInPlace& operator=(const ContributionConsentInPlace&) = delete;

private:
    ContributionConsent m_consent;
    ScopedOverride<PasteDomains::Consent> m_inPlace{m_consent};
};

// The account's contribution neighbours: the existing-account check, the account switch, the
// server default and the deletion made when the account is deleted.
void installContributionNeighbours(account::AccountNeighbours& neighbours);

} // namespace quillon::app
