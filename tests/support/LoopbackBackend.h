#pragma once
// The product's backend as the tests' mock on the loopback, reached through a transport of the
// test's own (its end closes its kept connections, so the mock stops at once), with the settings,
// test-build state, localisation and account link a request to it reads.

#include "platform/MemoryDefaults.h"
#include "services/AccountLink.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"

namespace quillon::testing {

struct LoopbackBackend
{
    MockBackend mock;
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    ScopedEnvironment api{"QUILLON_API", mock.baseAddress().toUtf8()};
    TestBuildHooks build;
    LocalisationHooks localisation;
    AccountLink account;
};

} // namespace quillon::testing
