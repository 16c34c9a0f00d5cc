/*
 * Exercises the polish bench at three levels: its parsing, statistics and formatting helpers,
 * whole runs inside the test process, and the built program started as a child. The in-process
 * runs share a fixture that switches direct mode on through environment variables and points the
 * direct endpoint at a mock on loopback. A test there scripts the mock first, then calls run(),
 * then checks both the printed lines and the requests the mock received. The child process is
 * judged by its exit status and standard output alone.
 */
#include "diagnostics/speech/PolishBench.h"

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"
#include "text/PolishReply.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quillon;
using namespace quillon::diagnostics;
using namespace quillon::testing;

namespace {

const QStringList kSentences = {"把按钮改大一点", "颜色也不对", "这里的文字要换成中文的说明",
                                "就这样吧"};

// The token counts are fixed and there is no cost, which is why a report on this answer shows 120,
// 30 and a dash for the cost. Without a provider the key is left out, not set to null.
QByteArray chatAnswer(const QString& model, const std::optional<QString>& provider,
                      const QString& content)
{
    JsonObject answer{
        {"model", model},
        {"usage", JsonObject{{"prompt_tokens", 120}, {"completion_tokens", 30}}},
        {"choices", JsonArray{JsonObject{{"message", JsonObject{{"content", content}}}}}}};
    if (provider)
        answer.insert("provider", *provider);
    return writeJson(answer);
}

// Gives a Task<void> a value to return, since run() calls get() on the result; the 0 means nothing
// and is dropped.
Task<int> finished(Task<void> task)
{
    co_await task;
    co_return 0;
}

// Direct mode against the mock on loopback, over the real HTTP transport.
class PolishBenchLoopback : public ::testing::Test
{
protected:
    // Pins the preferred languages so that a run does not depend on those of the machine.
    PolishBenchLoopback() { m_localisation.preferredLanguages = QStringList{"en"}; }

    // Returns one entry for each call of the print callback, and an entry may itself contain line
    // breaks. The callback holds a reference to the local list, so the task has to be over before
    // this method returns.
    QStringList run(const QStringList& arguments)
    {
        QStringList printed;
        PrintLine print = [&printed](const QString& line) { printed.append(line); };
        runOnMainLoop(finished(runPolishBench(kSentences, "Inbox", Arguments(arguments), print)))
            ->get();
        return printed;
    }

    // The order of these members matters: m_transport refers to m_curl and m_endpoint asks m_mock
    // for its address, so each must be declared after the one it uses. Destruction runs the other
    // way round and takes the hooks out first.
    MockBackend m_mock;
    CurlTransport m_curl;
    ScopedHttpTransport m_transport{m_curl};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    ScopedEnvironment m_directMode{"QUILLON_DIRECT", QByteArray("1")};
    // The scripted answers do not look at the key, so its value is free, but a direct polish
    // without one fails before it gets a result.
    ScopedEnvironment m_directKey{"OPENROUTER_API_KEY", QByteArray("sk-loopback")};
    TranscriptPolisher::DirectEndpointHook m_endpoint{QUrl(m_mock.baseAddress())};
    LocalisationHooks m_localisation;
};

} // namespace

TEST(PolishBench, ModelChoicesAndRunCounts)
{
    // A choice splits at the first @ that has a model before it: "m@a@b" gives the model "m" and
    // the sort "a@b". An empty sort counts as none, and a leading @ is dropped, so "@m/x" is
    // simply the model "m/x".
    const struct
    {
        QString choice;
        ModelChoice parsed;
    } choices[] = {
        {"m/x", {"m/x", std::nullopt}},  {"m/x@latency", {"m/x", "latency"}},
        {"m/x@", {"m/x", std::nullopt}}, {"@m/x", {"m/x", std::nullopt}},
        {"m@a@b", {"m", "a@b"}},         {"auto@price", {"auto", "price"}},
    };
    for (const auto& c : choices)
        EXPECT_EQ(parseModelChoice(c.choice), c.parsed) << c.choice.toStdString();

    // Text that is not a whole number falls back to 3 runs, as "2.5" does. A whole number is taken
    // as it is but held at zero from below, so "-4" gives 0.
    const struct
    {
        QString argument;
        int runs;
    } counts[] = {{"", 3}, {"abc", 3}, {"2.5", 3}, {"+2", 2}, {"0", 0}, {"12", 12}, {"-4", 0}};
    for (const auto& c : counts)
        EXPECT_EQ(benchRunCount(c.argument), c.runs) << c.argument.toStdString();
}

