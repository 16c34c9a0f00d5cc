#pragma once
// "--backend-check": how the backend at the base address treats a token it never issued, and how
// the account reacts: the refusals of the speech credential, polish and profile, the sign-out they
// cause, polish skipped while signed out, and an unknown code reported as expired.
// "--account-check": a read-out of the account signed in on this machine against the backend.

#include "core/Task.h"

namespace quillon::diagnostics {

Task<int> runBackendCheck();
Task<int> runAccountCheck();

} // namespace quillon::diagnostics
