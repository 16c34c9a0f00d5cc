/*
 * Gives the account a full table of neighbours that do nothing or answer false, so it can call
 * each entry without testing for an empty function.
 */
#include "account/AccountNeighbours.h"

namespace quillon::account {

namespace {

Task<void> standInDeleteContributions()
{
    // The co_return makes this a coroutine, so callers can co_await it like a real deletion.
    co_return;
}

} // namespace

AccountNeighbours standInNeighbours()
{
    // Designated initializers must keep the order in which the struct declares its fields.
    return {
        .markExistingAccount = [](const std::optional<QString>&) {},
        .switchContributionAccount = [](const std::optional<QString>&) {},
        .storeContributionDefault = [](const std::optional<QString>&) {},
        .deleteContributions = standInDeleteContributions,
        .promptSignIn = [] {},
        .raiseOnboardingIfVisible = [] { return false; },
        .showMainWindow = [](const std::optional<QString>&) {},
        .checkForUpdatesInBackground = [] {},
        .isModelDownloaded = [] { return false; },
        .ensureModelDownloaded = [] {},
        .showKeychainAlert = [](int) {},
        .openURL = [](const QUrl&) {},
    };
}

} // namespace quillon::account
