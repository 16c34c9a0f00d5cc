#include "services/TestBuild.h"

#include "core/Files.h"
#include "platform/Identity.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Workspace.h"

#include <QFileInfo>

#include <algorithm>

namespace quillon {

namespace {

// This build's identifier, set by the build (QUILLON_BUNDLE_ID).
QString buildBundleId()
{
    if (const auto* hooks = ScopedOverride<TestBuildHooks>::active())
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

bool isProductionApp(const QString& workspaceId, qint64 pid)
{
    if (pid == platform::process::currentPid())
        return false;
    return workspaceId == productionBundleId() || workspaceId == platform::applicationWindowClass();
}

bool isTestBuild()
{
    if (ScopedOverride<TestBuildHooks>::active())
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
    if (ScopedOverride<TestBuildHooks>::active())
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
            return isProductionApp(app.bundleId, app.pid);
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
        if (isProductionApp(app.bundleId, app.pid))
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
    if (TestBuildState* inPlace = ScopedOverride<TestBuildState>::active())
        return *inPlace;
    static TestBuildState outsideTheApplication;
    return outsideTheApplication;
}

TestBuildState::~TestBuildState()
{
    if (m_workspaceObserver)
        platform::workspace().removeObserver(*m_workspaceObserver);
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

} // namespace quillon
