// The question about an unsure correction, put to the mock backend on loopback: how each answer
// or failure is recorded in the correction record and what it means for the learning.
#include "LearnerTestSupport.h"

#include "learning/SpokenParagraphs.h"
#include "learning/learner/LearnerHooks.h"
#include "services/AccountLink.h"
#include "services/CurlTransport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::MockBackend;
using quillon::testing::ScopedEnvironment;
using quillon::testing::SettlingFixture;
using Stage = WatchVersion::Stage;

namespace {

// The two texts differ in one place, so a settle yields a single pair to ask about: "get user by
// id" to "getUserById".
const QString kPasted = QStringLiteral("调用 get user by id 拿数据");
const QString kFixed = QStringLiteral("调用 getUserById 拿数据");
const std::string kPath = "/api/learn-words";

// The backend's reply for that one pair. learn is the verdict and decided says whether it counts:
// learn true with decided false must teach nothing.
std::string answer(bool learn, bool decided)
{
    return std::string(R"({"results":[{"learn":)") + (learn ? "true" : "false") +
           R"(,"term":"getUserById"}],"decided":)" + (decided ? "true" : "false") + "}";
}

// The settler comes from the base SettlingFixture, so it is built before the members below and is
// still alive while the transport and the mock are taken down.
class ModelQuestion : public ::testing::Test, protected SettlingFixture
{
protected:
    // The pause set by a 429 lives in CorrectionRules, outside the fixture, and would keep later
    // tests in the same process from asking. The earliest possible time ends it, even after a
    // failed test.
    ~ModelQuestion() override { CorrectionRules::pauseAskingUntil(WallTime::min()); }

    // A final, confirmed settle of the edit; its record is written once the question is done.
    JsonObject settleAndWait()
    {
        settler->settleWatch(version(1, kPasted, kFixed, Stage::final, true, folder.path()));
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        // If the wait runs out, the test fails and goes on with an empty record.
        EXPECT_TRUE(
            quillon::testing::waitUntil([this] { return !record(folder.path()).isEmpty(); }));
        return record(folder.path());
    }
    // Gives "(none)" when there are too few queries, so a question that was not asked shows up as
    // a plain mismatch rather than a read past the end.
    static QString status(const JsonObject& written, std::size_t index = 0)
    {
        const JsonArray& queries = written["model_queries"].toArray();
        return index < queries.size() ? queries[index].toObject()["status"].toString()
                                      : QStringLiteral("(none)");
    }

    // The order of these members matters: the mock must exist before its address goes into the
    // environment, and the curl transport before it is installed. Destruction runs backwards, so
    // the mock goes last.
    MockBackend m_mock;
    CurlTransport m_curl;
    ScopedHttpTransport m_transport{m_curl};
    ScopedEnvironment m_api{"QUILLON_API", m_mock.baseAddress().toUtf8()};
    AccountLink m_account;
    CorrectionRules::CanAskModelOverride m_mayAsk{true};
    LearnerHooks m_hooks;
};

} // namespace

TEST_F(ModelQuestion, EachOutcomeIsRecorded)
{
    // The scripted reply, the status noted for the query, the decision noted for the change, and
    // whether the term enters the vocabulary. Only a decided yes teaches the word. A decided no is
    // final as model_no; an undecided, refused or malformed reply leaves the change pending.
    struct Case
    {
        const char* name;
        MockBackend::Answer reply;
        QString status;
        QString decision;
        bool learned;
    } cases[] = {
        {"the model confirms the term",
         {.body = answer(true, true)},
         "answered",
         "learned_model",
         true},
        {"the model turns it down", {.body = answer(false, true)}, "answered", "model_no", false},
        {"the model cannot decide", {.body = answer(true, false)}, "undecided", "pending", false},
        {"too large",
         {.status = 413, .body = R"({"error":"too_large"})"},
         "http_413",
         "pending",
         false},
        {"a results list of the wrong length",
         {.body = R"({"results":[],"decided":true})"},
         "error",
         "pending",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses watch 1 and the same edit. Without a fresh store and settler, the term
        // learned in the first case would still be there when the later ones expect it to be
        // absent.
        store->replaceForTesting({});
        settler->reset();
        m_mock.script(kPath, c.reply);
        const JsonObject written = settleAndWait();
        EXPECT_EQ(status(written), c.status) << writeJson(written).toStdString();
        const JsonArray& changes = written["changes"].toArray();
        // Must stop the test here, as the next line reads the first change.
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes[0].toObject()["decision"].toString(), c.decision);
        EXPECT_EQ(terms().contains("getUserById"), c.learned);
        // Only the changed words are sent; the Chinese text around them does not leave with the
        // question.
        EXPECT_EQ(m_mock.lastTo(kPath)->body,
                  R"({"pairs":[{"from":"get user by id","to":"getUserById"}]})");
        // settleAndWait returns as soon as a record can be read, so a file left behind would end
        // the next wait at once with this case's result.
        QFile::remove(folder.filePath(CorrectionRecord::kFileName));
    }
}

