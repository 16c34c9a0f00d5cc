// The test build beside the production build, the preview-bypass value and the feature switches.
#include "services/TestBuild.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "services/FeatureSwitches.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/WorkspaceOnTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::ScopedEnvironment;

namespace {

class ProductionWatch : public ::testing::Test
{
protected:
    ProductionWatch()
    {
        m_build.bundleId = TestBuild::testBundleId();
        TestBuildState::shared().observe([this](bool running) { m_published.push_back(running); });
    }

    void launch(const char* bundleId, qint64 pid) { m_workspace.launch(bundleId, pid); }
    void terminate(qint64 pid) { m_workspace.terminate(pid); }

    VirtualTime m_time;
    quillon::testing::WorkspaceOnTime m_workspace{m_time};
    TestBuildHooks m_build;
    std::vector<bool> m_published;
};

TEST_F(ProductionWatch, TheTestBuildYieldsItsKeysWhileAProductionBuildRuns)
{
    launch("quillon.mac", 41);
    TestBuild::observeProductionApp();
    EXPECT_TRUE(TestBuildState::shared().mainAppRunning());
    EXPECT_TRUE(TestBuild::keysYielded());
    EXPECT_TRUE(TestBuild::keysTagShown());
    EXPECT_TRUE(TestBuild::debugLog());

    launch("org.example.editor", 42);
    terminate(42);
    EXPECT_EQ(m_published, (std::vector<bool>{true}));

    terminate(41);
    EXPECT_FALSE(TestBuildState::shared().mainAppRunning());
    EXPECT_FALSE(TestBuild::keysYielded());
    EXPECT_FALSE(TestBuild::keysTagShown());
    launch("quillon.mac", 43);
    EXPECT_EQ(m_published, (std::vector<bool>{true, false, true}));
}

TEST_F(ProductionWatch, QuittingAsksEveryProductionInstance)
{
    launch("quillon.mac", 41);
    launch("quillon.mac.test", 50);
    launch("quillon.mac", 44);
    TestBuild::quitProductionApp();
    EXPECT_EQ(m_workspace.terminateRequests(), (std::vector<qint64>{41, 44}));
}

// The Linux workspace names a running program by its windows' class, "quillon" for every build:
// another process with it is a production build, this process never is.
TEST_F(ProductionWatch, OnLinuxTheProgramsWindowClassNamesTheProductionBuild)
{
    launch("quillon", platform::process::currentPid());
    TestBuild::observeProductionApp();
    EXPECT_FALSE(TestBuildState::shared().mainAppRunning())
        << "this process is no production build";
    launch("quillon", 61);
    EXPECT_TRUE(TestBuildState::shared().mainAppRunning());
    TestBuild::quitProductionApp();
    EXPECT_EQ(m_workspace.terminateRequests(), (std::vector<qint64>{61}));
}

TEST_F(ProductionWatch, TheProductionBuildNeverYields)
{
    m_build.bundleId = TestBuild::productionBundleId();
    launch("quillon.mac", 41);
    TestBuild::observeProductionApp();
    launch("quillon.mac", 42);
    EXPECT_FALSE(TestBuildState::shared().mainAppRunning());
    EXPECT_FALSE(TestBuild::keysYielded());
    EXPECT_TRUE(m_published.empty());
    EXPECT_FALSE(TestBuild::debugLog());
    EXPECT_FALSE(TestBuild::keysTagShown());
}

TEST_F(ProductionWatch, ThePreviewTagCanBeForcedForInterfacePreviews)
{
    m_build.bundleId = TestBuild::productionBundleId();
    {
        ScopedEnvironment forced{"QUILLON_PREVIEW_TESTTAG", "1"};
        EXPECT_TRUE(TestBuild::keysTagShown());
    }
    ScopedEnvironment other{"QUILLON_PREVIEW_TESTTAG", "yes"};
    EXPECT_FALSE(TestBuild::keysTagShown());
}

TEST(PreviewBypass, ComesFromTheEnvironmentOrTheTestBuildsFile)
{
    QTemporaryDir home;
    platform::paths::ScopedSandbox sandbox(home.path());
    const QString folder = home.path() + "/.local/share/Quillon Test";
    QDir().mkpath(folder);
    auto writeFile = [&](const QByteArray& content) {
        QFile file(folder + "/preview-bypass");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };

    struct Case
    {
        const char* label;
        bool testBuild;
        std::optional<QByteArray> environment;
        std::optional<QByteArray> file;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"environment first", true, "from-env", "from-file", "from-env"},
        {"environment in production", false, "from-env", "from-file", "from-env"},
        {"empty environment, test build", true, "", "from-file\n", "from-file"},
        {"empty environment, production", false, "", "from-file", std::nullopt},
        {"white space only", true, std::nullopt, " \n\t", std::nullopt},
        {"not UTF-8", true, std::nullopt, "\xff\xfe", std::nullopt},
        {"no file", true, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(folder + "/preview-bypass");
        if (c.file)
            writeFile(*c.file);
        ScopedEnvironment environment{"QUILLON_BYPASS", c.environment};
        TestBuildHooks build;
        build.bundleId = c.testBuild ? TestBuild::testBundleId() : TestBuild::productionBundleId();
        EXPECT_EQ(TestBuild::previewBypass(), c.expected);
    }
}

TEST(FeatureSwitches, OnUnlessStoredAsTheBooleanFalse)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    EXPECT_TRUE(featureAccountEnabled());
    EXPECT_TRUE(featureContributeEnabled());

    const std::pair<QVariant, bool> cases[] = {
        {QVariant(false), false},
        {QVariant(true), true},
        {QVariant(QStringLiteral("NO")), true},
        {QVariant(0), true},
    };
    for (const auto& [stored, expected] : cases) {
        store->setObject("featureAccount", stored);
        store->setObject("featureContribute", stored);
        EXPECT_EQ(featureAccountEnabled(), expected) << stored.toString().toStdString();
        EXPECT_EQ(featureContributeEnabled(), expected);
    }
}

} // namespace
