#include "diagnostics/learning/LearnWordsStub.h"

#include "diagnostics/learning/LearnCheck.h"

namespace quillon::diagnostics {
namespace {

// The term a pair is learned as; none: not learned.
using PairTerm = std::function<std::optional<QString>(const Backend::WordPair& pair)>;

enum class Decided { yes, no };

const QString kPersonName = QStringLiteral("成井俊二");

Task<Backend::Reply<Backend::LearnWordsAnswer>> answerEach(LearnWordsQuestion question,
                                                           PairTerm term, Decided decided,
                                                           double delaySeconds)
{
    if (delaySeconds > 0)
        co_await after(Seconds(delaySeconds));
    Backend::LearnWordsAnswer answer;
    answer.decided = decided == Decided::yes;
    for (const Backend::WordPair& pair : question) {
        const std::optional<QString> learned = term(pair);
        answer.results.push_back({learned.has_value(), learned});
    }
    co_return answer;
}

LearnWordsReply eachPair(PairTerm term, Decided decided = Decided::yes, double delaySeconds = 0)
{
    return [term = std::move(term), decided, delaySeconds](LearnWordsQuestion question) {
        return answerEach(std::move(question), term, decided, delaySeconds);
    };
}

Task<Backend::Reply<Backend::LearnWordsAnswer>> refuse(int status, QString body)
{
    co_return Backend::Failure::http(status, std::move(body));
}

LearnWordsReply refusal(int status, const QString& body)
{
    return [status, body](LearnWordsQuestion) { return refuse(status, body); };
}

// Learns `term` whenever the to-text contains `marker`.
PairTerm whenContains(const QString& marker, const QString& term)
{
    return [marker, term](const Backend::WordPair& pair) -> std::optional<QString> {
        if (pair.to.contains(marker))
            return term;
        return std::nullopt;
    };
}

PairTerm always(const QString& term)
{
    return [term](const Backend::WordPair&) -> std::optional<QString> { return term; };
}

std::optional<QString> never(const Backend::WordPair&)
{
    return std::nullopt;
}

QStringList labelsOf(const LearnWordsQuestion& question)
{
    QStringList labels;
    for (const Backend::WordPair& pair : question)
        labels.append(pairLabel(pair.from, pair.to));
    return labels;
}

} // namespace

Task<Backend::Reply<Backend::LearnWordsAnswer>> LearnWordsStub::answer(LearnWordsQuestion question)
{
    LearnWordsReply reply;
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(question);
        reply = m_reply;
    }
    return reply(std::move(question));
}

LearnWordsReply LearnWordsStub::hook()
{
    return [this](LearnWordsQuestion question) { return answer(std::move(question)); };
}

void LearnWordsStub::setReply(LearnWordsReply reply)
{
    std::lock_guard lock(m_lock);
    m_reply = std::move(reply);
}

int LearnWordsStub::callCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_calls.size());
}

std::optional<QStringList> LearnWordsStub::lastCallPairs() const
{
    std::lock_guard lock(m_lock);
    if (m_calls.empty())
        return std::nullopt;
    return labelsOf(m_calls.back());
}

QStringList LearnWordsStub::callPairs(int index) const
{
    std::lock_guard lock(m_lock);
    return labelsOf(m_calls.at(std::size_t(index)));
}

LearnWordsReply replyAcceptAll()
{
    return eachPair(
        [](const Backend::WordPair& pair) -> std::optional<QString> { return pair.to; });
}

LearnWordsReply replyDeclineAll(double delaySeconds)
{
    return eachPair(never, Decided::yes, delaySeconds);
}

LearnWordsReply replyUndecided()
{
    return eachPair(never, Decided::no);
}

LearnWordsReply replyFixedTerm(std::optional<QString> term)
{
    return eachPair([term = std::move(term)](const Backend::WordPair&) { return term; });
}

LearnWordsReply replyInterface()
{
    return eachPair(always(QStringLiteral("接口")));
}

LearnWordsReply replyCerebrasAll(double delaySeconds)
{
    return eachPair(always(QStringLiteral("cerebras")), Decided::yes, delaySeconds);
}

LearnWordsReply replyCerebrasOnly(double delaySeconds)
{
    return eachPair(
        [](const Backend::WordPair& pair) -> std::optional<QString> {
            if (pair.to == u"cerebras")
                return pair.to;
            return std::nullopt;
        },
        Decided::yes, delaySeconds);
}

LearnWordsReply replyGLM()
{
    return eachPair(whenContains(QStringLiteral("GLM"), QStringLiteral("GLM")));
}

LearnWordsReply replyZorblax()
{
    return eachPair(whenContains(QStringLiteral("Zorblax"), QStringLiteral("Zorblax")));
}

LearnWordsReply replyPersonName()
{
    return eachPair(whenContains(kPersonName, kPersonName));
}

LearnWordsReply replyJianying()
{
    return eachPair([](const Backend::WordPair& pair) -> std::optional<QString> {
        if (pair.to.contains(u"剪映"))
            return QStringLiteral("剪映");
        if (pair.to.contains(u"月之"))
            return QStringLiteral("月之暗面");
        return std::nullopt;
    });
}

LearnWordsReply replyTongyi()
{
    return eachPair([](const Backend::WordPair& pair) -> std::optional<QString> {
        if (pair.to.contains(u"通义千问"))
            return QStringLiteral("通义千问");
        if (pair.to.contains(u"文心"))
            return QStringLiteral("文心");
        return std::nullopt;
    });
}

LearnWordsReply replyRateLimited()
{
    return refusal(429, QStringLiteral(R"({"error":"rate_limited"})"));
}

LearnWordsReply replyTooLarge()
{
    return refusal(413, QStringLiteral(R"({"error":"too_large"})"));
}

} // namespace quillon::diagnostics
