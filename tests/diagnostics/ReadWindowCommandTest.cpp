#include "diagnostics/paste/ReadWindowCommand.h"

#include "tests/support/RunTask.h"
#include "tests/support/SimScreenDesktop.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillon {
namespace {

using diagnostics::WindowReading;
using VocabImport::App;

TEST(ReadWindowCommand, TheReportOfEachMode)
{
    VirtualTime time;
    testing::SimScreenDesktop desktop;
    platform::sim::SimAccessibility& sim = desktop.accessibility;
    auto report = [&](App app, WindowReading reading) {
        return testing::runInVirtualTime(time, diagnostics::readWindowReport(app, reading))->get();
    };
    EXPECT_EQ(report(App::willowVoice, WindowReading::tree), "trusted: true\nfailed: notRunning\n");
    auto window = desktop.openWindow({.bundleId = "com.seewillow.WillowMac", .pid = 700},
                                     QRectF(0, 0, 900, 600), "Willow");
    sim.addChild(window, "AXStaticText", {{"AXValue", QString("Personal Terms")}});
    auto area = sim.addChild(window, "AXScrollArea");
    sim.addChild(area, "AXStaticText", {{"AXValue", QString("Kubernetes")}});
    sim.addChild(area, "AXStaticText", {{"AXValue", QString("Postgres")}});
    EXPECT_EQ(report(App::willowVoice, WindowReading::tree),
              "trusted: true\nok ocr=false scrolled=false\nKubernetes\nPostgres\n");
    // VoiceInk's page has no description for text recognition.
    EXPECT_EQ(report(App::voiceInk, WindowReading::recognition), "trusted: true\nocr: []\n");
    sim.setTrusted(false);
    // No window over 300 × 200 points of the process to photograph.
    EXPECT_EQ(report(App::willowVoice, WindowReading::recognition), "trusted: false\nocr: []\n");
}

TEST(ReadWindowCommand, StatusTwoWithoutAnApplicationAndAFile)
{
    VirtualTime time;
    for (const QStringList& list : {QStringList{"quillon", "--read-window", "willowVoice"},
                                    QStringList{"quillon", "--read-window", "Willow", "out.txt"}}) {
        SCOPED_TRACE(list.join(' ').toStdString());
        EXPECT_EQ(testing::runInVirtualTime(
                      time, diagnostics::runReadWindow(diagnostics::Arguments(list)))
                      ->get(),
                  2);
    }
}

TEST(AxDumpCommand, TheTrustLineThenTheRunningApplicationsTreeOrNotRunning)
{
    VirtualTime time;
    testing::SimScreenDesktop desktop;
    EXPECT_EQ(diagnostics::axDumpReport("com.example.Dictionary"), "trusted: true\nnot running\n");
    auto window = desktop.openWindow({.bundleId = "com.example.Dictionary", .pid = 700},
                                     QRectF(0, 0, 900, 600), "Dictionary");
    desktop.accessibility.addChild(window, "AXStaticText",
                                   {{"AXValue", QString("Personal terms")}});
    const QStringList dump = diagnostics::axDumpReport("com.example.Dictionary").split(u'\n');
    EXPECT_EQ(dump.value(0), "trusted: true");
    EXPECT_EQ(dump.value(1), "nodes: 2");
    EXPECT_TRUE(dump.value(3).contains("value=\"Personal terms\""))
        << dump.join(u'\n').toStdString();
}

// Another application's screen text is the user's alone; a file that could not be written is a
// failure, with the status saying so.
TEST(AxDumpCommand, TheFilesAreTheUsersAloneAndAFailedWriteIsStatusOne)
{
    VirtualTime time;
    testing::SimScreenDesktop desktop;
    const QTemporaryDir folder;
    auto run = [&](const QStringList& arguments) {
        return testing::runInVirtualTime(time,
                                         diagnostics::runAxDump(diagnostics::Arguments(
                                             QStringList{"quillon", "--ax-dump"} + arguments)))
            ->get();
    };
    auto readWindow = [&](const QStringList& arguments) {
        return testing::runInVirtualTime(time,
                                         diagnostics::runReadWindow(diagnostics::Arguments(
                                             QStringList{"quillon", "--read-window"} + arguments)))
            ->get();
    };
    const QString dump = folder.filePath("dump.txt");
    const QString words = folder.filePath("words.txt");
    EXPECT_EQ(run({"com.example.Dictionary"}), 2);
    EXPECT_EQ(run({"com.example.Dictionary", dump}), 0);
    EXPECT_EQ(readWindow({"willowVoice", words}), 0);
    for (const QString& path : {dump, words}) {
        SCOPED_TRACE(path.toStdString());
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(run({"com.example.Dictionary", folder.filePath("missing/dump.txt")}), 1);
    EXPECT_EQ(run({"com.example.Dictionary", folder.path()}), 1);
    EXPECT_EQ(readWindow({"willowVoice", folder.filePath("missing/words.txt")}), 1);
}

} // namespace
} // namespace quillon
