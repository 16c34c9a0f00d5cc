// The direct polish over a scripted transport in virtual time: the exchange with the
// chat-completions API, its one retry, its failures, the hedged pair of requests and the direct
// road through the polish.
#include "text/DirectPolish.h"

#include "services/CloudGate.h"
#include "services/UrlError.h"
#include "tests/text/PolishTestSupport.h"
#include "text/PolishFailure.h"
#include "text/PolishPrompt.h"
#include "text/TranscriptPolisher.h"

using namespace quillon;
using namespace quillon::TranscriptPolisher;
using namespace quillon::testing;

namespace {

// Scripted replies and the log of sent requests are both looked up by this path, so a test that
// spelled it differently would find neither.
const QString kChatPath = QString::fromLatin1(kDirectPath);

// The content is itself JSON text, the numbered sentences, carried as a string inside the outer
// reply; writeJson escapes it, so R"({"1": "Fine."})" arrives as a string and not as a nested
// object. "choices" is inserted after the extra fields are copied, so an extra field of that name
// would be overwritten.
QByteArray chatReply(const QString& content, const JsonObject& extra = {})
{
    JsonObject reply = extra;
    reply.insert("choices", JsonArray{JsonObject{{"message", JsonObject{{"content", content}}}}});
    return writeJson(reply);
}

// Tests script m_transport, start a task through run() or request(), then unwrap the outcome with
// answered() or failureOf(), depending on which ending they expect. Time comes from m_time, so
// replies that take seconds cost no real waiting.
class DirectRequest : public ScriptedPolishTest
{
protected:
    // Drives the task to its end on the virtual clock and notes how far that clock moved. An
    // unfinished task is reported here, but the outcome is still returned, so callers go on to
    // read it.
    template<typename T> std::shared_ptr<TaskOutcome<T>> run(Task<T> task)
    {
        const double startedAt = m_time.now();
        auto outcome = runInVirtualTime(m_time, std::move(task));
        m_took = m_time.now() - startedAt;
        EXPECT_TRUE(outcome->done);
        return outcome;
    }

    using Outcome = std::shared_ptr<TaskOutcome<Read<TranscriptPolisher::Result>>>;

    // The defaults give a valid model and key, so a test names only what it varies. The empty
    // second argument keeps screen text out of the request.
    Outcome request(const QStringList& sentences, const QString& model = "first/model",
                    const QString& key = "sk-test")
    {
        return run(directRequest(sentences, "", model, key));
    }

    // The result of a request that must succeed.
    static TranscriptPolisher::Result answered(const Outcome& outcome)
    {
        // A failed read is recorded with its description and replaced by an empty result, so the
        // test carries on and its later expectations also report, without dereferencing a missing
        // value.
        Read<TranscriptPolisher::Result> read = outcome->get();
        if (!read) {
            ADD_FAILURE() << "failed: " << read.error().description().toStdString();
            return {};
        }
        return std::move(*read);
    }

    // The failure of a request that must fail with a polish failure.
    static Failure failureOf(const Outcome& outcome)
    {
        const Read<TranscriptPolisher::Result> read = outcome->get();
        // An unexpected success has already failed the test by the time noKey is returned; the
        // value only gives the caller something to compare.
        if (read) {
            ADD_FAILURE() << "no failure";
            return Failure::noKey();
        }
        return read.error();
    }

    double m_took = 0; // virtual seconds of the last run
};

} // namespace

