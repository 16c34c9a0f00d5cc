// The question to the backend's model about unsure corrections: sent within a time limit, its
// answer or failure recorded for the correction record and turned into the watch's learning, and
// the watch settled again so that the confirmed terms are learned.
#include "learning/learner/LearningSettler.h"

#include "core/Deadline.h"
#include "core/IsoDate.h"
#include "core/Text.h"
#include "learning/SpokenParagraphs.h"
#include "learning/TermPositions.h"
#include "learning/Tokenizer.h"
#include "learning/WordForms.h"
#include "learning/learner/LearnerHooks.h"
#include "services/HttpStatus.h"

#include <chrono>

namespace quillon {

namespace {

QString pairList(const QList<std::pair<QString, QString>>& pairs)
{
    QStringList items;
    for (const auto& [from, to] : pairs)
        items.append("\"" + from + " → " + to + "\"");
    return "[" + items.join(QStringLiteral(", ")) + "]";
}

QString termList(const QStringList& terms)
{
    QStringList items;
    for (const QString& term : terms)
        items.append("\"" + term + "\"");
    return "[" + items.join(QStringLiteral(", ")) + "]";
}

QStringList tokenTexts(const QString& text)
{
    QStringList words;
    for (const CorrectionRules::Token& token : CorrectionRules::tokenize(text))
        words.append(token.text);
    return words;
}

Task<Backend::Reply<Backend::LearnWordsAnswer>> askBackend(std::vector<Backend::WordPair> pairs)
{
    const LearnerHooks* hooks = LearnerHooks::active();
    if (hooks && hooks->learnWords)
        return hooks->learnWords(std::move(pairs));
    return Backend::learnWords(std::move(pairs));
}

double modelTimeout()
{
    const LearnerHooks* hooks = LearnerHooks::active();
    return hooks && hooks->modelTimeout ? *hooks->modelTimeout : LearningSettler::kModelTimeout;
}

struct Asked
{
    std::optional<Backend::LearnWordsAnswer> answer;
    std::optional<Backend::Failure> failure;
};

Task<Asked> askWithin(double limit, std::vector<Backend::WordPair> pairs)
{
    std::optional<Backend::Reply<Backend::LearnWordsAnswer>> reply =
        co_await withDeadline(limit, askBackend(std::move(pairs)));
    if (!reply)
        co_return Asked{};
    if (!*reply)
        co_return Asked{.failure = reply->error()};
    co_return Asked{.answer = std::move(**reply)};
}

// The status a failure gives, and what it means for further questions.
enum class Consequence { none, declined, blocked };
std::pair<QString, Consequence> failureStatus(const std::optional<Backend::Failure>& failure)
{
    if (!failure)
        return {QStringLiteral("timeout"), Consequence::declined}; // the time limit passed
    if (failure->kind() == Backend::Failure::Kind::http) {
        const int status = failure->status();
        const QString text = "http_" + QString::number(status);
        if (status == 400 || status == 413)
            return {text, Consequence::none};
        if (status == 401 || status == 402 || status == 426 || status == 429)
            return {text, Consequence::blocked};
    }
    const bool timedOut = Backend::failureKind(*failure) == QStringLiteral("timeout");
    return {timedOut ? QStringLiteral("timeout") : QStringLiteral("error"), Consequence::declined};
}

} // namespace

void LearningSettler::askModel(Question question)
{
    QList<std::pair<QString, QString>> shown;
    std::vector<Backend::WordPair> pairs;
    for (const CorrectionRules::ModelPair& pair : question.pairs) {
        shown.append({pair.from, pair.to});
        pairs.push_back({pair.from, pair.to});
    }
    LearnerHooks::traceLine("问模型 " + pairList(shown));
    std::weak_ptr<LearningSettler> weak = weak_from_this();
    spawn(pool(), askWithin(modelTimeout(), std::move(pairs)),
          [weak, question = std::move(question)](Asked asked) mutable {
              mainExecutor().post([weak, question = std::move(question), asked = std::move(asked)] {
                  if (const auto self = weak.lock())
                      self->modelAnswered(question, {asked.answer, asked.failure});
              });
          });
}

void LearningSettler::modelAnswered(const Question& question, const Outcome& outcome)
{
    const auto found = m_learning.find(question.watch);
    if (found == m_learning.end())
        return; // the watch was settled for good or reset meanwhile
    Learning& learning = found->second;
    learning.inFlight = false;

    JsonArray pairs;
    for (const CorrectionRules::ModelPair& pair : question.pairs)
        pairs.push_back(
            JsonObject{{QStringLiteral("from"), pair.from}, {QStringLiteral("to"), pair.to}});
    JsonObject query{
        {QStringLiteral("sent_at"), isoDate(question.sentAt)},
        {QStringLiteral("answered_at"), isoDate(currentClock().wallTime())},
        {QStringLiteral("pairs"), std::move(pairs)},
    };
    QString status;
    if (!outcome.answer) {
        Consequence consequence = Consequence::none;
        std::tie(status, consequence) = failureStatus(outcome.failure);
        if (consequence == Consequence::blocked)
            learning.modelBlocked = true;
        if (consequence == Consequence::declined)
            learning.modelDeclined = true;
        if (outcome.failure && outcome.failure->isHttp(HttpStatus::kTooManyRequests))
            CorrectionRules::pauseAskingUntil(
                currentClock().wallTime() +
                std::chrono::duration_cast<WallTime::duration>(Seconds(kAskPause)));
    } else if (!outcome.answer->decided) {
        status = QStringLiteral("undecided");
        learning.modelDeclined = true;
    } else {
        status = QStringLiteral("answered");
        JsonArray results;
        for (const Backend::LearnWordsAnswer::Result& result : outcome.answer->results) {
            JsonObject entry{{QStringLiteral("learn"), result.learn}};
            if (result.term)
                entry.insert(QStringLiteral("term"), *result.term);
            results.push_back(std::move(entry));
        }
        query.insert(QStringLiteral("results"), std::move(results));
        acceptAnswer(learning, question, *outcome.answer);
    }
    query.insert(QStringLiteral("status"), status);
    LearnerHooks::traceLine("模型回答 " + status + " " + termList(learning.modelAccepted.keys()));
    learning.queries.push_back(std::move(query));
    learning.requery = false;

    const Learning settled = learning;
    const bool final = settled.settleConfirmed.has_value();
    settleWatch(WatchVersion{question.watch, settled.baseline, settled.final, settled.speech,
                             final ? WatchVersion::Stage::final : WatchVersion::Stage::live,
                             settled.settleConfirmed.value_or(true), settled.settleRecord});
}

void LearningSettler::acceptAnswer(Learning& learning, const Question& question,
                                   const Backend::LearnWordsAnswer& answer)
{
    const std::size_t count = std::min<std::size_t>(question.pairs.size(), answer.results.size());
    for (std::size_t i = 0; i < count; ++i) {
        const CorrectionRules::ModelPair& pair = question.pairs[int(i)];
        const Backend::LearnWordsAnswer::Result& result = answer.results[i];
        QSet<QString> refused;
        const QStringList toWords = tokenTexts(pair.to);
        for (const QString& asked : question.asked)
            if (CorrectionRules::containsWords(toWords, tokenTexts(asked)))
                refused.insert(asked);
        if (result.learn && result.term) {
            QString term = text::trimSpacesAndTabs(*result.term);
            term = CorrectionRules::stripHonorifics(term, pair.from, pair.to);
            const CorrectionRules::PairInfo info{pair.edges, pair.chinese, pair.breaks,
                                                 pair.optional};
            if (CorrectionRules::acceptsModelTerm(term, pair.from, pair.to, question.asked, info)) {
                learning.modelAccepted.insert(term, pair.from);
                continue;
            }
        }
        learning.modelSaidNo.unite(refused);
    }
}

} // namespace quillon
