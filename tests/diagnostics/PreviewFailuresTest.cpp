// Every preview command as the built program runs it: one that could not write its image fails
// with status 1 and names the file, within its deadline (a FIFO is refused, not waited on); the
// main window's preview has exactly the size asked for, a tall page cut at its bottom; a preview
// in a right-to-left interface language is drawn mirrored, as the program's windows are.

#include "tests/vocabulary/import/FixtureHome.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

ProgramRun run(const QStringList& arguments, const QString& language = QStringLiteral("en"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The interface language "Automatic" follows.
    environment.insert("LANGUAGE", language);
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
        {"the pointer trail into a missing folder",
         {"--pointer-preview", home.file("missing/trail.jpg")},
         home.file("missing/trail.jpg")},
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

// Each column's mean brightness, left to right.
std::vector<double> columnBrightness(const QImage& image)
{
    std::vector<double> columns(std::size_t(image.width()), 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            columns[std::size_t(x)] += qGray(image.pixel(x, y)) / double(image.height());
    }
    return columns;
}

double distance(const std::vector<double>& one, const std::vector<double>& other)
{
    double sum = 0;
    for (std::size_t i = 0; i < one.size(); ++i)
        sum += std::abs(one[i] - other[i]);
    return sum;
}

// An onboarding page's columns, its progress header and its footer stand where an Arabic or
// Hebrew reader looks first: the preview's columns match the English preview's mirrored far
// better than as they are.
TEST(PreviewFailures, APreviewInARightToLeftLanguageIsMirrored)
{
    FixtureHome home;
    const QString page = QStringLiteral("/2-microphone.png");
    ASSERT_EQ(run({"--onboarding-preview", home.file("en")}).status, 0);
    const std::vector<double> leftToRight = columnBrightness(QImage(home.file("en") + page));
    ASSERT_FALSE(leftToRight.empty());
    for (const QString& language : {QStringLiteral("ar"), QStringLiteral("he")}) {
        SCOPED_TRACE(language.toStdString());
        const ProgramRun result = run({"--onboarding-preview", home.file(language)}, language);
        ASSERT_EQ(result.status, 0) << result.error.toStdString();
        std::vector<double> columns = columnBrightness(QImage(home.file(language) + page));
        ASSERT_EQ(columns.size(), leftToRight.size());
        const double asDrawn = distance(columns, leftToRight);
        std::reverse(columns.begin(), columns.end());
        EXPECT_LT(2 * distance(columns, leftToRight), asDrawn);
    }
}

} // namespace
} // namespace quillon
