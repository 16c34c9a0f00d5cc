// "--retranscribe FOLDER" run as the built program: without a folder it ends with status 2 and
// says nothing (it is no unknown switch); for a
// folder that holds no recording it answers "canRun: false", then "error:" and the reason, and
// still ends with status 0, a failed run being the command's answer and not its own failure.
#include "services/L.h"
#include "tests/support/UserEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

constexpr int kDeadlineMs = 30'000;

struct ProgramRun
{
    int status = -1;
    QStringList lines;
    QString errors;
};

ProgramRun retranscribe(const QString& home, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = testing::userEnvironment(home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QUILLON_PLATFORM", "sim");
    // Nothing reaches past the loopback: a port where nobody listens.
    environment.insert("QUILLON_API", "http://127.0.0.1:9");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), QStringList{"--retranscribe"} + arguments);
    process.waitForFinished(kDeadlineMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(RetranscribeCommand, WithoutAFolderTheStatusIsTwo)
{
    QTemporaryDir home;
    const ProgramRun run = retranscribe(home.path(), {});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.lines.isEmpty()) << run.lines.join(" | ").toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("不认识的参数"))) << run.errors.toStdString();
}

TEST(RetranscribeCommand, AFolderWithoutARecordingAnswersCanRunFalseThenTheErrorWithStatusZero)
{
    QTemporaryDir home;
    QTemporaryDir session;
    const ProgramRun run = retranscribe(home.path(), {session.path()});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 2) << run.lines.join(" | ").toStdString();
    EXPECT_EQ(run.lines.at(0), "canRun: false");
    EXPECT_TRUE(run.lines.at(1).startsWith("error: ")) << run.lines.at(1).toStdString();
    EXPECT_GT(run.lines.at(1).size(), QStringLiteral("error: ").size()) << "the reason is said";
}

} // namespace
} // namespace quillon