TEST_F(ModelQuestion, TooManyRequestsPausesEveryWatch)
{
    m_mock.script(kPath, MockBackend::Answer{.status = 429, .body = R"({"error":"rate_limited"})"});
    EXPECT_EQ(status(settleAndWait()), "http_429");
    EXPECT_FALSE(CorrectionRules::canAskModel()); // even with the override saying yes
    // Only a lower bound, since time passes between the reply and this check.
    EXPECT_GT(CorrectionRules::askPausedUntil(),
              currentClock().wallTime() + std::chrono::seconds(590));
}

TEST_F(ModelQuestion, AnAnswerLaterThanTheTimeLimitIsATimeout)
{
    // The limit runs out at 0.2 s and the reply comes after 1 s, so the record is already written
    // when the late answer arrives within the 1500 ms run below.
    m_hooks.modelTimeout = 0.2;
    m_mock.script(kPath, MockBackend::Answer{.body = answer(true, true), .delaySeconds = 1});
    const JsonObject written = settleAndWait();
    EXPECT_EQ(status(written), "timeout");
    // The late answer comes and changes nothing; its request ends before the transport does.
    quillon::testing::runEventLoopFor(1500);
    EXPECT_FALSE(terms().contains("getUserById"));
    EXPECT_EQ(status(record(folder.path())), "timeout");
}

TEST_F(ModelQuestion, AQuestionOutAtQuitIsRecordedAndItsLateAnswerDropped)
{
    m_mock.script(kPath, MockBackend::Answer{.body = answer(true, true), .delaySeconds = 1});
    settler->settleWatch(version(1, kPasted, kFixed, Stage::final, true, folder.path()));
    // Makes sure the question has really reached the backend; quitting earlier would not test one
    // that is under way.
    ASSERT_TRUE(quillon::testing::waitUntil([this] { return m_mock.lastTo(kPath).has_value(); }));
    EXPECT_TRUE(record(folder.path()).isEmpty()); // waits for the answer
    // No watch is current, hence nullopt; the settle still waiting for its answer is what gets
    // closed. The record is read right after, with no event loop run between, so it must be
    // written before this call returns.
    settler->settleAllAtQuit(std::nullopt);
    const JsonObject written = record(folder.path());
    EXPECT_EQ(status(written), "pending_at_quit");
    // The pair that was asked about is kept, though no answer came.
    EXPECT_EQ(written["model_queries"].toArray()[0].toObject()["pairs"].toArray().size(), 1u);
    EXPECT_FALSE(settler->hasOpenLearning(1));
    quillon::testing::runEventLoopFor(1500); // the answer comes: nobody waits for it any more
    EXPECT_FALSE(terms().contains("getUserById"));
    EXPECT_EQ(status(record(folder.path())), "pending_at_quit");
}

// Both limits hold per watch, so each settle below uses watch 1 and the count builds up across the
// edits.
TEST_F(ModelQuestion, AWatchAsksAtMostThreeTimesAndNeverTwiceAboutTheSamePairs)
{
    // Too large: nothing changes for the watch, so only the pairs decide whether it asks again.
    m_mock.script(kPath, MockBackend::Answer{.status = 413, .body = R"({"error":"too_large"})"});
    const auto questions = [this] {
        int count = 0;
        for (const MockBackend::Received& request : m_mock.received())
            count += request.path == kPath ? 1 : 0;
        return count;
    };
    const auto settleLive = [&](const QString& after) {
        const int before = questions();
        settler->settleWatch(version(1, kPasted, after, Stage::live));
        // The result is ignored on purpose: for the edits that must not ask, the wait simply runs
        // out, and the count is checked by the caller.
        quillon::testing::waitUntil([&] { return questions() > before; }, 1500);
        quillon::testing::runEventLoopFor(100); // the refusal comes back
    };
    const QString edits[] = {kFixed, kFixed, QStringLiteral("调用 getUsersById 拿数据"),
                             QStringLiteral("调用 fetchUserById 拿数据"),
                             QStringLiteral("调用 loadUserById 拿数据")};
    // Running totals: the first edit asks (1), its repeat does not (1), two new pairs do (2, 3),
    // and the last pair, though new, would be a fourth question and is held back (3).
    const int expected[] = {1, 1, 2, 3, 3};
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].toStdString());
        settleLive(edits[i]);
        EXPECT_EQ(questions(), expected[i]);
    }
}