TEST_F(DirectRequest, TheExchange)
{
    m_store->setDouble("polishTimeout", 3.5);
    // The last argument is the reply's delay in virtual seconds, which has to come back as
    // result.seconds below. The fields beside "choices" feed the model, provider and usage of the
    // result.
    m_transport.reply(kChatPath, 200,
                      chatReply(R"({"1": "Hello there."})",
                                {{"model", "served/model"},
                                 {"provider", "SomeHost"},
                                 {"usage", JsonObject{{"prompt_tokens", 12}, {"cost", 0.001}}}}),
                      0.4);
    const TranscriptPolisher::Result result = answered(request({"hello there"}));
    EXPECT_EQ(result.texts, QStringList({"Hello there."}));
    EXPECT_EQ(result.model, "served/model");
    EXPECT_EQ(result.provider, "SomeHost");
    EXPECT_EQ(result.usage, (JsonObject{{"prompt_tokens", 12}, {"cost", 0.001}}));
    EXPECT_NEAR(result.seconds, 0.4, 1e-9);

    const auto sent = m_transport.sentTo(kChatPath);
    // An ASSERT and not an EXPECT, because the lines below index sent[0] and must not run when
    // nothing was sent.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url.scheme(), "https");
    EXPECT_EQ(sent[0].method, "POST");
    // The setting stored at the top of the test has to reach the transport as this request's own
    // timeout.
    EXPECT_DOUBLE_EQ(sent[0].timeoutSeconds, 3.5);
    EXPECT_EQ(sent[0].header("Authorization"), QByteArray("Bearer sk-test"));
    EXPECT_EQ(sent[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(sent[0].header("X-Title"), QByteArray("Quillon"));
    EXPECT_EQ(sentBody(sent[0]),
              directBody({"hello there"}, "", "first/model", std::nullopt, prompt()));
}

TEST_F(DirectRequest, ReplyWithoutModelNamesTheRequestedOne)
{
    // Keys count from 1 in sentence order. With no extra fields, the model falls back to the one
    // asked for, while provider and usage stay absent and do not become empty values.
    m_transport.reply(kChatPath, 200, chatReply(R"({"1": "A", "2": "B"})"));
    const TranscriptPolisher::Result result = answered(request({"a", "b"}));
    EXPECT_EQ(result.model, "first/model");
    EXPECT_EQ(result.provider, std::nullopt);
    EXPECT_EQ(result.usage, std::nullopt);
}

TEST_F(DirectRequest, OneRetryForAModelThatMustReason)
{
    // It takes a 400 whose body says that reasoning is mandatory to earn the second request; the
    // plain "bad request" 400 in FailuresOfTheReply ends as an http failure.
    m_transport.reply(kChatPath, 400, R"({"error": "Reasoning is mandatory for this endpoint"})");
    // Scripted replies are used in the order they were added, so this one answers the retry.
    m_transport.reply(kChatPath, 200, chatReply(R"({"1": "Fine."})"));
    EXPECT_EQ(answered(request({"fine"})).texts, QStringList({"Fine."}));
    const auto sent = m_transport.sentTo(kChatPath);
    ASSERT_EQ(sent.size(), 2u);
    const JsonObject retry = sentBody(sent[1]);
    EXPECT_EQ(retry["reasoning"], JsonValue(JsonObject{{"effort", "minimal"}, {"exclude", true}}));
    EXPECT_EQ(retry["max_tokens"].toInteger(), 256 + 2000);
    // The retry changes the reasoning and the token limit, here 2256, but asks the same question
    // with the same key.
    EXPECT_EQ(retry["messages"], sentBody(sent[0])["messages"]);
    EXPECT_EQ(sent[1].header("Authorization"), sent[0].header("Authorization"));
}

TEST_F(DirectRequest, ASecondRefusalIsAnHttpFailure)
{
    // One scripted reply serves both requests here, so the retry meets the same refusal. The count
    // of two below proves that it is not retried again, even though the text would qualify.
    m_transport.reply(kChatPath, 400, "Reasoning is mandatory");
    const Failure failure = failureOf(request({"fine"}));
    EXPECT_EQ(failure.kind(), Failure::Kind::http);
    EXPECT_EQ(failure.status(), 400);
    EXPECT_EQ(m_transport.sentTo(kChatPath).size(), 2u);
}

TEST_F(DirectRequest, FailuresOfTheReply)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray body;
        Failure::Kind kind;
        QString text;
    };
    // Each request has three sentences. When the reply has no usable content string, the failure's
    // text is the whole body; when it has one, the text is just that content. The last row answers
    // one sentence of three and is refused, whereas two of three are accepted in
    // TheDirectRoadThroughThePolish. Bytes that are not UTF-8 leave an empty text but keep the
    // status.
    const Case cases[] = {
        {"a plain refusal", 400, "bad request", Failure::Kind::http, "bad request"},
        {"a server error", 503, "OpenRouter is down", Failure::Kind::http, "OpenRouter is down"},
        {"not an HTTP reply", 0, "", Failure::Kind::http, ""},
        {"a body that is not UTF-8", 502, "\xff\xfe", Failure::Kind::http, ""},
        {"no choices", 200, R"({"choices": []})", Failure::Kind::badOutput, R"({"choices": []})"},
        {"content not a string", 200, R"({"choices": [{"message": {"content": 1}}]})",
         Failure::Kind::badOutput, R"({"choices": [{"message": {"content": 1}}]})"},
        {"an answer without an object", 200, chatReply("I cannot help"), Failure::Kind::badOutput,
         "I cannot help"},
        {"most sentences missing", 200, chatReply(R"({"1": "only"})"), Failure::Kind::badOutput,
         R"({"1": "only"})"},
    };
    for (const Case& c : cases) {
        // A transport for each case keeps one case's reply from answering the next. The scope is
        // declared after the transport, so it ends first and never outlives the object it refers
        // to.
        ScriptedTransport own;
        ScopedHttpTransport scoped(own);
        own.reply(kChatPath, c.status, c.body);
        const Failure failure = failureOf(request({"one", "two", "three"}));
        EXPECT_EQ(failure.kind(), c.kind) << c.name;
        EXPECT_EQ(failure.text(), c.text) << c.name;
        // Only http failures carry a status; a badOutput came with a 200 and reports 0.
        EXPECT_EQ(failure.status(), c.kind == Failure::Kind::http ? c.status : 0) << c.name;
    }
    // The phrase does not occur in the body given here, so it has to come from description()
    // itself.
    EXPECT_TRUE(
        Failure::http(503, "OpenRouter is down").description().contains("provider is down"));
}

