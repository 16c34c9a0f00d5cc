/*
 * Checks how --cloud-stream reads its options, what it prints and reports, and what it sends to
 * mock cloud services, and also what --replay prints. The option cases call the parser directly
 * and need no session. The others share CloudStreamRun: run() drives the command on the main loop
 * and leaves the two captured streams in m_output and m_errors, and report() reads the JSON the
 * command wrote. A test therefore calls run() first, and report() has content only if the list
 * passed --json with m_reportPath.
 */
#include "diagnostics/speech/CloudStreamCommands.h"

#include "core/Json.h"
#include "tests/speech/CloudSessionSupport.h"
#include "tests/support/MockCloudFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

using quillon::testing::ScopedEnvironment;

// Puts the program name in front, as in a real argument list, so the cases can start with the
// switch itself.
Arguments arguments(QStringList list, bool useVocabulary = false)
{
    list.prepend(QStringLiteral("quillon"));
    return Arguments(list, useVocabulary);
}

TEST(CloudStreamOptions, PositionsAndOptions)
{
    struct Case
    {
        QStringList list;
        double pace;
        std::optional<QString> report;
        JsonObject overrides;
        bool tokens;
        // Empty when the list names no provider, which is distinct from naming the default one.
        std::optional<CloudProvider> provider;
    };
    // The pace is the optional second position after the switch, and 1.0 stands in when it is
    // absent or unusable: "0", "nan" and "-2" all give 1.0, while "0.5" is kept. When --provider
    // is repeated the first one counts, so the unknown "x" after "elevenlabs" is not refused. A
    // --provider at the end of the list, with no value, reads as if it were not there.
    const std::vector<Case> cases{
        {{"--cloud-stream", "a.wav", "--json", "out.json"}, 1.0, "out.json", {}, false, {}},
        {{"--cloud-stream", "a.wav", "2", "--soniox"}, 2.0, std::nullopt, {}, false, {}},
        {{"--cloud-stream", "a.wav", "--tokens", "--soniox", R"({"model":null})"},
         1.0,
         std::nullopt,
         JsonObject{{"model", nullptr}},
         true,
         {}},
        {{"--cloud-stream", "a.wav", "4", "--provider", "elevenlabs", "--provider", "x"},
         4.0,
         std::nullopt,
         {},
         false,
         CloudProvider::elevenlabs},
        {{"--cloud-stream", "a.wav", "--provider"}, 1.0, std::nullopt, {}, false, {}},
        // A pace whose pause between pieces would never end streams in real time.
        {{"--cloud-stream", "a.wav", "0"}, 1.0, std::nullopt, {}, false, {}},
        {{"--cloud-stream", "a.wav", "nan"}, 1.0, std::nullopt, {}, false, {}},
        {{"--cloud-stream", "a.wav", "-2"}, 1.0, std::nullopt, {}, false, {}},
        {{"--cloud-stream", "a.wav", "0.5"}, 0.5, std::nullopt, {}, false, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.list.join(u' ').toStdString());
        const auto parsed = parseCloudStreamOptions(arguments(row.list));
        // The parser returns either options or a message. The assertion stops the case here,
        // because std::get on the other alternative would throw.
        ASSERT_TRUE(std::holds_alternative<CloudStreamOptions>(parsed));
        const CloudStreamOptions& options = std::get<CloudStreamOptions>(parsed);
        EXPECT_EQ(options.file, "a.wav");
        EXPECT_EQ(options.pace, row.pace);
        EXPECT_EQ(options.reportPath, row.report);
        EXPECT_EQ(options.sonioxOverrides, row.overrides);
        EXPECT_EQ(options.keepTokens, row.tokens);
        EXPECT_EQ(options.provider, row.provider);
    }
    struct Refusal
    {
        QStringList list;
        QString message;
    };
    const QString soniox = "--soniox 后面要跟一个 JSON 对象";
    const QString provider = "--provider 只能是 soniox 或 elevenlabs";
    // "[1]" and "5" are valid JSON but not objects, so they get the same message as the broken
    // text. Provider names are matched by case: "Soniox" is refused although "soniox" is accepted.
    for (const Refusal& row : std::vector<Refusal>{
             {{"--cloud-stream", "a.wav", "--soniox", "[1]"}, soniox},
             {{"--cloud-stream", "a.wav", "--soniox", "5"}, soniox},
             {{"--cloud-stream", "a.wav", "--soniox", "{broken"}, soniox},
             {{"--cloud-stream", "a.wav", "--provider", "Soniox"}, provider},
         }) {
        SCOPED_TRACE(row.list.join(u' ').toStdString());
        const auto parsed = parseCloudStreamOptions(arguments(row.list));
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_EQ(std::get<QString>(parsed), row.message);
    }
}

