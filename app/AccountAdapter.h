#pragma once
// The controller's account port over the real account: the sign-in state it reads, the observers
// it starts at launch, the probes and re-checks around the talk key, and the callbacks it is
// asked to open. The account's own windows and prompts stay with their stand-ins until the main
// window and onboarding exist.

#include "app/ControllerPorts.h"

namespace quillon::account {
class Account;
}

namespace quillon::app {

// Puts the application's own subsystems behind the account's neighbours where they exist.
void installAccountNeighbours(account::Account& account);

class AccountAdapter : public AccountPort
{
public:
    bool signedIn() const override;
    bool signInServiceDown() const override;
    void startObservers(std::function<bool()> isBusy,
                        std::function<void(const QString&)> showNote) override;
    Task<void> probeSignIn() override;
    void probeIfDue() override;
    // Refreshes the profile when its last confirmation is older than the interval.
    void checkIfStale(double seconds) override;
    void handleCallback(const QString& url) override;
};

} // namespace quillon::app
