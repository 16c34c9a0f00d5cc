/*
 * Checks hedgedPolish against scripted models in virtual time: the fallback joins a first model
 * that is slow or has failed, and the first answer wins. A test fills m_script, then hedge spawns
 * the call and advances the clock until capture has stored the outcome in a Run. Meanwhile answer
 * notes each started model, its start time and its cancel token in m_started, which the tests read
 * afterwards.
 */
#include "text/DirectPolish.h"

#include "core/VirtualTime.h"
#include "services/UrlError.h"
#include "text/PolishFailure.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace quillon;
using namespace quillon::TranscriptPolisher;

namespace {

// What a scripted model does after its own delay: answers, fails with a polish failure, or gets
// no reply at all.
enum class Ends { answering, failing, unreachable };
struct Step
{
    double delay = 0;
    Ends ends = Ends::answering;
};

struct Started
{
    QString model;
    double at = 0;
    CancelToken token;
};

class DirectHedge : public ::testing::Test
{
protected:
    VirtualTime m_time;
    std::map<QString, Step> m_script;
    std::vector<Started> m_started;

    ModelRequest request()
    {
        // The lookup throws for a model without a script, so an unplanned request cannot pass for
        // an instant answer.
        return [this](const QString& model) { return answer(model, m_script.at(model)); };
    }

    // Takes its arguments by value because the coroutine outlives the call that made it. The token
    // is noted before the wait, so a test can later see whether the request was cancelled; the
    // model's name doubles as the text of the answer or failure.
    Task<Read<TranscriptPolisher::Result>> answer(QString model, Step step)
    {
        const CancelToken token = co_await currentCancelToken();
        m_started.push_back({model, m_time.now(), token});
        co_await after(Seconds(step.delay));
        if (step.ends == Ends::unreachable)
            co_return Failure::transport(UrlError(UrlError::cannotConnectToHost, model));
        if (step.ends == Ends::failing)
            co_return Failure::http(500, model);
        TranscriptPolisher::Result result;
        result.texts = {model};
        result.model = model;
        result.seconds = step.delay;
        co_return result;
    }

    struct Run
    {
        bool done = false;
        double endedAt = 0;
        std::optional<TranscriptPolisher::Result> result;
        // The failure's text (naming the failing model) and kind.
        std::string error;
        std::optional<Failure::Kind> kind;
    };

    Task<void> capture(Task<Read<TranscriptPolisher::Result>> task, Run& run)
    {
        Read<TranscriptPolisher::Result> read = co_await task;
        if (read) {
            run.result = std::move(*read);
        } else {
            run.error = read.error().text().toStdString();
            run.kind = read.error().kind();
        }
        run.done = true;
        run.endedAt = m_time.now();
    }

    Run hedge(const QString& model, CancelToken cancel = {}, double cancelAt = -1)
    {
        Run run;
        spawn(mainExecutor(), capture(hedgedPolish(model, request()), run), cancel);
        // At most 200 steps of 0.05 s: a script has to end within 10 virtual seconds, because
        // capture writes to run by reference. Time checks with a tolerance of 0.051 allow for one
        // such step. A negative cancelAt cancels nothing.
        for (int step = 0; step < 200 && !run.done; ++step) {
            m_time.advance(0.05);
            if (cancelAt >= 0 && m_time.now() >= cancelAt)
                cancel.cancel();
        }
        return run;
    }

    std::vector<QString> startedModels() const
    {
        std::vector<QString> models;
        for (const Started& entry : m_started)
            models.push_back(entry.model);
        return models;
    }
};

const QString kFirst = "first/model";
const QString kFallback = kFallbackModel;

} // namespace

TEST_F(DirectHedge, FallbackModelRunsAlone)
{
    // Three seconds lie well past the 1.5 at which a fallback would join, so the single start
    // shows that this model is not hedged with itself.
    m_script[kFallback] = {3.0};
    const Run run = hedge(kFallback);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->model, kFallback);
    EXPECT_EQ(startedModels(), std::vector<QString>({kFallback}));
    EXPECT_NEAR(run.endedAt, 3.0, 0.051);
}

