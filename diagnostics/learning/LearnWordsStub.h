#pragma once
// The learn-words backend of the learning diagnostics: a stub that records every question the
// learner asks and answers it with one reply of a fixed catalogue (learn all, none, undecided, a
// fixed term, terms picked by what the pair says, slow answers, refusals with 429 or 413), so
// every branch of the conversation runs without a network.
//
// Threading: `answer` may run on any thread; the recorded questions are guarded by `m_lock`,
// and the reply runs outside it, so a slow reply never blocks the readers.

#include "core/Task.h"
#include "services/Backend.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

using LearnWordsQuestion = std::vector<Backend::WordPair>;
using LearnWordsReply =
    std::function<Task<Backend::Reply<Backend::LearnWordsAnswer>>(LearnWordsQuestion)>;

class LearnWordsStub
{
public:
    explicit LearnWordsStub(LearnWordsReply reply)
        : m_reply(std::move(reply))
    {
    }

    // Records the question at once, then the reply answers it (or fails as the reply does).
    Task<Backend::Reply<Backend::LearnWordsAnswer>> answer(LearnWordsQuestion question);
    // The answer function for the learner's hook; the stub must outlive it.
    LearnWordsReply hook();
    // Replaces the reply for the questions still to come.
    void setReply(LearnWordsReply reply);

    int callCount() const;
    // The pairs of the last question as from "→" to; none before the first question.
    std::optional<QStringList> lastCallPairs() const;
    QStringList callPairs(int index) const;

private:
    mutable std::mutex m_lock;
    std::vector<LearnWordsQuestion> m_calls; // guarded by m_lock
    LearnWordsReply m_reply;                 // guarded by m_lock
};

// The catalogue. Each reply answers every pair on its own, in order, decided unless it says
// otherwise; a delay is slept first, and a cancelled wait ends the reply cancelled.
// The longest any of the replies below waits before it answers.
inline constexpr double kLongestReplyDelaySeconds = 2;

LearnWordsReply replyAcceptAll();
LearnWordsReply replyDeclineAll(double delaySeconds = 0);
LearnWordsReply replyUndecided();
LearnWordsReply replyFixedTerm(std::optional<QString> term);
LearnWordsReply replyInterface();
LearnWordsReply replyCerebrasAll(double delaySeconds = 0);
// Learns only a to-text that is exactly "cerebras".
LearnWordsReply replyCerebrasOnly(double delaySeconds = 0);
LearnWordsReply replyGLM();
LearnWordsReply replyZorblax();
// Learns the learn check's sample Japanese personal name.
LearnWordsReply replyPersonName();
LearnWordsReply replyJianying();
LearnWordsReply replyTongyi();
// Fail as the backend fails for HTTP 429 and 413.
LearnWordsReply replyRateLimited();
LearnWordsReply replyTooLarge();

} // namespace quillon::diagnostics
