#pragma once
// What the account asks of the rest of the application: contribution, onboarding, the main
// window, the updater, the on-device model and the desktop. The application puts the real ones in
// place at launch; until those subsystems exist the stand-ins below do nothing visible.

#include "core/Task.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillon::account {

struct AccountNeighbours
{
    // Contribution: the account signed in at the first start, the account the contribution state
    // follows (none: the empty account), the backend's contribution default, and the deletion of
    // contributed recordings without the account's token.
    std::function<void(const std::optional<QString>& userId)> markExistingAccount;
    std::function<void(const std::optional<QString>& userId)> switchContributionAccount;
    std::function<void(const std::optional<QString>& serverDefault)> storeContributionDefault;
    std::function<Task<void>()> deleteContributions;

    // Onboarding: ask the user to sign in; bring its window forward when it is visible (false
    // when it is not).
    std::function<void()> promptSignIn;
    std::function<bool()> raiseOnboardingIfVisible;
    // The main window, at a page ("account") or at the page it shows.
    std::function<void(const std::optional<QString>& page)> showMainWindow;
    // The updater: check in the background when no update is known yet.
    std::function<void()> checkForUpdatesInBackground;
    // The on-device model: downloaded and complete, and make sure its download runs.
    std::function<bool()> isModelDownloaded;
    std::function<void()> ensureModelDownloaded;
    // The alert that the sign-in could not be kept in the keychain.
    std::function<void(int keychainStatus)> showKeychainAlert;
    // Opens an address in the default browser.
    std::function<void(const QUrl& address)> openURL;
};

// Stand-ins for the subsystems not built yet; each does nothing visible.
AccountNeighbours standInNeighbours();

} // namespace quillon::account