TEST_F(DirectHedge, QuickFirstAnswerNeedsNoFallback)
{
    m_script[kFirst] = {1.2};
    m_script[kFallback] = {0.1};
    const Run run = hedge(kFirst);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->model, kFirst);
    EXPECT_NEAR(run.endedAt, 1.2, 0.051); // the timer ends at once when cancelled
    // Goes past 1.5 s, where a timer left running would show as a second start.
    m_time.advance(5);
    EXPECT_EQ(startedModels(), std::vector<QString>({kFirst}));
}

TEST_F(DirectHedge, SlowFirstModelLosesToTheFallback)
{
    // The fallback starts at 1.5 and answers at 1.5 + 0.4 = 1.9, ahead of the first model's 2.0.
    // The seconds in the result are the winner's own 0.4, not the caller's wait.
    m_script[kFirst] = {2.0};
    m_script[kFallback] = {0.4};
    const Run run = hedge(kFirst);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->model, kFallback);
    EXPECT_DOUBLE_EQ(run.result->seconds, 0.4);
    ASSERT_EQ(m_started.size(), 2u);
    EXPECT_NEAR(m_started[1].at, 1.5, 1e-9);
    EXPECT_TRUE(m_started[0].token.isCancelled()); // the loser is cancelled, its wait ends at once
    EXPECT_NEAR(run.endedAt, 1.9, 1e-9);
}

TEST_F(DirectHedge, EarlyFailureStartsTheFallbackAtOnce)
{
    // The fallback starts at 0.2 and fails at 1.0; no request is left then, yet the call ends only
    // at 1.5.
    m_script[kFirst] = {0.2, Ends::failing};
    m_script[kFallback] = {0.8, Ends::failing};
    const Run run = hedge(kFirst);
    ASSERT_EQ(m_started.size(), 2u);
    EXPECT_NEAR(m_started[1].at, 0.2, 1e-9);
    EXPECT_FALSE(run.result);
    // The third outcome is the timer at 1.5 s; the most recent failure is the fallback's.
    EXPECT_EQ(run.error, kFallback.toStdString());
    EXPECT_NEAR(run.endedAt, 1.5, 0.051);
}

TEST_F(DirectHedge, BothFailingLateReportsTheLastFailure)
{
    // The first model fails at 5.0 while the fallback, started at 1.5, is still under way, so the
    // call waits for it until 6.5.
    m_script[kFirst] = {5.0, Ends::failing};
    m_script[kFallback] = {5.0, Ends::failing};
    const Run run = hedge(kFirst);
    EXPECT_EQ(run.error, kFallback.toStdString());
    EXPECT_NEAR(run.endedAt, 6.5, 0.051);
}

TEST_F(DirectHedge, TheLatestFailureIsReportedWhetherAReplyCameOrNot)
{
    struct Case
    {
        const char* name;
        Ends first;
        Ends fallback;
    };
    const Case cases[] = {
        {"no reply after a polish failure", Ends::failing, Ends::unreachable},
        {"a polish failure after no reply", Ends::unreachable, Ends::failing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first model ends at 0.2 and the fallback at 1.0, so the fallback's failure is the
        // later one in both cases and must be reported whatever its kind.
        m_script[kFirst] = {0.2, c.first};
        m_script[kFallback] = {0.8, c.fallback};
        const Run run = hedge(kFirst);
        EXPECT_FALSE(run.result);
        EXPECT_EQ(run.kind,
                  c.fallback == Ends::unreachable ? Failure::Kind::transport : Failure::Kind::http);
        const std::string expected = c.fallback == Ends::unreachable
                                         ? "URL error -1004: " + kFallback.toStdString()
                                         : kFallback.toStdString();
        EXPECT_EQ(run.error, expected);
    }
}

TEST_F(DirectHedge, CancellingTheCallerCancelsEveryRequest)
{
    m_script[kFirst] = {3.0};
    m_script[kFallback] = {3.0};
    CancelToken caller;
    // 2.0 lies after the fallback's start at 1.5 and before the first answer at 3.0, so both
    // requests are under way when the caller cancels.
    hedge(kFirst, caller, 2.0);
    ASSERT_EQ(m_started.size(), 2u);
    EXPECT_TRUE(m_started[0].token.isCancelled());
    EXPECT_TRUE(m_started[1].token.isCancelled());
}
