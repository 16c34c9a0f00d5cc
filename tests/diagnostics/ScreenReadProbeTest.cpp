#include "diagnostics/screen/ScreenReadProbe.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;
using platform::AXError;
using platform::sim::SimAccessibility;
using platform::sim::SimNode;

TEST(ScreenReadProbe, TheReport)
{
    ScreenContext::Read read;
    read.source = "ax";
    read.title = "Design review";
    read.caret = "第一行 😀";
    read.column = {"ab", "cd"};
    read.ocr = {"xyz"};
    read.readMs = 42;
    read.terms = {"Kubernetes", "第一"};
    EXPECT_EQ(
        screenReadReport(read, QString("com.example.chat")),
        (QStringList{"App: com.example.chat  来源: ax   读了 42 ms",
                     "  窗口标题 13 字，选中 0 字，光标前后 5 字，上方那一栏 4 字，截图识别 3 字",
                     "  词（2 个）： Kubernetes 第一"}));
    ScreenContext::Read refused;
    refused.reason = "no_app";
    EXPECT_EQ(screenReadReport(refused, std::nullopt).front(),
              "App: -  来源: none （no_app）  读了 0 ms");
}

TEST(ScreenReadProbe, TheSurveyCountsAndStopsBelowFailures)
{
    VirtualTime time;
    SimAccessibility sim;
    platform::ScopedAccessibility scoped{sim};
    SimNode window = sim.addWindow(sim.addApplication(300), QRectF(0, 0, 800, 600), "Chat");
    SimNode stalled = sim.addChild(window, "AXGroup");
    sim.setBatchMode(stalled, platform::sim::SimAXNode::BatchMode::callError,
                     AXError::cannotComplete);
    sim.addChild(stalled, "AXStaticText"); // never reached
    SimNode partial = sim.addChild(window, "AXStaticText", {{"AXValue", QString("hi")}});
    sim.setError(partial, "AXChildren", AXError::cannotComplete);
    sim.addChild(window, "AXTextField", {{"AXSubrole", QString("AXSecureTextField")}});
    // The simulated elements answer "unsupported" for the protected-content attribute.
    sim.addChild(window, "AXButton");

    double milliseconds = -1;
    const SurveyTally tally = surveyWindow(sim.handle(window), milliseconds);
    EXPECT_EQ(tally.elements, 5);
    EXPECT_EQ(tally.failed, 1);
    EXPECT_EQ(tally.partial, 1);
    EXPECT_EQ(tally.secure, 1);
    EXPECT_EQ(tally.errors, (QMap<int, int>{{-25204, 2}}));
    EXPECT_EQ(tally.protectedAnswers, (QMap<int, int>{{-25205, 4}}));
    EXPECT_GE(milliseconds, 0);
    EXPECT_EQ(surveyLine(0.5, tally, 12.4),
              "0.5s: 5 个节点 12 ms，没问清 1，不全 1，密码框 1，错误 -25204×2；"
              "AXProtectedContent 答 -25205×4");
    EXPECT_EQ(surveyLine(0, SurveyTally{}, 0),
              "0.0s: 0 个节点 0 ms，没问清 0，不全 0，密码框 0，错误 无；AXProtectedContent 答 值");
}

// The pause before the read: the number after the switch, read as every diagnostic reads its
// numbers; anything else waits the three seconds a user needs to bring the application forward.
TEST(ScreenReadProbe, ThePauseBeforeTheRead)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        double seconds;
    };
    const Case cases[] = {
        {"a delay", {"q", "--screen-read", "1.5"}, 1.5},
        {"a delay before options", {"q", "--screen-read", "0.25", "--times", "1"}, 0.25},
        {"no delay", {"q", "--screen-read"}, 3},
        {"an option in its place", {"q", "--screen-read", "--times", "1"}, 3},
        {"not a number", {"q", "--screen-read", "soon"}, 3},
        {"white space before it", {"q", "--screen-read", " 2"}, 3},
        {"white space after it", {"q", "--screen-read", "2 "}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        SimAccessibility accessibility;
        platform::ScopedAccessibility scopedAccessibility{accessibility};
        platform::sim::SimWorkspace workspace; // nothing in front: the read is refused at once
        platform::ScopedWorkspace scopedWorkspace{workspace};
        const double start = time.now();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(runScreenRead(Arguments(c.arguments)), 0);
        ::testing::internal::GetCapturedStdout();
        EXPECT_DOUBLE_EQ(time.now() - start, c.seconds);
    }
}
