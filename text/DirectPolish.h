#pragma once
// The developer mode of the polish: with QUILLON_DIRECT=1 and a key in OPENROUTER_API_KEY the
// sentences and the screen text go straight to OpenRouter's chat-completions API instead of the
// product's backend. A second request with a fallback model is started when the first is slow or
// fails, and the first answer of either wins.

#include "core/Json.h"
#include "core/ScopedOverride.h"
#include "core/Task.h"
#include "text/PolishFailure.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillon::TranscriptPolisher {

inline constexpr char kDefaultModel[] = "google/gemini-3.1-flash-lite";
inline constexpr char kFallbackModel[] = "deepseek/deepseek-v4-flash";
// Seconds the first request runs alone.
inline constexpr double kFallbackDelay = 1.5;
inline constexpr char kDirectPath[] = "/api/v1/chat/completions";

// The outcome of one direct polish request.
struct Result
{
    QStringList texts; // one per sentence; kMissingMarker where the answer had none
    double seconds = 0;
    QString model;
    std::optional<QString> provider;
    std::optional<JsonObject> usage;
};

// The key, only when QUILLON_DIRECT is exactly "1" and OPENROUTER_API_KEY is not empty.
std::optional<QString> directKey();
// "polishModel", else the default model.
QString modelID();
// "polishTimeout" when it is a number, else 5 seconds.
double directTimeout();

QString directUserMessage(const QStringList& sentences, const QString& screen);
// 3 per character and 50 per sentence, at least 256.
std::int64_t maxTokens(const QStringList& sentences);
// The request body; `sort` overrides "polishProviderSort".
JsonObject directBody(const QStringList& sentences, const QString& screen, const QString& model,
                      const std::optional<QString>& sort, const QString& systemPrompt);
// The body of the one retry for a model that refuses to switch reasoning off.
void askForMinimalReasoning(JsonObject& body);
// The content without its reasoning blocks ("<think>…</think>", across lines, shortest match).
QString withoutReasoning(const QString& content);
// The model's answer as one text per sentence, or Failure::badOutput or malformedJson.
Read<QStringList> parseDirectContent(const QString& content, int count);

// One chat-completions exchange for one model, with at most one retry; a reply that did not come
// back is Failure::transport.
Task<Read<Result>> directRequest(QStringList sentences, QString screen, QString model, QString key,
                                 std::optional<QString> sort = std::nullopt);
// The polish of the sentences: the chosen model, hedged with the fallback model.
Task<Read<Result>> polishDirect(QStringList sentences, QString screen, QString key);

// The hedging on its own: `request` is called with the first model and, when that one is slow or
// fails, with the fallback model. The call ends only after every request it started has ended;
// without a result it gives the latest failure.
using ModelRequest = std::function<Task<Read<Result>>(const QString& model)>;
Task<Read<Result>> hedgedPolish(QString model, ModelRequest request);

// Test hook: while one lives, direct requests go to `base` (a loopback mock) instead of
// OpenRouter.
struct DirectEndpointHook
{
    QUrl base;

    explicit DirectEndpointHook(QUrl base)
        : base(std::move(base))
    {
    }
    DirectEndpointHook(const DirectEndpointHook&) = delete;
    DirectEndpointHook& operator=(const DirectEndpointHook&) = delete;

    // The base in place, else OpenRouter's.
    static QUrl endpoint();

private:
    ScopedOverride<DirectEndpointHook> m_inPlace{*this};
};

} // namespace quillon::TranscriptPolisher
