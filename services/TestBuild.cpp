#include "services/TestBuild.h"

#include "core/Files.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace quillon {

namespace {

std::atomic<TestBuildHooks*> g_hooks{nullptr};

// This build's identifier, set by the build (QUILLON_BUNDLE_ID).
QString buildBundleId()
{
    if (const TestBuildHooks* hooks = g_hooks.load())
        return hooks->bundleId;
    return QStringLiteral(QUILLON_BUNDLE_ID);
}

bool computeIsTestBuild()
{
    return buildBundleId() == TestBuild::testBundleId();
}

std::optional<QString> bypassFromFile()
{
    const QString folder =
        QFileInfo(platform::paths::applicationSupport()).path() + QStringLiteral("/Quillon Test");
    // The file holds one short secret.
    constexpr qint64 kBypassLimitBytes = 64 << 10;
    const Result<QString> text =
        readUtf8File(folder + QStringLiteral("/preview-bypass"), kBypassLimitBytes);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

std::optional<QString> computePreviewBypass()
{
    const QString fromEnvironment = qEnvironmentVariable("QUILLON_BYPASS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (computeIsTestBuild())
        return bypassFromFile();
    return std::nullopt;
}

} // namespace

namespace TestBuild {

QString bundleId()
{
    return buildBundleId();
}

QString productionBundleId()
{
    return QStringLiteral("quillon.mac");
}

QString testBundleId()
{
    return productionBundleId() + QStringLiteral(".test");
}

bool isTestBuild()
{
    if (g_hooks.load())
        return computeIsTestBuild();
    static const bool once = computeIsTestBuild();
    return once;
}

bool debugLog()
{
    return isTestBuild();
}

std::optional<QString> previewBypass()
{
    if (g_hooks.load())
        return computePreviewBypass();
    static const std::optional<QString> once = computePreviewBypass();
    return once;
}

void observeProductionApp()
{
    if (!isTestBuild())
        return;
    TestBuildState& state = TestBuildState::shared();
    if (!state.m_workspaceObserver) {
        state.m_workspaceObserver = platform::workspace().addObserver(
            [](platform::Workspace::Event, const platform::RunningApplication&) {
                checkProductionApp();
            });
    }
    checkProductionApp();
}

void checkProductionApp()
{
    const auto running = platform::workspace().runningApplications();
    const bool productionRuns =
        std::any_of(running.begin(), running.end(), [](const platform::RunningApplication& app) {
            return app.bundleId == productionBundleId();
        });
    TestBuildState& state = TestBuildState::shared();
    if (productionRuns == state.m_plainCopy.load())
        return;
    state.m_plainCopy.store(productionRuns);
    state.publish(productionRuns);
}

void quitProductionApp()
{
    for (const auto& app : platform::workspace().runningApplications()) {
        if (app.bundleId == productionBundleId())
            platform::workspace().requestTerminate(app.pid);
    }
}

bool keysYielded()
{
    return TestBuildState::shared().m_plainCopy.load();
}

bool keysTagShown()
{
    if (qEnvironmentVariable("QUILLON_PREVIEW_TESTTAG") == u"1")
        return true;
    return isTestBuild() && TestBuildState::shared().mainAppRunning();
}

} // namespace TestBuild

TestBuildState& TestBuildState::shared()
{
    if (TestBuildHooks* hooks = g_hooks.load())
        return hooks->m_state;
    static TestBuildState state;
    return state;
}

int TestBuildState::observe(Observer observer)
{
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void TestBuildState::removeObserver(int token)
{
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

void TestBuildState::publish(bool running)
{
    m_mainAppRunning = running;
    const auto observers = m_observers;
    for (const auto& [token, observer] : observers)
        observer(running);
}

TestBuildHooks::TestBuildHooks()
    : m_previous(g_hooks.exchange(this))
{
}

TestBuildHooks::~TestBuildHooks()
{
    if (m_state.m_workspaceObserver)
        platform::workspace().removeObserver(*m_state.m_workspaceObserver);
    g_hooks.store(m_previous);
}

} // namespace quillon
