#pragma once
// The two feature switches in the settings. Each is on unless the stored value is the boolean
// false; a text or anything else leaves it on. Read anew on every call, from any thread.

namespace quillon {

// The account: sign-in, profile checks, the account page and menu, the sign-in requirement,
// refusal handling and the cloud gate.
bool featureAccountEnabled();

// The contribution of recordings: its runner, settings section and onboarding step.
bool featureContributeEnabled();

} // namespace quillon