// Runs the commands against the mock services of the base fixture. Each test gets a fresh folder,
// recording and report path, so no report is left over from an earlier test.
class CloudStreamRun : public quillon::testing::MockCloudFixture
{
protected:
    CloudStreamRun()
        : MockCloudFixture(QStringLiteral("cloud-stream-XXXXXX"))
    {
        // The provider's answer is set up before any test body runs, so a test that needs no other
        // answer can call run() at once.
        sonioxSaysHello();
    }

    // Returns the command's exit status and replaces the output kept from the run before. A test
    // that runs twice must check the first output before the second call. The command gets 20
    // seconds on the main loop.
    int run(QStringList list, bool useVocabulary = false)
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status =
            quillon::testing::runOnMainLoop(runCloudStream(arguments(list, useVocabulary)), 20)
                ->get();
        m_output = QString::fromStdString(::testing::internal::GetCapturedStdout());
        m_errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
        return status;
    }

    // A report that is absent, unreadable or not an object comes back as an empty object. Checks
    // on its fields then see default values, which is why a test should also check a field that
    // must be present.
    JsonObject report() const
    {
        QFile file(m_reportPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const Result<JsonValue> parsed = parseJson(file.readAll());
        return parsed && parsed->isObject() ? parsed->toObject() : JsonObject();
    }

    // These initializers use m_folder, which belongs to the base class and so exists before any
    // member here is built. m_reportPath is only a name until a command writes to it.
    const QString m_wav = quillon::testing::spokenFile(m_folder, QStringLiteral("hello"));
    const QString m_reportPath = m_folder.filePath(QStringLiteral("report.json"));
    // Unsets the key for the length of the test. Otherwise a key in the developer's own
    // environment would reach the command, and the failure expected for elevenlabs would not
    // occur.
    ScopedEnvironment m_elevenKey{"ELEVENLABS_API_KEY", std::nullopt};
    QString m_output;
    QString m_errors;
};

TEST_F(CloudStreamRun, StreamsAFileAndReportsWhatCameBack)
{
    ASSERT_EQ(run({"--cloud-stream", m_wav, "8", "--json", m_reportPath, "--tokens"}), 0);
    EXPECT_TRUE(
        m_errors.startsWith("词表：空（调试命令默认不带；要带调试版的词表加 --use-vocabulary）\n"));
    EXPECT_TRUE(m_output.contains("8.0 倍速；停止后")) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("  Hello.")) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("语言: en 模型: cloud-c1"));
    const JsonObject written = report();
    EXPECT_TRUE(written.value("ok").toBool());
    EXPECT_TRUE(written.value("error").isNull());
    EXPECT_EQ(written.value("speed").toDouble(), 8);
    EXPECT_EQ(written.value("model").toString(), "cloud-c1");
    ASSERT_EQ(written.value("segments").toArray().size(), 1u);
    EXPECT_EQ(written.value("segments").toArray()[0]["text"].toString(), "Hello.");
    // The final tokens as the provider sent them, its marker too.
    const JsonArray tokens = written.value("tokens").toArray();
    // Three tokens but one segment: the third token is the marker "<fin>", which the report keeps
    // under --tokens while the segment's text stays "Hello.".
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2]["text"].toString(), "<fin>");
    // Without --screen-text the field is left out altogether, not written as an empty list.
    EXPECT_FALSE(written.contains("screenTerms"));
    EXPECT_GT(written.value("uploadedSeconds").toDouble(), 0);
}

