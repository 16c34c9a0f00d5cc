// The shipped program's wiring: a port whose subsystem is built is never filled with its
// stand-in, on the real desktop and on the simulated one. The table below is the list of what the
// program does not do yet; a subsystem that lands moves to the built side, and wiring its
// stand-in then fails here. The pill is handed in by the caller.
#include "app/ApplicationWiring.h"
#include "app/scene/StandIns.h"

#include "core/BuiltOnUse.h"
#include "core/ScopedOverride.h"
#include "input/HealthMonitor.h"
#include "paste/PasteController.h"
#include "platform/Facility.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "speech/WhisperHost.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quillon::app {
namespace {

enum class Subsystem { built, notBuiltYet };

template<typename StandIn, typename Port> bool isStandIn(const std::shared_ptr<Port>& port)
{
    return dynamic_cast<const StandIn*>(port.get()) != nullptr;
}

// One row of the table: the name shown when a check fails, the expected state and the question put
// to the wired ports.
struct PortWiring
{
    const char* port;
    Subsystem subsystem;
    std::function<bool(const ControllerPorts&)> standInWired;
};

// A new port needs a row here to be covered, since the test looks only at what the table lists.
const std::vector<PortWiring>& wirings()
{
    // Built at the first call and kept for the process, so the returned reference stays valid and
    // both desktop passes walk the same rows.
    static const std::vector<PortWiring> table = {
        {"recording", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInRecording>(p.recording);
         }},
        {"ducker", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInDucker>(p.ducker);
         }},
        {"tracking", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInTracking>(p.tracking);
         }},
        {"speech", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInSpeech>(p.speech);
         }},
        {"accessibility", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInAccessibility>(p.accessibility);
         }},
        {"post-processing", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInPostProcessor>(p.postProcessing);
         }},
        {"paste", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInPaste>(p.paste);
         }},
        {"desktop", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInDesktop>(p.desktop);
         }},
        {"records", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInRecords>(p.records);
         }},
        {"account", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInAccount>(p.account);
         }},
        {"talk keys", Subsystem::built,
         [](const ControllerPorts& p) { return isStandIn<StandInKeys>(p.keys); }},
        {"correction learner", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInLearner>(p.learner);
         }},
        {"contribution", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInContribution>(p.contribution);
         }},
        {"windows and updater", Subsystem::built,
         [](const ControllerPorts& p) { return isStandIn<StandInWindows>(p.windows); }},
        {"onboarding", Subsystem::built,
         [](const ControllerPorts& p) {
             return isStandIn<StandInOnboarding>(p.onboarding);
         }},
    };
    return table;
}

// Wires the ports once per desktop and puts every row of the table to the result.
TEST(StandInWiring, NoStandInFillsThePortOfABuiltSubsystem)
{
    // The temporary folder, the sandboxed paths and the in-memory settings come first, so what is
    // constructed below already finds them. Destruction runs in reverse, so they also outlast the
    // objects that may use them.
    QTemporaryDir home;
    platform::paths::ScopedSandbox sandbox{home.path()};
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    ScopedBuiltOnUse<input::HealthMonitor> healthMonitor;
    ScopedBuiltOnUse<PasteController> pasteController;
    WhisperHost whisperHost;
    // Declared after the host it points at, so the override ends before the host is destroyed.
    const ScopedOverride<WhisperHost> whisperHostInPlace(whisperHost);
    const StandInSet standIns;
    // An empty optional is the pass on the real desktop and "sim" the pass on the simulated one.
    for (const std::optional<QByteArray>& platformName :
         {std::optional<QByteArray>(), std::optional<QByteArray>("sim")}) {
        SCOPED_TRACE(platformName.value_or("the real desktop").constData());
        quillon::testing::ScopedEnvironment desktop{"QUILLON_PLATFORM", platformName};
        // Proves that the variable took effect: false is expected for the empty optional and true
        // for "sim". A mismatch ends the test, as the checks below would otherwise judge the wrong
        // desktop's wiring.
        ASSERT_EQ(platform::simulatedDesktop(), platformName.has_value());
        // Wired anew in each pass, after the environment is set, so that the choice of desktop can
        // reach it.
        const ControllerPorts ports = applicationPorts(standIns.pill);
        for (const PortWiring& wiring : wirings()) {
            SCOPED_TRACE(wiring.port);
            EXPECT_EQ(wiring.standInWired(ports), wiring.subsystem == Subsystem::notBuiltYet)
                << (wiring.subsystem == Subsystem::built
                        ? "a stand-in is wired where its real subsystem exists"
                        : "the subsystem is wired now: move it to the built side and out of the "
                          "list of what the program does not do yet");
        }
    }
}

} // namespace
} // namespace quillon::app