TEST_F(DirectRequest, OtherErrorsPassThrough)
{
    // A body that is not JSON at all is a different kind from JSON of the wrong shape, which is
    // badOutput.
    m_transport.reply(kChatPath, 200, "not json");
    const Failure malformed = failureOf(request({"a"}));
    EXPECT_EQ(malformed.kind(), Failure::Kind::malformedJson);
    EXPECT_FALSE(malformed.description().isEmpty());

    // A second transport, so that the "not json" reply scripted above cannot answer this request.
    ScriptedTransport timingOut;
    ScopedHttpTransport scoped(timingOut);
    timingOut.fail(kChatPath, UrlError::timedOut, 5);
    const Failure unanswered = failureOf(request({"a"}));
    EXPECT_EQ(unanswered.kind(), Failure::Kind::transport);
    EXPECT_EQ(unanswered.description(), "URL error -1001: scripted");
    // The failure is scripted to arrive after 5 virtual seconds, and m_took covers the whole run,
    // hence a wider tolerance than the one used for result.seconds.
    EXPECT_NEAR(m_took, 5, 0.11);
}

TEST_F(DirectRequest, AnEmptyKeySendsNothing)
{
    // The missing key has to be noticed before the transport is reached, which the empty log below
    // confirms.
    EXPECT_EQ(failureOf(request({"a"}, "m", "")).kind(), Failure::Kind::noKey);
    EXPECT_TRUE(m_transport.sent().empty());
}

TEST_F(DirectRequest, HedgedOverTheTransport)
{
    // The first request answers after 2 s; the fallback, sent at 1.5 s, after 0.4 s of its own.
    m_transport.reply(kChatPath, 200, chatReply(R"({"1": "Slow."})"), 2.0);
    // The fallback is done at 1.5 + 0.4 = 1.9 s, just ahead of the first request's 2.0 s. A slower
    // reply here would let the first request win.
    m_transport.reply(kChatPath, 200, chatReply(R"({"1": "Quick."})"), 0.4);
    const TranscriptPolisher::Result result = answered(run(polishDirect({"x"}, "", "sk-test")));
    EXPECT_EQ(result.texts, QStringList({"Quick."}));
    // Neither reply names a model, so the result carries the model that was asked for, which shows
    // which request won.
    EXPECT_EQ(result.model, kFallbackModel);
    // The time is the winner's own 0.4 s, not the 1.9 s since the pair began.
    EXPECT_NEAR(result.seconds, 0.4, 1e-9);
    const auto sent = m_transport.sentTo(kChatPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sentBody(sent[0])["model"].toString(), kDefaultModel);
    EXPECT_EQ(sentBody(sent[1])["model"].toString(), kFallbackModel);
    // Once the fallback has won, the first request must be cancelled and not left running.
    EXPECT_TRUE(sent[0].cancel.isCancelled());
}

