// The learn-words stub: its catalogue answers pair by pair as the check relies on, it records
// every question, its slow replies can be cancelled, and the real learner's settling asks it
// through the learner's hook and learns what it accepts.
#include "diagnostics/learning/LearnWordsStub.h"
#include "diagnostics/learning/LearnCheckSupport.h"

#include "core/VirtualTime.h"
#include "services/L.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;
using quillon::testing::runInVirtualTime;

namespace {

struct Learned
{
    bool learn;
    std::optional<QString> term;
    bool operator==(const Learned&) const = default;
};

class LearnWordsStubTest : public ::testing::Test
{
protected:
    std::vector<Learned> ask(const LearnWordsReply& reply, const LearnWordsQuestion& question,
                             bool* decided = nullptr)
    {
        auto outcome = runInVirtualTime(m_time, reply(question));
        EXPECT_TRUE(outcome->done);
        const Backend::Reply<Backend::LearnWordsAnswer> answered = outcome->get();
        EXPECT_TRUE(answered);
        const Backend::LearnWordsAnswer answer = answered.valueOr({});
        if (decided)
            *decided = answer.decided;
        std::vector<Learned> results;
        for (const auto& result : answer.results)
            results.push_back({result.learn, result.term});
        return results;
    }

    VirtualTime m_time;
};

const Learned kNo{false, std::nullopt};

} // namespace

