// Every preview command as the built program runs it: one that could not write its image fails
// with status 1 and names the file, within its deadline (a FIFO is refused, not waited on); the
// main window's preview has exactly the size asked for, a tall page cut at its bottom.

#include "tests/vocabulary/import/FixtureHome.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillon {
namespace {

using VocabImport::testing::FixtureHome;

constexpr int kDeadlineMs = 30'000;

struct ProgramRun
{
    int status = -1;
    QString error;
};

ProgramRun run(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), arguments);
    if (!process.waitForFinished(kDeadlineMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return ProgramRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                      QString::fromUtf8(process.readAllStandardError())};
}

TEST(PreviewFailures, APreviewThatWroteNothingFailsAndNamesTheFile)
{
    FixtureHome home;
    home.write("plain-file", "not a folder\n");
    const QString fifo = home.file("menu.png");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const struct
    {
        const char* name;
        QStringList arguments;
        QString named;
    } cases[] = {
        {"the main window into a missing folder",
         {"--main-preview", "home", home.file("missing/home.png")},
         home.file("missing/home.png")},
        {"the onboarding pages in their default form into a folder that cannot be made",
         {"--onboarding-preview", home.file("plain-file/pages")},
         home.file("plain-file/pages/")},
        {"the menu onto a FIFO", {"--menu-preview", fifo}, fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.status, 1) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(c.named)) << result.error.toStdString();
    }
}

TEST(PreviewFailures, TheMainWindowHasTheSizeAskedForEvenForATallPage)
{
    FixtureHome home;
    const QString image = home.file("privacy.png");
    const ProgramRun result = run({"--main-preview", "privacy", image, "1000", "700"});
    ASSERT_EQ(result.status, 0) << result.error.toStdString();
    EXPECT_EQ(QImage(image).size(), QSize(1000, 700));
}

} // namespace
} // namespace quillon