TEST(PolishBench, MedianAndNinetiethPercentile)
{
    // Both figures are picked from the sorted values and not interpolated, so exact comparison
    // works. Four values give the upper middle one, 3.0 and not 2.5. For 1 to 10 the expected 6
    // and 10 sit at the zero-based positions 10/2 = 5 and 10*9/10 = 9.
    const struct
    {
        std::vector<double> seconds;
        double median;
        double p90;
    } cases[] = {
        {{1.0, 3.0, 2.0}, 2.0, 3.0},
        {{4.0, 1.0, 3.0, 2.0}, 3.0, 4.0},
        {{5.0}, 5.0, 5.0},
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 6.0, 10.0},
    };
    for (const auto& c : cases) {
        const BenchFigures figures = benchFigures(c.seconds);
        EXPECT_EQ(figures.median, c.median);
        EXPECT_EQ(figures.p90, c.p90);
    }
    // No values means no figure. NaN is unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(benchFigures({}).median));
    EXPECT_TRUE(std::isnan(benchFigures({}).p90));
}

TEST(PolishBench, TheBenchLine)
{
    // The single times keep the order of the runs although the median comes from sorted values.
    // Equal providers are merged with a count, and the failure is counted apart from the three
    // times.
    const ChoiceRuns runs{{1.0, 3.0, 2.0}, {"Prov", "other Prov", "Prov"}, 1};
    EXPECT_EQ(
        benchLine("m@latency", runs),
        QString("m@latency").leftJustified(44) +
            " 中位 2.00s  p90 3.00s  各次 1.00 3.00 2.00  失败 1  服务商 Prov×2, other Prov×1");
    // A choice without a single measured run still gets its line: NaN prints as "nan" in front of
    // the unit, and both lists stay empty.
    EXPECT_EQ(benchLine("m", ChoiceRuns{}),
              QString("m").leftJustified(44) + " 中位 nans  p90 nans  各次   失败 0  服务商 ");
}

TEST(PolishBench, TheReportMarksWhatThePolisherWouldNotUse)
{
    // The result has no provider and no completion count, so the header shows a question mark and
    // a dash in their places.
    TranscriptPolisher::Result result;
    result.model = "served";
    result.seconds = 1.234;
    result.usage = JsonObject{{"prompt_tokens", 120}, {"cost", "0.0004"}};
    // One text for each way a sentence can end: accepted, missing, failed by the polisher's check
    // because Chinese came back as English, and empty, which is printed without a remark. The
    // fifth has no sentence to belong to and is ignored.
    result.texts = {"把按钮改大一点。", TranscriptPolisher::kMissingMarker,
                    "Replace the text here with an explanation in Chinese.", "", "extra"};
    EXPECT_EQ(polishReport(kSentences, result),
              QStringList({"模型 served（?），耗时 1.23s，输入 120 / 输出 - token，费用 $0.0004",
                           "  原：把按钮改大一点\n  新：把按钮改大一点。\n",
                           "  原：颜色也不对\n  新：（缺，用原文）\n",
                           "  原：这里的文字要换成中文的说明\n  新：Replace the text here with an "
                           "explanation in Chinese.（未通过检查，用原文）\n",
                           "  原：就这样吧\n  新：\n"}));
}

TEST_F(PolishBenchLoopback, OneRequestForTheNamedModel)
{
    // The reply's keys are the sentences' positions counted from 1.
    m_mock.script(
        TranscriptPolisher::kDirectPath,
        MockBackend::Answer{.body = chatAnswer("m1", QString("Prov"),
                                               R"({"1": "把按钮改大一点。", "2": "颜色也不对。",
                                                           "3": "这里的文字要换成中文的说明。", "4": "就这样吧。"})")
                                        .toStdString()});
    const QStringList printed = run({"quillon", "--polish", "/unused", "m1"});
    // One header and four sentences. This has to be an ASSERT because the entries are indexed
    // below.
    ASSERT_EQ(printed.size(), 5) << printed.join('\n').toStdString();
    // The request is really timed, so only the shape of the seconds can be matched.
    EXPECT_TRUE(QRegularExpression(
                    R"(^模型 m1（Prov），耗时 \d+\.\d\ds，输入 120 / 输出 30 token，费用 \$-$)")
                    .match(printed[0])
                    .hasMatch())
        << printed[0].toStdString();
    EXPECT_EQ(printed[4], "  原：就这样吧\n  新：就这样吧。\n");
    const auto received = m_mock.lastTo(TranscriptPolisher::kDirectPath);
    ASSERT_TRUE(received);
    const JsonObject body = parseJson(QByteArray::fromStdString(received->body))->toObject();
    EXPECT_EQ(body["model"].toString(), "m1");
}