TEST_F(DirectRequest, TheFallbackModelAlone)
{
    // With the fallback chosen as the main model there is no second model to hedge with. The 3 s
    // reply is well past the 1.5 s mark, and still just one request goes out.
    m_store->setString("polishModel", kFallbackModel);
    m_transport.reply(kChatPath, 200, chatReply(R"({"1": "Done."})"), 3.0);
    EXPECT_EQ(answered(run(polishDirect({"x"}, "", "sk-test"))).texts, QStringList({"Done."}));
    const auto sent = m_transport.sentTo(kChatPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sentBody(sent[0]).contains("models"));
}

TEST_F(DirectRequest, TheDirectRoadThroughThePolish)
{
    ScopedEnvironment directMode("QUILLON_DIRECT", QByteArray("1"));
    ScopedEnvironment directKey("OPENROUTER_API_KEY", QByteArray("sk-test"));
    // The gate asks for a sign-in, yet the polish below succeeds: the direct road does not depend
    // on it.
    CloudGate::Hook gate(CloudGate::Block::signIn);
    // Choosing the fallback model keeps this test to a single request per polish.
    m_store->setString("polishModel", kFallbackModel);
    // Sentence 2 is left out on purpose. Two of three is enough for the answer to be accepted, and
    // the missing sentence keeps its original text.
    m_transport.reply(
        kChatPath, 200,
        chatReply(R"({"1": "First one.", "3": "Third one."})", {{"model", "served"}}));
    const TranscriptOutput transcript = transcriptOf({"first one", "second one", "third one"});
    auto diagnostics = std::make_shared<RecordingDiag>();
    const Polished polished = run(polish(transcript, "Screen", QString("rec-1"), false,
                                         Tone::formal, QString("note"), diagnostics, nullptr))
                                  ->get();
    EXPECT_EQ(polished.error, std::nullopt);
    EXPECT_EQ(textsOf(polished.transcript),
              QStringList({"First one.", "second one", "Third one."}));
    EXPECT_EQ(polished.transcript.polishModel, "served");
    // The note passed to polish() is not used on this road: it is neither reported as applied nor,
    // as checked below, placed in the user message.
    EXPECT_EQ(polished.transcript.noteApplied, std::nullopt);
    EXPECT_FALSE(diagnostics->lockedSnapshot().contains("polish_breaks"));
    EXPECT_TRUE(m_transport.sentTo("/api/polish").empty());
    const QString user = sentBody(m_transport.sentTo(kChatPath).at(0))["messages"]
                             .toArray()[1]["content"]
                             .toString();
    EXPECT_TRUE(user.startsWith("<screen>\nScreen\n</screen>"));
    EXPECT_FALSE(user.contains("note"));

    // Added after the first reply was used, so it answers the next request. A failed polish hands
    // back the transcript unchanged, together with an error to show.
    m_transport.reply(kChatPath, 500, "OpenRouter failed");
    const Polished failed = run(polish(transcript, "", std::nullopt, false, std::nullopt,
                                       std::nullopt, nullptr, nullptr))
                                ->get();
    EXPECT_EQ(failed.transcript, transcript);
    EXPECT_EQ(failed.error,
              L("polish.failed", {Failure::http(500, "OpenRouter failed").description()}));

    // No reply at all: the transport's account, as the polish has always shown it.
    m_transport.fail(kChatPath, UrlError::cannotConnectToHost);
    const Polished unanswered = run(polish(transcript, "", std::nullopt, false, std::nullopt,
                                           std::nullopt, nullptr, nullptr))
                                    ->get();
    EXPECT_EQ(unanswered.transcript, transcript);
    EXPECT_EQ(unanswered.error, L("polish.failed", {QString("URL error -1004: scripted")}));
}
