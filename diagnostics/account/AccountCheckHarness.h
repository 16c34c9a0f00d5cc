#pragma once
// What the account checks share: a bounded wait for the account's state, the mock backend's
// control paths, and loading a sign-in page without following its redirect back to us.

#include "core/Json.h"
#include "core/Task.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillon::diagnostics {

// Polls the condition up to `polls` times with 0.1 s of sleep between polls, stopping as soon as
// it holds; so at most about 6 s. The caller judges the state itself afterwards.
Task<void> waitUntil(std::function<bool()> condition, int polls = 60);
// POST "test/set" with the object; the answer and any failure are dropped.
Task<void> mockSet(JsonObject body);
// The mock backend's record of the last request it filed under the name; empty when none.
Task<JsonObject> mockLast(QString name);
// GET "test/state"; an empty object when the request fails.
Task<JsonObject> mockState();
// POST the path with the object through the backend client (5 s), dropping the answer.
Task<void> mockPost(QString path, JsonObject body);
// Requests the address refusing every redirect; the redirect's Location, or none.
Task<std::optional<QUrl>> followLogin(QUrl address);
// "Bearer " and the token, or "Bearer -" when there is none.
QString expectedBearer(const std::optional<QString>& token);

// The account is signed in and no exchange runs.
bool signedInAndExchanged();
// What to do when the mock's login page does not redirect back.
enum class WithoutRedirect { waitAnyway, giveUp };
// Loads the login address, takes the callback it redirects to, and waits for the sign-in to
// finish; false when no redirect came back.
Task<bool> signInThroughMock(QUrl login, WithoutRedirect withoutRedirect);
// Removes what a check's sign-ins leave: the pending sign-in, the profile, its stamp, the token.
void forgetAccountTraces();

} // namespace quillon::diagnostics
