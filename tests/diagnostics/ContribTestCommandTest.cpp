/*
 * Starts the program with --contrib-test in a throwaway home and judges it by its output, its exit
 * status and the requests a mock backend received. The fixture writes a session, storeYes() writes
 * the consent into the settings file on disk, and run() points the child process at both through
 * environment variables. Since the child is a separate process, these files, variables and the
 * mock's address are how the tests influence it. storeYes() therefore has to come before run()
 * wherever consent is wanted.
 */
#include "core/Files.h"
#include "platform/linux/JsonFileDefaults.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillon;
using quillon::testing::MockBackend;
using quillon::testing::ScopedEnvironment;

namespace {

constexpr int kCommandLimitMs = 60000;

// A home of its own holding one recorded session in ~/.quillon, settings with the contribution
// on, and the loopback mock as the backend.
class ContribTestCommand : public ::testing::Test
{
protected:
    ContribTestCommand()
    {
        QDir().mkpath(session);
        (void)writeAtomically(QDir(session).filePath("session.md"), "# Session\n\nhello\n");
        (void)writeAtomically(QDir(session).filePath("events.jsonl"),
                              "{\"kind\":\"click\",\"t\":1.0,\"shown\":true}\n");
    }

    // The user's yes, stored as the program stores it; the account feature off, so that no
    // sign-in token is needed.
    void storeYes()
    {
        // This process must resolve the same config directory that run() hands to the child, or
        // the settings would land where the child doesn't look.
        const ScopedEnvironment config("XDG_CONFIG_HOME", configHome().toUtf8());
        platform::JsonFileDefaults settings(platform::JsonFileDefaults::standardDomain());
        settings.setBool("featureAccount", false);
        settings.setBool("featureContribute", true);
        settings.setString("contributorID", "c_0123456789abcdef0123456789abcdef");
        settings.setObject("contributeConsent",
                           QVariantMap{{"", QVariantMap{{"share", true},
                                                        {"version", 5},
                                                        {"at", 1772360430.0},
                                                        {"source", "settings"}}}});
        // The child reads the settings from disk, so they have to be written out before it starts.
        // A failed assertion here leaves just this helper; the calling test goes on and its run
        // then fails its own expectations.
        ASSERT_TRUE(settings.synchronize());
    }

    QString configHome() const { return home.filePath("config"); }

    struct Run
    {
        QString output;
        // Stays -1 when run() gives up, a status that no test here expects, so a timeout can't
        // pass for a result.
        int status = -1;
    };

    Run run(const QStringList& arguments)
    {
        QProcess process;
        // The system environment is the base, so the child still finds its libraries and display;
        // the inserts below then replace the paths that would lead to the real user's data.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", configHome());
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        environment.insert("QUILLON_API", mock.baseAddress());
        process.setProcessEnvironment(environment);
        QDir().mkpath(home.filePath("runtime"));
        process.start(QStringLiteral(QUILLON_EXECUTABLE),
                      QStringList{"--contrib-test"} + arguments);
        // Also false when the program could not be started at all, so both cases end as an empty
        // output with status -1.
        if (!process.waitForFinished(kCommandLimitMs))
            return {};
        return {QString::fromUtf8(process.readAllStandardOutput()), process.exitCode()};
    }

    // Looks at what the mock kept, not at what was sent, so a refused part does not count.
    bool stored(const std::string& name) const
    {
        const std::vector<MockBackend::StoredPart> parts = mock.storedParts();
        return std::any_of(parts.begin(), parts.end(),
                           [&](const MockBackend::StoredPart& part) { return part.name == name; });
    }

    // Must stay above session: members are initialised in declaration order, and the initialiser
    // of session calls home.filePath().
    QTemporaryDir home;
    const QString session = home.filePath(".quillon/20260301-101010");
    MockBackend mock;
};

TEST_F(ContribTestCommand, WithTheUsersYesTheSessionIsUploadedAndFinished)
{
    storeYes();
    const Run done = run({"--use-vocabulary", session});
    EXPECT_EQ(done.output, QStringLiteral("upload: finished\n"));
    EXPECT_EQ(done.status, 0);
    EXPECT_TRUE(stored("session.md"));
    EXPECT_TRUE(stored("events.jsonl"));
    EXPECT_EQ(mock.allTo("/api/contrib/finish").size(), 1u);
}

TEST_F(ContribTestCommand, ARunThatStoredNoPartIsAFailureAndIsNotFinished)
{
    storeYes();
    // Refuses just the storing of parts. The start request still gets through, which is why the
    // test expects one there but no finish request.
    mock.refuseWith("contrib_put", 403);
    const Run failed = run({"--use-vocabulary", session});
    EXPECT_EQ(failed.output, QStringLiteral("error: no part of the session was stored\n"));
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(mock.allTo("/api/contrib/start").empty());
    EXPECT_TRUE(mock.allTo("/api/contrib/finish").empty());
}

TEST_F(ContribTestCommand, WithoutABasisNothingIsSent)
{
    struct Case
    {
        const char* label;
        bool yesStored;
        QStringList arguments;
    };
    // The first row has the consent but lacks --use-vocabulary; the second has the switch but no
    // consent. Either one alone is not enough to send anything, and stopping for that reason still
    // exits with 0.
    const Case cases[] = {
        {"the diagnostic isolation hides the user's yes", true, {session}},
        {"no yes stored", false, {"--use-vocabulary", session}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.yesStored)
            storeYes();
        const Run stopped = run(c.arguments);
        EXPECT_EQ(stopped.output, QStringLiteral("upload: stopped\n"));
        EXPECT_EQ(stopped.status, 0);
        EXPECT_TRUE(mock.received().empty());
        // Clears the consent stored for the first row; otherwise the second row would run with it
        // and upload.
        QDir(configHome()).removeRecursively();
    }
}

TEST_F(ContribTestCommand, AFolderOutsideTheSessionsIsRefusedUnread)
{
    storeYes();
    // A second temporary directory, so the folder holds a readable session.md but does not lie
    // under the .quillon folder of the fixture's home.
    QTemporaryDir outside;
    (void)writeAtomically(QDir(outside.path()).filePath("session.md"), "# not ours\n");
    const Run refused = run({"--use-vocabulary", outside.path()});
    EXPECT_TRUE(refused.output.startsWith("error: ")) << refused.output.toStdString();
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(mock.received().empty());
}

TEST_F(ContribTestCommand, WithoutAFolderTheSwitchIsNotTaken)
{
    // Status 2 sets this apart from a refused folder, which exits with 1.
    EXPECT_EQ(run({}).status, 2);
}

} // namespace