TEST_F(PolishBenchLoopback, TheBenchRunsEveryChoiceInTurnAndCountsFailures)
{
    // Two runs of two choices make four calls, one choice after the other: calls 1 and 2 belong to
    // m1@latency, 3 and 4 to other. The failing second call therefore counts against m1@latency.
    int calls = 0;
    m_mock.script(TranscriptPolisher::kDirectPath, [&calls](const MockBackend::Received&) {
        // The second request fails; the others are answered by another model than asked for.
        if (++calls == 2)
            return MockBackend::Answer{.status = 503, .body = R"({"error": "busy"})"};
        return MockBackend::Answer{.body = chatAnswer("other", QString("Prov"),
                                                      R"({"1": "a", "2": "b", "3": "c", "4": "d"})")
                                               .toStdString()};
    });
    const QStringList printed =
        run({"quillon", "--polish-bench", "/unused", "2", "m1@latency", "other"});
    ASSERT_EQ(printed.size(), 3) << printed.join('\n').toStdString();
    EXPECT_TRUE(printed[0].startsWith("  m1@latency 失败: ")) << printed[0].toStdString();
    // One time is left after the failure. The provider is preceded by the served model, "other",
    // because it differs from the "m1" asked for; the next line has the bare provider because
    // there the two agree.
    EXPECT_TRUE(
        QRegularExpression(
            R"(^m1@latency +中位 \d\.\d\ds  p90 \d\.\d\ds  各次 \d\.\d\d  失败 1  服务商 other Prov×1$)")
            .match(printed[1])
            .hasMatch())
        << printed[1].toStdString();
    EXPECT_TRUE(printed[2].endsWith("  失败 0  服务商 Prov×2")) << printed[2].toStdString();
    EXPECT_EQ(calls, 4);

    // The first request belongs to m1@latency, and the part after the @ travels as the provider's
    // sort.
    const std::vector<MockBackend::Received> received = m_mock.received();
    ASSERT_EQ(received.size(), 4u);
    const JsonObject first = parseJson(QByteArray::fromStdString(received[0].body))->toObject();
    EXPECT_EQ(first["provider"]["sort"].toString(), "latency");
}

TEST_F(PolishBenchLoopback, ABenchWithoutChoicesSendsNothing)
{
    // The 3 is the run count, so no model is left to ask.
    EXPECT_TRUE(run({"quillon", "--polish-bench", "/unused", "3"}).isEmpty());
    EXPECT_TRUE(m_mock.received().empty());
}

TEST(PolishCommand, ExitStatusesOfTheCommand)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeAtomically(
        folder.filePath("transcript.json"),
        R"({"model": "cloud-c1", "segments": [{"start": 0, "end": 1, "text": "hi"}]})"));
    // The child would otherwise inherit direct mode and a real key from the machine running the
    // tests, and could send a real request.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QUILLON_DIRECT");
    environment.remove("OPENROUTER_API_KEY");
    // Only the unreadable transcript gives status 1 here. A polish that fails for want of a key
    // reports it on standard output and still exits with 0.
    const struct
    {
        QStringList arguments;
        int status;
        QString output;
    } cases[] = {
        {{"--polish", folder.filePath("missing")}, 1, "读不到 transcript.json\n"},
        {{"--polish", folder.path()},
         0,
         "失败: No key for the direct polish (set OPENROUTER_API_KEY)\n"},
        {{"--polish-bench", folder.path(), "1"}, 0, ""},
    };
    for (const auto& c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLON_EXECUTABLE), c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), c.status) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), c.output);
    }
}
