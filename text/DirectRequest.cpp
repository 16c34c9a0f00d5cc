// One chat-completions exchange of the direct polish, over the process's shared HTTP transport.

#include "core/Clock.h"
#include "services/HttpTransport.h"
#include "text/DirectPolish.h"
#include "text/PolishFailure.h"
#include "text/PolishPrompt.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

// Tasks are made into named variables before they are awaited: g++ 12 destroys the temporaries
// of a co_await expression twice.

namespace quillon::TranscriptPolisher {

namespace {

const QUrl kOpenRouter(QStringLiteral("https://openrouter.ai"));

// The body as UTF-8 text, or empty when it is not valid UTF-8.
QString bodyText(const QByteArray& body)
{
    // Stateless makes a sequence cut off at the end an error instead of leaving it pending for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text;
}

HttpRequest chatRequest(const JsonObject& body, const QString& key)
{
    HttpRequest request;
    QUrl url = DirectEndpointHook::endpoint();
    // Replaces whatever path the base has, so a test's base supplies just the scheme, host and
    // port.
    url.setPath(QString::fromLatin1(kDirectPath));
    request.url = url;
    request.method = "POST";
    request.headers = {{"Authorization", "Bearer " + key.toUtf8()},
                       {"Content-Type", "application/json"},
                       {"X-Title", "Quillon"}};
    request.body = writeJson(body);
    // Looked up for each request, so a retry gets a full timeout of its own.
    request.timeoutSeconds = directTimeout();
    return request;
}

// The body is taken by reference: the caller must keep it alive and unchanged until the task has
// ended. directRequest does so by awaiting each exchange before it touches the body again.
Task<Read<HttpReply>> exchange(const JsonObject& body, QString key)
{
    HttpRequest request = chatRequest(body, key);
    // Carries the task's cancellation into the transport. hedgedPolish waits for its cancelled
    // requests to end before it returns the winner, so without the token the loser could hold up
    // the result.
    request.cancel = co_await currentCancelToken();
    HttpExchange awaiter{std::move(request), {}};
    HttpOutcome outcome = co_await awaiter;
    if (outcome.error)
        co_return Failure::transport(*outcome.error);
    co_return std::move(*outcome.reply);
}

// The content of the first choice's message, or the bad-output failure with the body.
Read<QString> replyContent(const QByteArray& body)
{
    const auto parsed = parseJson(body);
    if (!parsed)
        return Failure::malformedJson(parsed.error().message);
    const JsonValue& choices = parsed->toObject().value("choices");
    // One choice that is not an object spoils the reply, although just the first is read.
    const bool wellFormed = parsed->isObject() && choices.isArray() && !choices.toArray().empty() &&
                            std::all_of(choices.toArray().begin(), choices.toArray().end(),
                                        [](const JsonValue& choice) { return choice.isObject(); });
    // A malformed reply turns into a null value here and so takes the same bad-output exit as a
    // missing message. The reference keeps the temporary alive.
    const JsonValue& message = wellFormed ? choices.toArray().front()["message"] : JsonValue();
    if (!message.isObject() || !message["content"].isString())
        return Failure::badOutput(bodyText(body));
    return message["content"].toString();
}

Read<Result> judged(const HttpReply& reply, const QStringList& sentences, const QString& model,
                    double start)
{
    if (reply.status != 200)
        return Failure::http(reply.status, bodyText(reply.body));
    const Read<QString> content = replyContent(reply.body);
    if (!content)
        return content.error();
    // Reasoning goes first, because braces inside it would shift where parseDirectContent starts
    // and ends its slice.
    Read<QStringList> texts = parseDirectContent(withoutReasoning(*content), int(sentences.size()));
    if (!texts)
        return texts.error();
    Result result;
    result.texts = std::move(*texts);
    // The start was taken before the first exchange, so a retry is included.
    result.seconds = currentClock().uptime() - start;
    // Parsed again without a check because replyContent has already read this same body as an
    // object. The object is copied, as the parse result is gone after this statement.
    const JsonObject answer = parseJson(reply.body)->toObject();
    result.model = answer.value("model").stringValue().value_or(model);
    result.provider = answer.value("provider").stringValue();
    if (answer.value("usage").isObject())
        result.usage = answer.value("usage").toObject();
    return result;
}

} // namespace

Task<Read<Result>> directRequest(QStringList sentences, QString screen, QString model, QString key,
                                 std::optional<QString> sort)
{
    // Fails before any request is built.
    if (key.isEmpty())
        co_return Failure::noKey();
    const double start = currentClock().uptime();
    JsonObject body = directBody(sentences, screen, model, sort, prompt());
    Task<Read<HttpReply>> first = exchange(body, key);
    Read<HttpReply> reply = co_await first;
    // The second reply is not tested again, which limits the call to one retry. Other failures and
    // statuses go straight on to the checks below.
    if (reply && reply->status == 400 &&
        bodyText(reply->body).contains(u"Reasoning is mandatory")) {
        askForMinimalReasoning(body);
        Task<Read<HttpReply>> retry = exchange(body, key);
        reply = co_await retry;
    }
    if (!reply)
        co_return reply.error();
    co_return judged(*reply, sentences, model, start);
}

Task<Read<Result>> polishDirect(QStringList sentences, QString screen, QString key)
{
    // Captured by value because hedgedPolish may call this again later for the fallback model.
    // Each call copies the values into directRequest's own parameters, so a running task does not
    // depend on this lambda.
    ModelRequest request = [sentences, screen, key](const QString& model) {
        return directRequest(sentences, screen, model, key);
    };
    Task<Read<Result>> hedged = hedgedPolish(modelID(), std::move(request));
    co_return co_await hedged;
}

QUrl DirectEndpointHook::endpoint()
{
    // Looked up on each call, so a hook affects requests built while it lives.
    const DirectEndpointHook* hook = ScopedOverride<DirectEndpointHook>::active();
    return hook ? hook->base : kOpenRouter;
}

} // namespace quillon::TranscriptPolisher