TEST_F(CloudStreamRun, ScreenTextGoesIntoTheContext)
{
    // One stored term, so the list sent to the provider can be told apart into vocabulary and
    // screen words below. It is used because run() gets true for useVocabulary.
    m_vocabularyStore->setTerms({QStringLiteral("Quillon")});
    const QString screen = m_folder.filePath(QStringLiteral("screen.txt"));
    ASSERT_TRUE(writeAtomically(screen, "Kubernetes dashboard for Grafana alerts"));
    ASSERT_EQ(run({"--cloud-stream", m_wav, "8", "--json", m_reportPath, "--screen-text", screen,
                   "--soniox", R"({"enable_language_identification":false})"},
                  true),
              0);
    EXPECT_TRUE(m_errors.contains("词表：调试版自己的（1 个词，--use-vocabulary）"))
        << m_errors.toStdString();
    EXPECT_TRUE(m_errors.contains("屏幕词（")) << m_errors.toStdString();
    const JsonObject written = report();
    const JsonArray terms = written.value("screenTerms").toArray();
    ASSERT_FALSE(terms.empty());
    // The first frame sent to the provider is its configuration, where both the --soniox overrides
    // and the context terms must arrive.
    const JsonObject configuration = m_soniox.frames().front().object();
    // The default of true makes a missing field fail as well: the check passes only if the
    // override was really sent as false.
    EXPECT_FALSE(configuration.value("enable_language_identification").toBool(true));
    const JsonArray sent = configuration.value("context")["terms"].toArray();
    // The vocabulary's single term comes first and the screen's terms follow. If the screen gave 3
    // terms, 4 would be sent, and screenTermsSent would still be 3, since it counts the screen's
    // alone.
    ASSERT_EQ(sent.size(), terms.size() + 1);
    EXPECT_EQ(sent[0].toString(), "Quillon");
    EXPECT_EQ(written.value("screenTermsSent").toInteger(), qint64(terms.size()));
    EXPECT_TRUE(written.value("backstopSwaps").isArray());
    EXPECT_EQ(written.value("backstopSegments").toArray().size(), 1u);
}

TEST_F(CloudStreamRun, AFailedRunReportsItsFailureAndABadOptionReadsNoAudio)
{
    // A session that fails still ends with status 0, because the command did its work and wrote a
    // report; the failure is told in the output and in "ok".
    ASSERT_EQ(
        run({"--cloud-stream", m_wav, "8", "--json", m_reportPath, "--provider", "elevenlabs"}), 0);
    // The session's failure texts name no vendor, this one neither.
    EXPECT_TRUE(m_output.contains("（失败：Cloud transcription: --provider provider 需要环境变量 "
                                  "provider_API_KEY）"))
        << m_output.toStdString();
    const JsonObject written = report();
    // Defaulting to true means an absent "ok", or an absent report, fails here instead of passing
    // as false.
    EXPECT_FALSE(written.value("ok").toBool(true));
    EXPECT_TRUE(written.value("language").isNull());
    EXPECT_TRUE(written.value("model").isNull());
    EXPECT_TRUE(written.value("segments").toArray().empty());
    // The missing key is found before any request goes to the backend.
    EXPECT_EQ(m_backend.received().size(), 0u);

    // Both the file and the option are wrong. That the message is about the option shows the
    // options are checked before the audio is opened.
    EXPECT_EQ(run({"--cloud-stream", m_folder.filePath("missing.wav"), "--soniox", "[]"}), 1);
    EXPECT_EQ(m_output, "--soniox 后面要跟一个 JSON 对象\n");
}

TEST_F(CloudStreamRun, TheReplayPrintsItsSegments)
{
    ::testing::internal::CaptureStdout();
    // run() drives only runCloudStream, so the replay captures its output here itself.
    const int status =
        quillon::testing::runOnMainLoop(runReplay(arguments({"--replay", m_wav})), 20)->get();
    const QString printed = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(printed.contains("重推完成，耗时 ")) << printed.toStdString();
    EXPECT_TRUE(printed.contains(" 秒，1 句\n"));
    EXPECT_TRUE(printed.contains("  Hello.\n"));

    ::testing::internal::CaptureStdout();
    quillon::testing::runOnMainLoop(
        runReplay(arguments({"--replay", m_folder.filePath("none.wav")})));
    // The failure is looked for in standard output, where the successful replay prints its result
    // too.
    const QString failed = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(failed.startsWith("重推失败（")) << failed.toStdString();
}

} // namespace
} // namespace quillon::diagnostics
