// The live-screenshot test's script, its delivery rule, its arguments and its report file.
#include "diagnostics/pointing/LiveTest.h"

#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Delivers the script at 50 ms steps up to `length` seconds of recording clock.
std::size_t deliveredAfter(double length)
{
    const std::vector<ScriptedEvent> script = liveTestScript(length);
    std::size_t delivered = 0;
    for (double clock = 0; clock < length; clock += kLiveTestTickSeconds)
        delivered = deliveredBy(script, delivered, clock);
    return deliveredBy(script, delivered, length);
}

TEST(LiveTest, AnEventWaitsForEveryEventBeforeIt)
{
    const struct
    {
        double length;
        std::size_t delivered;
    } cases[] = {
        {12.0, 5}, // the last click (at 10.6) comes after the one at 8.1
        {9.0, 5},  // the last click's moment (7.6) passed before 8.1: it still follows it
        {5.0, 3},  // the last click (at 3.6) stands behind the one at 8.1, never due
        {1.0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.length);
        EXPECT_EQ(deliveredAfter(test.length), test.delivered);
    }
}

TEST(LiveTest, TheScriptFollowsTheRecordingLength)
{
    const std::vector<ScriptedEvent> script = liveTestScript(12);
    ASSERT_EQ(script.size(), 5u);
    const InputEvent& last = script.back().event;
    EXPECT_DOUBLE_EQ(script.back().at, 10.6);
    EXPECT_DOUBLE_EQ(last.t, 10.5);
    EXPECT_EQ(last.kind, InputEvent::Kind::click);
    const InputEvent& drag = script[1].event;
    EXPECT_EQ(drag.kind, InputEvent::Kind::drag);
    EXPECT_EQ(drag.endT, 2.8);
    ASSERT_TRUE(drag.path);
    EXPECT_EQ(drag.path->size(), 2u);
    EXPECT_EQ(script.front().event.app, "Test");
}

TEST(LiveTest, LengthArgument)
{
    const struct
    {
        std::optional<QString> argument;
        double length;
    } cases[] = {
        {std::nullopt, 12.0},           {QStringLiteral("5"), 5.0},    {QStringLiteral("2.5"), 2.5},
        {QStringLiteral("five"), 12.0}, {QStringLiteral("inf"), 12.0}, {QStringLiteral(" 5"), 12.0},
        {QStringLiteral("5 "), 12.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.argument.value_or("(absent)").toStdString());
        QStringList arguments{"quillon", "--live-test", "/tmp/report.txt"};
        if (test.argument)
            arguments << *test.argument;
        EXPECT_DOUBLE_EQ(liveTestLength(diagnostics::Arguments(arguments)), test.length);
    }
}

TEST(LiveTest, ReportLinesAreAppendedOrStartTheFile)
{
    QTemporaryDir folder(privateTempRoot() + QStringLiteral("/live-test-XXXXXX"));
    const QString path = folder.filePath("report.txt");
    appendReportLine(QStringLiteral("录了"), path);
    appendReportLine(QStringLiteral("second"), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("录了\nsecond\n"));
}

} // namespace
