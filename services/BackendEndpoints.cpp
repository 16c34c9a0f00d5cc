// The two endpoints that belong to no single subsystem: the speech credential and the learning
// decision on correction pairs.
#include "services/Backend.h"

namespace quillon::Backend {

namespace {

// {"pairs": [{"from": ..., "to": ...}, ...]} in the order given.
JsonObject pairsBody(const std::vector<WordPair>& pairs)
{
    JsonArray sent;
    for (const WordPair& pair : pairs) {
        JsonObject entry;
        entry.insert(QStringLiteral("from"), pair.from);
        entry.insert(QStringLiteral("to"), pair.to);
        sent.push_back(std::move(entry));
    }
    JsonObject body;
    body.insert(QStringLiteral("pairs"), std::move(sent));
    return body;
}

} // namespace

Task<Reply<SttTokenAnswer>> sttToken(std::optional<QString> recording)
{
    // Without a recording the body stays an empty object, which is still sent.
    JsonObject body;
    if (recording)
        body.insert(QStringLiteral("recording"), *recording);
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    RequestOptions options{.body = std::move(body), .timeout = 5};
    const Reply<JsonObject> answer = co_await request(QStringLiteral("api/stt-token"),
                                                      QStringLiteral("POST"), std::move(options));
    if (!answer)
        co_return answer.error();
    // The token is the one field the answer must have; without a string there the whole reply is
    // refused. The others become absent when they have another type.
    const auto token = answer->value(QStringLiteral("token")).stringValue();
    if (!token)
        co_return Failure::badResponse();
    // A limit that is not an integer is dropped, and the credential is still returned.
    const JsonValue& maxSeconds = answer->value(QStringLiteral("max_seconds"));
    co_return SttTokenAnswer{
        .provider = answer->value(QStringLiteral("provider")).stringValue(),
        .token = *token,
        .model = answer->value(QStringLiteral("model")).stringValue(),
        .maxSeconds = maxSeconds.isInteger() ? std::optional(maxSeconds.toInteger()) : std::nullopt,
    };
}

// The pairs are taken by value so that they live in the coroutine's own frame: their count is
// needed again after the wait, when a caller's vector might be gone.
Task<Reply<LearnWordsAnswer>> learnWords(std::vector<WordPair> pairs)
{
    RequestOptions options{.body = pairsBody(pairs), .timeout = 30};
    const Reply<JsonObject> answer = co_await request(QStringLiteral("api/learn-words"),
                                                      QStringLiteral("POST"), std::move(options));
    if (!answer)
        co_return answer.error();
    const JsonValue& results = answer->value(QStringLiteral("results"));
    // Results carry no key and match the pairs by position, so the counts must agree: two results
    // for three pairs could not be assigned and fail the whole reply.
    if (!results.isArray() || results.toArray().size() != pairs.size())
        co_return Failure::badResponse();
    LearnWordsAnswer decision;
    for (const JsonValue& entry : results.toArray()) {
        // One entry of the wrong shape discards the results already collected, as skipping it
        // would shift the later ones onto the wrong pairs.
        if (!entry.isObject())
            co_return Failure::badResponse();
        const JsonValue& learn = entry[QStringLiteral("learn")];
        // Only a JSON true counts as a decision to learn; a missing value, a number or a string
        // reads as false.
        decision.results.push_back({.learn = learn.isBool() && learn.toBool(),
                                    .term = entry[QStringLiteral("term")].stringValue()});
    }
    const JsonValue& decided = answer->value(QStringLiteral("decided"));
    // An answer without a boolean here counts as decided; only an explicit false says otherwise.
    decision.decided = decided.isBool() ? decided.toBool() : true;
    co_return decision;
}

} // namespace quillon::Backend