TEST_F(LearnWordsStubTest, EachReplyAnswersEveryPairOnItsOwn)
{
    struct Case
    {
        const char* name;
        LearnWordsReply reply;
        LearnWordsQuestion question;
        std::vector<Learned> expected;
        bool decided = true;
    } cases[] = {
        {"GLM only where the to-text has it",
         replyGLM(),
         {{"a", "x"}, {"JRM", "GLM-4"}, {"b", "y"}},
         {kNo, {true, "GLM"}, kNo}},
        {"decline all", replyDeclineAll(), {{"a", "x"}, {"b", "y"}}, {kNo, kNo}},
        {"undecided: the same results, not decided",
         replyUndecided(),
         {{"a", "x"}, {"b", "y"}},
         {kNo, kNo},
         false},
        {"cerebras only for exactly cerebras",
         replyCerebrasOnly(),
         {{"ServerBrush", "cerebras"}, {"x", "cerebras api"}},
         {{true, "cerebras"}, kNo}},
        {"cerebras for anything", replyCerebrasAll(), {{"x", "y"}}, {{true, "cerebras"}}},
        {"the first test of Jianying wins",
         replyJianying(),
         {{"a", u"剪映和月之暗面"_qs}, {"b", u"月之"_qs}, {"c", "d"}},
         {{true, u"剪映"_qs}, {true, u"月之暗面"_qs}, kNo}},
        {"Tongyi", replyTongyi(), {{"a", u"文心一言"_qs}}, {{true, u"文心"_qs}}},
        {"the sample name",
         replyPersonName(),
         {{u"车井群"_qs, u"成井俊二怎么"_qs}, {"a", "b"}},
         {{true, u"成井俊二"_qs}, kNo}},
        {"a fixed term", replyFixedTerm(u"接口"_qs), {{"a", "b"}}, {{true, u"接口"_qs}}},
        {"no fixed term", replyFixedTerm(std::nullopt), {{"a", "b"}}, {kNo}},
        {"an empty question", replyAcceptAll(), {}, {}},
        {"accept all keeps each to-text",
         replyAcceptAll(),
         {{"a", "x"}, {"b", "y"}},
         {{true, "x"}, {true, "y"}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool decided = !c.decided;
        EXPECT_EQ(ask(c.reply, c.question, &decided), c.expected);
        EXPECT_EQ(decided, c.decided);
    }
}

TEST_F(LearnWordsStubTest, RefusalsFailAsTheBackendDoes)
{
    for (const auto& [reply, status, body] :
         {std::tuple{replyRateLimited(), 429, R"({"error":"rate_limited"})"},
          {replyTooLarge(), 413, R"({"error":"too_large"})"}}) {
        auto outcome = runInVirtualTime(m_time, reply({{"a", "b"}}));
        ASSERT_TRUE(outcome->done);
        const Backend::Reply<Backend::LearnWordsAnswer> refused = outcome->get();
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().isHttp(status));
        EXPECT_EQ(refused.error().body(), QString::fromUtf8(body));
    }
}

TEST_F(LearnWordsStubTest, ASlowReplyWaitsAndCanBeCancelled)
{
    auto slow = std::make_shared<
        quillon::testing::TaskOutcome<Backend::Reply<Backend::LearnWordsAnswer>>>();
    spawn(mainExecutor(),
          quillon::testing::captureOutcome(replyCerebrasAll(1.0)({{"a", "b"}}), slow));
    m_time.advance(0.9);
    EXPECT_FALSE(slow->done);
    m_time.advance(0.2);
    ASSERT_TRUE(slow->done);
    EXPECT_TRUE(slow->value && *slow->value);

    CancelToken cancel;
    auto cancelled = std::make_shared<
        quillon::testing::TaskOutcome<Backend::Reply<Backend::LearnWordsAnswer>>>();
    spawn(
        mainExecutor(),
        quillon::testing::captureOutcome(replyCerebrasAll(1.0)({{"a", "b"}}), cancelled), [] {},
        cancel);
    m_time.advance(0.5);
    cancel.cancel();
    m_time.advance(1.0);
    EXPECT_FALSE(cancelled->value);
}

TEST_F(LearnWordsStubTest, RecordsEveryQuestion)
{
    LearnWordsStub stub(replyAcceptAll());
    EXPECT_EQ(stub.callCount(), 0);
    EXPECT_FALSE(stub.lastCallPairs());
    runInVirtualTime(m_time, stub.answer({{"a", "x"}, {"b", "y"}}));
    runInVirtualTime(m_time, stub.answer({}));
    runInVirtualTime(m_time, stub.answer({{"JRM", "GLM"}}));
    EXPECT_EQ(stub.callCount(), 3);
    EXPECT_EQ(stub.callPairs(0), QStringList({u"a→x"_qs, u"b→y"_qs}));
    EXPECT_EQ(stub.callPairs(1), QStringList());
    EXPECT_EQ(stub.lastCallPairs(), QStringList{u"JRM→GLM"_qs});
}

// The stub in the learner's hook: an unsure correction waits for the answer, then the accepted
// word is learned with its notice and stays tentative while the paste is tracked.
TEST_F(LearnWordsStubTest, TheLearnerAsksThroughTheHookAndLearnsTheAcceptedWord)
{
    LearnScene scene;
    LearnWordsStub stub(replyCerebrasOnly());
    scene.hooks.learnWords = stub.hook();
    scene.setModelAsking(true);
    const QString pasted = u"我们试一下 ServerBrush 的接口"_qs;
    scene.settler->settleWatch({91,
                                pasted,
                                u"我们试一下 cerebras 的接口"_qs,
                                {pasted},
                                WatchVersion::Stage::live,
                                true,
                                std::nullopt});
    EXPECT_TRUE(scene.lists().terms.isEmpty());
    EXPECT_FALSE(scene.shownNotice());
    m_time.advance(0.3);
    EXPECT_EQ(stub.callCount(), 1);
    EXPECT_EQ(stub.lastCallPairs(), QStringList{u"ServerBrush→cerebras"_qs});
    EXPECT_EQ(scene.lists().terms, QStringList{"cerebras"});
    EXPECT_EQ(scene.shownNotice(),
              toastText({"cerebras"}, scene.separator, QStringLiteral("learn.added")));
    EXPECT_TRUE(Vocabulary::terms().isEmpty());
    EXPECT_EQ(scene.lists().tentative, QStringList{"cerebras"});
}
