/*
 * Sends the sentences of a transcript to a language model and merges the answers back into it.
 * polish() first rules out the cases in which nothing should be sent, then takes one of two
 * routes: askDirect when there is a developer key, askBackend otherwise. Both routes deliver the
 * same Reply type, so applyReply merges them alike. The outcome starts as a copy of the input
 * transcript, and a failure on either route only adds an error text to it. backendBody and
 * backendReply build the request and check the answer without any network access.
 */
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

// Gives one entry per segment, in order and including empty texts, because the number of sentences
// sent is what the reply is checked against.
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

// A coroutine that takes its arguments by value: they live in its frame, so they stay valid while
// the request is awaited. The sentences are used only for their count.
Task<Backend::Reply<Reply>> askBackend(QStringList sentences, JsonObject body,
                                       std::shared_ptr<RecordingDiag> diagnostics)
{
    Backend::RequestOptions options;
    options.body = std::move(body);
    options.timeout = kBackendTimeout;
    options.device = true;
    if (diagnostics) {
        // The callback holds its own shared pointer, so the diagnostics stay alive as long as the
        // request may still report to them.
        options.metrics = [diagnostics](const Backend::Connection& connection) {
            connection.record(*diagnostics);
        };
    }
    Task<Backend::Reply<JsonObject>> request =
        Backend::request(QStringLiteral("api/polish"), QStringLiteral("POST"), std::move(options));
    const Backend::Reply<JsonObject> answer = co_await request;
    if (!answer)
        co_return answer.error();
    co_return backendReply(*answer, int(sentences.size()));
}

Task<Read<Reply>> askDirect(QStringList sentences, QString screen, QString key)
{
    Task<Read<Result>> direct = polishDirect(sentences, screen, key);
    const Read<Result> result = co_await direct;
    if (!result)
        co_return result.error();
    // This route fills in only the texts and the model; noteApplied and breaks keep the defaults
    // of Reply.
    Reply reply;
    reply.texts = result->texts;
    reply.model = result->model;
    co_return reply;
}

QString failedText(const QString& description)
{
    return L(QStringLiteral("polish.failed"), {description});
}

} // namespace

// Absent values are left out of the body rather than sent as null, and an empty tone note counts
// as absent. A missing language setting is sent as an empty array.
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

// The answer is accepted whole or not at all: for three sentences, two texts, or three of which
// one is a number, give a bad response. This keeps every text at the position of its sentence.
Backend::Reply<Reply> backendReply(const JsonObject& answer, int sentenceCount)
{
    const JsonValue& texts = answer.value("texts");
    if (answer.isEmpty() || !texts.isArray() || int(texts.toArray().size()) != sentenceCount)
        return Backend::Failure::badResponse();
    Reply reply;
    for (const JsonValue& text : texts.toArray()) {
        if (!text.isString())
            return Backend::Failure::badResponse();
        reply.texts.append(text.toString());
    }
    // A missing or non-string model name is replaced by the product's host, so the reply still
    // names a source.
    reply.model = answer.value("model").stringValue().value_or(productHost());
    const JsonValue& noteApplied = answer.value("noteApplied");
    // Anything but a JSON true counts as not applied, including a missing field.
    reply.noteApplied = noteApplied.isBool() && noteApplied.toBool();
    if (const JsonValue* breaks = answer.find("breaks"))
        reply.breaks = *breaks;
    return reply;
}

std::optional<QString> failureText(const Backend::Failure& failure)
{
    // The kind is tested first, so the status and body are consulted only for an HTTP failure.
    if (failure.kind() == Backend::Failure::Kind::http &&
        Backend::cloudBlock(failure.status(), failure.body()))
        return std::nullopt; // the account has been told; not an error of the polish
    return failedText(failure.description());
}

Task<Polished> polish(TranscriptOutput transcript, QString screen, std::optional<QString> recording,
                      bool streamedToCloud, std::optional<Tone::Value> tone,
                      std::optional<QString> toneNote, std::shared_ptr<RecordingDiag> diagnostics,
                      Progress progress)
{
    Polished outcome;
    // Set before the first check, so each early return below hands back the transcript unchanged.
    outcome.transcript = transcript;
    if (!isEnabled())
        co_return outcome;
    const std::optional<QString> key = directKey();
    // A block by the account stops the polish only if the recording was not streamed and there is
    // no developer key; either one lets it continue.
    if (CloudGate::current() != CloudGate::Block::none && !streamedToCloud && !key)
        co_return outcome;
    if (transcript.segments.empty())
        co_return outcome;
    if (progress)
        progress(L(QStringLiteral("progress.polish")));

    const QStringList sentences = sentencesOf(transcript);
    Reply reply;
    // The key takes precedence over the backend. The recording, tone, note and diagnostics are not
    // used on this route.
    if (key) {
        Task<Read<Reply>> direct = askDirect(sentences, screen, *key);
        Read<Reply> answered = co_await direct;
        if (!answered) {
            outcome.error = failedText(answered.error().description());
            co_return outcome;
        }
        reply = std::move(*answered);
    } else {
        JsonObject body = backendBody(sentences, screen, recording, tone, toneNote);
        Task<Backend::Reply<Reply>> backend = askBackend(sentences, std::move(body), diagnostics);
        Backend::Reply<Reply> answered = co_await backend;
        if (!answered) {
            outcome.error = failureText(answered.error());
            co_return outcome;
        }
        reply = std::move(*answered);
    }
    // The raw pointer is valid for the call because the coroutine's own parameter holds the
    // diagnostics; it is null when none were given.
    outcome.transcript = applyReply(transcript, reply, diagnostics.get());
    co_return outcome;
}

} // namespace quillon::TranscriptPolisher
