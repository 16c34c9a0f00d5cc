#include "diagnostics/ReadWindowCommand.h"

#include "tests/support/RunTask.h"
#include "tests/support/SimScreenDesktop.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace quillon
