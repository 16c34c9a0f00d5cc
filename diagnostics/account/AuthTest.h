#pragma once
// "--auth-test": the browser sign-in against the mock backend at the backend base address: the
// login address and its proof key, which callbacks are taken, the exchange, the token in the
// keychain and on requests, the profile refresh and its refusals, sign-out, an expired code.

#include "core/Task.h"

namespace quillon::diagnostics {

// Gives the exit status: 0 when every case passed, 1 otherwise.
Task<int> runAuthTest();

} // namespace quillon::diagnostics
