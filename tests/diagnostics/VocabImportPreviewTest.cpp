// The sheet preview as the built program draws it: a 1080 × 1240 PNG for every kind of start on
// a fixture home, the exit status without the arguments, and a failure when no file was written.
#include "diagnostics/vocabulary/VocabImportPreview.h"

#include "tests/vocabulary/import/FixtureHome.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using VocabImport::testing::FixtureHome;

const QString kProgram = QStringLiteral(QUILLON_EXECUTABLE);
constexpr int kDeadlineMs = 30'000;

struct ProgramRun
{
    // Is -1 for a program that crashed, so a crash can't be mistaken for one of the expected exit
    // codes 0, 1 and 2.
    int status = -1;
    QString out;
    QString error;
};

// Starts the preview without waiting for it. The caller owns the returned process, and the tests
// put it into a unique_ptr at once.
QProcess* start(const QStringList& arguments)
{
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the program draw on a machine without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(environment);
    process->start(kProgram, QStringList{"--vocab-import-preview"} + arguments);
    return process;
}

// Waits up to 30 seconds and then collects the output. Standard output is trimmed so that it
// compares without its line end.
ProgramRun finish(QProcess& process)
{
    process.waitForFinished(kDeadlineMs);
    return ProgramRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                      QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                      QString::fromUtf8(process.readAllStandardError())};
}

TEST(VocabImportPreview, TheArgumentsNameTheOutputTheStartTheHomeAndTheAppearance)
{
    using diagnostics::sheetPreviewRequest;
    const auto request = [](const QStringList& list) {
        // Two placeholders stand where the program name and the switch would be, so each list
        // begins with the output path.
        return sheetPreviewRequest(diagnostics::Arguments(QStringList{"quillon", "--x"} + list));
    };
    EXPECT_EQ(request({"out.png", "text", "/home/fixture"}).home, QString("/home/fixture"));
    // The third argument can be a home folder or one of the words real and dark; neither word is
    // taken for a path.
    EXPECT_EQ(request({"out.png", "text", "real"}).home, std::nullopt);
    EXPECT_EQ(request({"out.png", "text", "dark"}).home, std::nullopt);
    EXPECT_TRUE(request({"out.png", "text", "dark"}).dark);
    EXPECT_TRUE(request({"out.png", "text", "/home/fixture", "dark"}).dark);
    EXPECT_FALSE(request({"out.png", "text", "real"}).dark);
    EXPECT_EQ(
        request({"out.png", "open:aquaVoice"}).start,
        ui::vocab_import::PreviewStart{ui::vocab_import::OpenApp{VocabImport::App::aquaVoice}});
}

TEST(VocabImportPreview, EveryStartIsDrawnAtTwiceTheSheetsSize)
{
    FixtureHome home;
    const QString file = home.write("Library/Application Support/Aqua Voice/settings.json",
                                    R"({"dictionary":["Kafka","Zed"]})");
    // In the paste start, the escaped text reaches the program as a backslash and an n, not as a
    // line break.
    const QStringList starts{"sources",
                             "open:aquaVoice",
                             "text",
                             "paste:Kafka\\nZed",
                             "file:" + file,
                             "guide:aquaVoice:Figma",
                             "guide-read:willowVoice",
                             "guide-preview:typeless"};
    // The programs are all started before the first wait, so they run side by side. They share one
    // home, and the index in the file name keeps their pictures apart.
    std::vector<std::unique_ptr<QProcess>> running;
    for (int index = 0; index < starts.size(); ++index) {
        running.emplace_back(start(
            {home.file(QStringLiteral("sheet-%1.png").arg(index)), starts.at(index), home.path()}));
    }
    for (int index = 0; index < starts.size(); ++index) {
        SCOPED_TRACE(starts.at(index).toStdString());
        const QString output = home.file(QStringLiteral("sheet-%1.png").arg(index));
        const ProgramRun run = finish(*running.at(index));
        EXPECT_EQ(run.status, 0) << run.error.toStdString();
        EXPECT_EQ(run.out, "ok " + output);
        // A picture that is missing or can't be read gives a null image of size 0 × 0, so the size
        // check fails for it too.
        const QImage image(output, "PNG");
        EXPECT_EQ(image.size(), QSize(1080, 1240));
    }
}

TEST(VocabImportPreview, MissingArgumentsAndAnUnwrittenFile)
{
    FixtureHome home;
    std::unique_ptr<QProcess> bare(start({home.file("out.png")}));
    EXPECT_EQ(finish(*bare).status, 2);
    // The folder named missing is not created, so the save fails: status 1, nothing on standard
    // output, and the path in the error text.
    std::unique_ptr<QProcess> unwritten(
        start({home.file("missing/out.png"), "sources", home.path()}));
    const ProgramRun run = finish(*unwritten);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.error.contains(home.file("missing/out.png"))) << run.error.toStdString();
}

} // namespace
} // namespace quillon
