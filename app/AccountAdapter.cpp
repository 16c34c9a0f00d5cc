/*
 * Joins the controller's account port to the shared Account and gives that account the rest of the
 * application as callbacks. The state queries and probes pass straight through. startObservers has
 * to come early, since it is what installs the busy test and the neighbours that the account calls
 * for windows, the browser, alerts, updates and the local model. Entry points that could start
 * account work, checkIfStale and handleCallback, first look at the account feature switch.
 */
#include "app/AccountAdapter.h"

#include "account/Account.h"
#include "account/AccountSettings.h"
#include "app/ContributionAdapter.h"
#include "onboarding/Onboarding.h"
#include "platform/Defaults.h"
#include "platform/Process.h"
#include "platform/SchemeHandler.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "speech/LocalModel.h"
#include "support/Updater.h"

#include <QMessageBox>
#include <QUrl>

namespace quillon::app {

void openInBrowser(const QUrl& address)
{
    // Detached: xdg-open may wait for the browser it starts to end.
    platform::process::startDetached(QStringLiteral("xdg-open"), {address.toString()});
}

namespace {

// Application-modal but shown without a nested loop: the main thread goes on serving while the
// user reads that the sign-in will not outlive this run.
void showKeychainAlert(int keychainStatus)
{
    // Has no parent and no owner here: WA_DeleteOnClose below frees it, and without that each
    // alert would stay in memory after closing.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillon"),
                                L("account.keychainTitle"), QMessageBox::Ok);
    box->setInformativeText(L("account.keychainBody", {keychainStatus}));
    box->setDefaultButton(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

} // namespace

void installAccountNeighbours(account::Account& account, ShowMainWindow showMainWindow)
{
    // An empty callback leaves the account's present showMainWindow as it is instead of
    // overwriting it.
    if (showMainWindow)
        account.neighbours.showMainWindow = std::move(showMainWindow);
    account.neighbours.promptSignIn = [] { onboarding::Onboarding::shared().promptSignIn(); };
    account.neighbours.raiseOnboardingIfVisible = [] {
        // May be null when there is no onboarding yet; the answer is then false, meaning nothing
        // was raised.
        onboarding::Onboarding* onboarding = onboarding::Onboarding::existing();
        return onboarding && onboarding->raiseIfVisible();
    };
    account.neighbours.openURL = openInBrowser;
    account.neighbours.showKeychainAlert = showKeychainAlert;
    account.neighbours.checkForUpdatesInBackground = [] {
        support::Updater::shared().checkInBackground();
    };
    // With the sign-in service away the user can still dictate on the device.
    account.neighbours.isModelDownloaded = [] { return LocalModel::isReady(); };
    account.neighbours.ensureModelDownloaded = [] { LocalModel::shared().ensureDownloaded(); };
    installContributionNeighbours(account.neighbours);
}

bool AccountAdapter::signedIn() const
{
    return account::Account::shared().signedIn();
}

bool AccountAdapter::signInServiceDown() const
{
    return account::Account::shared().signInServiceDown();
}

void AccountAdapter::startObservers(std::function<bool()> isBusy)
{
    auto& account = account::Account::shared();
    // The busy test and the neighbours are set before the observers start, so that an observer
    // firing at once finds them in place.
    account.isBusy = std::move(isBusy);
    installAccountNeighbours(account, m_showMainWindow);
    account.startObservers();
    // The browser's sign-in callback comes back through the desktop's handler of our scheme.
    pool().post([] {
        platform::registerSchemeHandler(QStringLiteral("quillon"), QStringLiteral("quillon.desktop"),
                                        platform::process::ownExecutablePath());
    });
}

Task<void> AccountAdapter::probeSignIn()
{
    return account::Account::shared().probeSignIn();
}

void AccountAdapter::probeIfDue()
{
    account::Account::shared().probeIfDue();
}

void AccountAdapter::checkIfStale(double seconds)
{
    auto& account = account::Account::shared();
    // Without a signed-in user or a readable token there is no profile to confirm.
    if (!featureAccountEnabled() || !account.signedIn() || account.tokenReadFailed())
        return;
    const double checkedAt = platform::settings()->doubleValue(account::kAccountCheckedAtKey);
    // Strictly older: with an interval of 600 and a check at 1000, a call at 1600 does nothing and
    // one at 1601 refreshes. The refresh runs on the main executor and its result is ignored here.
    if (account::secondsSince1970() - checkedAt > seconds)
        spawn(mainExecutor(), account.refresh(), [](bool) {});
}

void AccountAdapter::handleCallback(const QString& url)
{
    if (featureAccountEnabled())
        account::Account::shared().handleCallback(QUrl(url));
}

} // namespace quillon::app
