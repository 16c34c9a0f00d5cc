// The recovery preview as the built program draws it: the pill and card images of a session,
// the detail image printed as skipped, and its exit statuses.
#include "tests/vocabulary/import/FixtureHome.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using VocabImport::testing::FixtureHome;

constexpr int kDeadlineMs = 30'000;

struct ProgramRun
{
    int status = -1;
    QStringList lines;
    QString error;
};

ProgramRun recoverPreview(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), QStringList{"--recover-preview"} + arguments);
    process.waitForFinished(kDeadlineMs);
    return ProgramRun{
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
        QString::fromUtf8(process.readAllStandardError())};
}

TEST(RecoveryPreview, ThePillsAndTheCardOfASession)
{
    FixtureHome home;
    home.write("session/session.md", "Send the report to Anna today.\n");
    const QString prefix = home.file("shots/recover");
    home.mkdir("shots");
    const ProgramRun run = recoverPreview({prefix, home.file("session")});
    EXPECT_EQ(run.status, 0) << run.error.toStdString();
    EXPECT_EQ(run.lines, (QStringList{"skipped " + prefix + "-detail.png", "ok " + prefix}));
    // Two pills docked at the bottom above each other beside one at the side, at scale 2.
    EXPECT_EQ(QImage(prefix + "-pill.png").size(),
              QSize(2 * (20 + 600 + 24 + 380 + 20), 2 * (20 + 320 + 20)));
    EXPECT_FALSE(QImage(prefix + "-card.png").isNull());
}

TEST(RecoveryPreview, StatusTwoWithoutBothArgumentsAndOneWhenNothingCouldBeWritten)
{
    FixtureHome home;
    EXPECT_EQ(recoverPreview({home.file("recover")}).status, 2);
    home.write("session/session.md", "Send the report to Anna today.\n");
    const ProgramRun run = recoverPreview({home.file("missing/recover"), home.file("session")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.error.contains(home.file("missing/recover-pill.png")))
        << run.error.toStdString();
    // A session without a result has no card: only the pills are drawn.
    const ProgramRun empty = recoverPreview({home.file("empty"), home.file("nothing")});
    EXPECT_EQ(empty.status, 0);
    EXPECT_FALSE(QImage(home.file("empty-pill.png")).isNull());
    EXPECT_TRUE(empty.lines.contains("skipped " + home.file("empty-card.png")));
}

} // namespace
} // namespace quillon
