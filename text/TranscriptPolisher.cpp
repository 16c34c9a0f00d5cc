#include "text/TranscriptPolisher.h"

#include "platform/Defaults.h"
#include "services/Backend.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "services/ProductSite.h"
#include "text/DirectPolish.h"
#include "text/PolishChecks.h"
#include "text/PolishFailure.h"

// Tasks are made into named variables before they are awaited: g++ 12 destroys the temporaries
// of a co_await expression twice.

namespace quillon::TranscriptPolisher {

namespace {

QStringList sentencesOf(const TranscriptOutput& transcript)
{
    QStringList sentences;
    for (const SpeechSegment& segment : transcript.segments)
        sentences.append(segment.text);
    return sentences;
}

JsonArray stringArray(const QStringList& strings)
{
    JsonArray array;
    for (const QString& string : strings)
        array.emplace_back(string);
    return array;
}

Task<Reply> askBackend(QStringList sentences, JsonObject body,
                       std::shared_ptr<RecordingDiag> diagnostics)
{
    Backend::RequestOptions options;
    options.body = std::move(body);
    options.timeout = kBackendTimeout;
    options.device = true;
    if (diagnostics) {
        options.metrics = [diagnostics](const Backend::Connection& connection) {
            connection.record(*diagnostics);
        };
    }
    Task<JsonObject> request =
        Backend::request(QStringLiteral("api/polish"), QStringLiteral("POST"), std::move(options));
    const JsonObject answer = co_await request;
    co_return backendReply(answer, int(sentences.size()));
}

Task<Reply> askDirect(QStringList sentences, QString screen, QString key)
{
    Task<Result> direct = polishDirect(sentences, screen, key);
    const Result result = co_await direct;
    Reply reply;
    reply.texts = result.texts;
    reply.model = result.model;
    co_return reply;
}

} // namespace

JsonObject backendBody(const QStringList& sentences, const QString& screen,
                       const std::optional<QString>& recording, std::optional<Tone::Value> tone,
                       const std::optional<QString>& toneNote)
{
    const QStringList languages = platform::settings()
                                      ->stringArray(QStringLiteral("spokenLanguages"))
                                      .value_or(QStringList());
    JsonObject body{
        {"sentences", stringArray(sentences)},
        {"screen", neutralizedScreen(screen)},
        {"languages", stringArray(languages)},
    };
    if (recording)
        body.insert("recording", *recording);
    if (tone)
        body.insert("tone", Tone::rawValue(*tone));
    if (toneNote && !toneNote->isEmpty())
        body.insert("toneNote", *toneNote);
    return body;
}

Reply backendReply(const JsonObject& answer, int sentenceCount)
{
    const JsonValue& texts = answer.value("texts");
    if (answer.isEmpty() || !texts.isArray() || int(texts.toArray().size()) != sentenceCount)
        throw Backend::Failure::badResponse();
    Reply reply;
    for (const JsonValue& text : texts.toArray()) {
        if (!text.isString())
            throw Backend::Failure::badResponse();
        reply.texts.append(text.toString());
    }
    reply.model = answer.value("model").stringValue().value_or(productHost());
    const JsonValue& noteApplied = answer.value("noteApplied");
    reply.noteApplied = noteApplied.isBool() && noteApplied.toBool();
    if (const JsonValue* breaks = answer.find("breaks"))
        reply.breaks = *breaks;
    return reply;
}

std::optional<QString> failureText(const std::exception_ptr& failure)
{
    const auto failed = [](const QString& description) {
        return L(QStringLiteral("polish.failed"), {description});
    };
    try {
        std::rethrow_exception(failure);
    } catch (const Backend::Failure& backendFailure) {
        if (backendFailure.kind() == Backend::Failure::Kind::http &&
            Backend::cloudBlock(backendFailure.status(), backendFailure.body()))
            return std::nullopt; // the account has been told; not an error of the polish
        return failed(backendFailure.description());
    } catch (const Failure& polishFailure) {
        return failed(polishFailure.description());
    } catch (const std::exception& other) {
        return failed(QString::fromUtf8(other.what()));
    } catch (...) {
        return failed(QStringLiteral("error"));
    }
}

Task<Polished> polish(TranscriptOutput transcript, QString screen, std::optional<QString> recording,
                      bool streamedToCloud, std::optional<Tone::Value> tone,
                      std::optional<QString> toneNote, std::shared_ptr<RecordingDiag> diagnostics,
                      Progress progress)
{
    Polished outcome;
    outcome.transcript = transcript;
    if (!isEnabled())
        co_return outcome;
    const std::optional<QString> key = directKey();
    if (CloudGate::current() != CloudGate::Block::none && !streamedToCloud && !key)
        co_return outcome;
    if (transcript.segments.empty())
        co_return outcome;
    if (progress)
        progress(L(QStringLiteral("progress.polish")));

    const QStringList sentences = sentencesOf(transcript);
    std::exception_ptr failure;
    try {
        Reply reply;
        if (key) {
            Task<Reply> direct = askDirect(sentences, screen, *key);
            reply = co_await direct;
        } else {
            JsonObject body = backendBody(sentences, screen, recording, tone, toneNote);
            Task<Reply> backend = askBackend(sentences, std::move(body), diagnostics);
            reply = co_await backend;
        }
        outcome.transcript = applyReply(transcript, reply, diagnostics.get());
        co_return outcome;
    } catch (...) {
        failure = std::current_exception();
    }
    outcome.error = failureText(failure);
    co_return outcome;
}

} // namespace quillon::TranscriptPolisher
