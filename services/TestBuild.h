#pragma once
// The test build beside the production build. Both can be installed and run at once and both want
// the same global talk keys, so while a production build runs, the test build gives its keys up
// (and its main window says so). The test build alone reads the preview-deployment bypass value
// from its support folder and alone turns the debug log on.

#include "core/ScopedOverride.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace quillon {

namespace TestBuild {

// This build's application identifier (the production or the test build's).
QString bundleId();

// "quillon.mac", and the test build's "quillon.mac.test".
QString productionBundleId();
QString testBundleId();

// Whether a running application, as the workspace reports it, is a production build: the
// production identifier, or on Linux the program's window class (both builds carry it there, so
// the process itself is never taken for one).
bool isProductionApp(const QString& workspaceId, qint64 pid);

// This build's identifier is the test build's. Computed once.
bool isTestBuild();
// Whether the launch turns the debug log on (platform/DebugLog.h): the test build only.
bool debugLog();
// QUILLON_BYPASS when set and not empty; in the test build, else the trimmed content of
// "preview-bypass" in its "Quillon Test" support folder. Computed once.
std::optional<QString> previewBypass();

// Test build only: follows the workspace's launch and terminate events, rechecking each time,
// and checks once now. Main executor; call once at launch, after the hot keys are registered.
void observeProductionApp();
// Publishes whether a production build runs, when that changed. Main executor.
void checkProductionApp();
// Asks every running production build to quit (a normal request). Main executor.
void quitProductionApp();

// The plain copy of TestBuildState's value that the talk-key handlers read: true while a
// production build runs, and the keys of this process do nothing. Any thread.
bool keysYielded();

// The keys-yielded tag shows: in the test build while a production build runs, or always with
// QUILLON_PREVIEW_TESTTAG = "1" (interface previews).
bool keysTagShown();

} // namespace TestBuild

// Whether a production build runs, published to observers on the main executor.
class TestBuildState
{
public:
    using Observer = std::function<void(bool mainAppRunning)>;

    // The state in place (the application's services own one, a TestBuildHooks brings a fresh
    // one), else one made on first use for code running without them.
    static TestBuildState& shared();

    bool mainAppRunning() const { return m_mainAppRunning; }
    int observe(Observer observer);
    void removeObserver(int token);

    TestBuildState() = default;
    // Stops following the workspace.
    ~TestBuildState();
    TestBuildState(const TestBuildState&) = delete;
    TestBuildState& operator=(const TestBuildState&) = delete;

private:
    friend void TestBuild::observeProductionApp();
    friend void TestBuild::checkProductionApp();
    friend bool TestBuild::keysYielded();
    void publish(bool running);

    bool m_mainAppRunning = false;
    std::atomic<bool> m_plainCopy{false};
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
    std::optional<int> m_workspaceObserver;
};

// Test hooks: while one lives, the build identity and the bypass value are computed afresh from
// these values and TestBuildState::shared() is a fresh state; all restored when it ends.
struct TestBuildHooks
{
    QString bundleId = QStringLiteral("quillon.mac");

    TestBuildHooks() = default;
    TestBuildHooks(const TestBuildHooks&) = delete;
    TestBuildHooks& operator=(const TestBuildHooks&) = delete;

private:
    TestBuildState m_state;
    ScopedOverride<TestBuildState> m_stateInPlace{m_state};
    ScopedOverride<TestBuildHooks> m_inPlace{*this};
};

} // namespace quillon
