#pragma once
// The controller's account port over the real account: the sign-in state it reads, the observers
// it starts at launch, the probes and re-checks around the talk key, and the callbacks it is
// asked to open. The main window comes up where the account sends the user; a required sign-in
// opens the onboarding at its sign-in step.

#include "app/ControllerPorts.h"

#include <QUrl>

namespace quillon::account {
class Account;
}

namespace quillon::app {

// Shows the main window, at the page named ("account") or at the page it shows (none).
using ShowMainWindow = std::function<void(const std::optional<QString>& page)>;

// Opens the address with the desktop's opener, started detached: nothing waits for it.
void openInBrowser(const QUrl& address);

// Puts the application's own subsystems behind the account's neighbours where they exist.
void installAccountNeighbours(account::Account& account, ShowMainWindow showMainWindow = {});

class AccountAdapter : public AccountPort
{
public:
    explicit AccountAdapter(ShowMainWindow showMainWindow = {})
        : m_showMainWindow(std::move(showMainWindow))
    {
    }
    bool signedIn() const override;
    bool signInServiceDown() const override;
    void startObservers(std::function<bool()> isBusy) override;
    Task<void> probeSignIn() override;
    void probeIfDue() override;
    // Refreshes the profile when its last confirmation is older than the interval.
    void checkIfStale(double seconds) override;
    void handleCallback(const QString& url) override;

private:
    ShowMainWindow m_showMainWindow;
};

} // namespace quillon::app
