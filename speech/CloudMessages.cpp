/*
 * Builds the addresses, requests and messages for both speech services and sorts their replies
 * into small result types. For Soniox, mergeTerms puts the screen's terms behind the existing
 * ones, sonioxConfiguration places the list in the context, and screenTermsSent later counts from
 * the finished configuration what really went out. Incoming text passes replyObject first, and the
 * object then goes to the reader of its provider. Apart from the settings and environment read for
 * the host, results depend only on the arguments.
 */
#include "speech/CloudMessages.h"

#include "core/Text.h"
#include "platform/Defaults.h"
#include "services/HttpTransport.h"

#include <QSet>
#include <QUrlQuery>

#include <set>

namespace quillon {

namespace {

constexpr int kSampleRate = 16000;
constexpr int kSonioxRequestTimeoutMs = 60000;

// Error types matched by exact name, as most of them lack the word "error" that
// readElevenLabsReply looks for.
const std::set<QString>& elevenLabsErrorKinds()
{
    static const std::set<QString> kinds{"quota_exceeded",      "rate_limited",
                                         "queue_overflow",      "session_time_limit_exceeded",
                                         "chunk_size_exceeded", "transcriber_error",
                                         "commit_throttled"};
    return kinds;
}

// A JSON value as text in its natural form: a string as itself, anything else as JSON.
QString naturalText(const JsonValue& value)
{
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(writeJson(value));
}

} // namespace

QUrl realtimeHost(CloudProvider provider)
{
    const bool soniox = provider == CloudProvider::soniox;
    const char* variable = soniox ? "QUILLON_SONIOX_REALTIME" : "QUILLON_ELEVENLABS_REALTIME";
    // A variable that is set but empty still wins over the setting. It gives an empty address,
    // which isPermittedSocketAddress refuses.
    if (qEnvironmentVariableIsSet(variable))
        return QUrl(qEnvironmentVariable(variable));
    const QString setting =
        soniox ? QStringLiteral("sonioxRealtimeHost") : QStringLiteral("elevenlabsRealtimeHost");
    return QUrl(platform::settings()->string(setting).value_or(
        soniox ? QStringLiteral("wss://stt-rt.soniox.com")
               : QStringLiteral("wss://api.elevenlabs.io")));
}

bool isPermittedSocketAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    // Plain ws is unencrypted and the credential travels with the connection request, so it is
    // accepted only when the traffic stays on this machine.
    const QString scheme = address.scheme().toLower();
    return scheme == u"wss" || (scheme == u"ws" && isLoopbackHost(address.host()));
}

QUrl elevenLabsAddress(const QUrl& host, const ElevenLabsQuery& query)
{
    QUrl address = host;
    address.setPath(QStringLiteral("/v1/speech-to-text/realtime"));
    QUrlQuery items;
    items.addQueryItem(QStringLiteral("model_id"), query.model);
    items.addQueryItem(QStringLiteral("audio_format"), QStringLiteral("pcm_16000"));
    items.addQueryItem(QStringLiteral("commit_strategy"), QStringLiteral("vad"));
    items.addQueryItem(QStringLiteral("include_timestamps"), QStringLiteral("true"));
    items.addQueryItem(QStringLiteral("include_language_detection"), QStringLiteral("true"));
    items.addQueryItem(QStringLiteral("vad_silence_threshold_secs"), QStringLiteral("0.7"));
    items.addQueryItem(QStringLiteral("token"), query.token);
    if (query.spokenLanguages.size() == 1)
        items.addQueryItem(QStringLiteral("language_code"), query.spokenLanguages.front());
    // Replaces any query the configured host had, as setPath above replaces its path. The result
    // holds the token, so it needs withoutQueryStrings before it is shown or logged.
    address.setQuery(items);
    return address;
}

QNetworkRequest sonioxRequest(const QUrl& host, const QString& token)
{
    QUrl address = host;
    address.setPath(QStringLiteral("/transcribe-websocket"));
    QNetworkRequest request(address);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setTransferTimeout(kSonioxRequestTimeoutMs);
    return request;
}

JsonObject sonioxConfiguration(const QString& model, const QStringList& terms,
                               const JsonObject& overrides)
{
    JsonObject configuration{{"model", model},
                             {"audio_format", "pcm_s16le"},
                             {"sample_rate", kSampleRate},
                             {"num_channels", 1},
                             {"enable_language_identification", true}};
    if (!terms.isEmpty()) {
        JsonArray list;
        for (const QString& term : terms)
            list.emplace_back(term);
        configuration.insert(QStringLiteral("context"), JsonObject{{"terms", list}});
    }
    // Applied last so that an override beats the values above. It works on whole top-level keys: a
    // "context" override replaces the entire term list, and a null one drops it, after which
    // screenTermsSent gives 0.
    for (const JsonMember& member : overrides.members()) {
        if (member.value.isNull())
            configuration.remove(member.key);
        else
            configuration.insert(member.key, member.value);
    }
    return configuration;
}

int screenTermsSent(const JsonObject& configuration, qsizetype vocabularyCount,
                    const QStringList& screenTerms)
{
    const JsonValue& list = configuration.value("context")["terms"];
    if (!list.isArray())
        return 0;
    std::set<QString> sent;
    const JsonArray& terms = list.toArray();
    // Skips the vocabulary by position, which relies on mergeTerms keeping existing terms in
    // front. With a vocabulary of 2 and the list a, b, c, d, only c and d count as sent, so the
    // screen terms b and c give 1.
    for (std::size_t i = std::size_t(std::max<qsizetype>(0, vocabularyCount)); i < terms.size();
         ++i)
        if (terms[i].isString())
            sent.insert(terms[i].toString());
    int count = 0;
    for (const QString& term : screenTerms)
        count += sent.contains(term) ? 1 : 0;
    return count;
}

QByteArray elevenLabsAudioMessage(const QByteArray& chunk, bool commit)
{
    // Base64 makes the text a third longer than the audio: a full chunk of 3200 bytes becomes 4268
    // characters.
    return writeJson(JsonObject{{"message_type", "input_audio_chunk"},
                                {"audio_base_64", QString::fromLatin1(chunk.toBase64())},
                                {"commit", commit},
                                {"sample_rate", kSampleRate}});
}

ElevenLabsReply readElevenLabsReply(const JsonObject& reply)
{
    using Kind = ElevenLabsReply::Kind;
    const QString kind = reply.value("message_type").toString();
    if (kind == u"session_started")
        return {Kind::sessionStarted, {}};
    if (kind == u"committed_transcript_with_timestamps")
        return {Kind::committed, {}};
    // Only the timestamped commit is passed on, so a commit that arrives in both forms is taken
    // once.
    if (kind == u"partial_transcript" || kind == u"committed_transcript")
        return {Kind::ignored, {}};
    // Runs before the fallback at the end, which quietly ignores unknown types. A new type with
    // "error" in its name is therefore still reported without being listed.
    if (kind.contains(u"error") || elevenLabsErrorKinds().contains(kind)) {
        const JsonValue& error = reply.value("error");
        const JsonValue& message = reply.value("message");
        const QString text = error.isString()     ? error.toString()
                             : message.isString() ? message.toString()
                                                  : QString();
        return {Kind::error, kind + u' ' + text};
    }
    if (kind == u"insufficient_audio_activity")
        return {Kind::insufficientAudio, {}};
    return {Kind::ignored, {}};
}

SonioxReply readSonioxReply(const JsonObject& reply)
{
    SonioxReply result;
    const JsonValue* type = reply.find(QStringLiteral("error_type"));
    const JsonValue* code = reply.find(QStringLiteral("error_code"));
    if (type || code) {
        const JsonValue* message = reply.find(QStringLiteral("error_message"));
        // The type is preferred to the code, and naturalText lets either be a number: code 503
        // with the message "busy" reads "503 busy". Tokens in an error reply are not read.
        result.error = naturalText(type ? *type : *code) + u' ' +
                       (message ? naturalText(*message) : QString());
        return result;
    }
    const JsonValue& tokens = reply.value("tokens");
    if (!tokens.isArray())
        return result;
    for (const JsonValue& token : tokens.toArray()) {
        // The kind of each value is checked before it is used, so a malformed token is passed over
        // without losing the others.
        if (token.isObject() && token["is_final"].isBool() && token["is_final"].toBool() &&
            token["text"].isString())
            result.finalTokens.push_back(token.toObject());
    }
    return result;
}

std::optional<JsonObject> replyObject(const QString& text)
{
    // Malformed JSON and valid JSON of another kind, such as an array, both end as none, so the
    // reply readers always get an object.
    const Result<JsonValue> parsed = parseJson(text.toUtf8());
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject();
}

namespace ScreenContext {

QStringList mergeTerms(const QStringList& existing, const QStringList& screen)
{
    QSet<QString> seen;
    qsizetype used = 0;
    // Existing terms use up budget even though they are all kept; if they alone exceed it, no
    // screen term is added. Keys are lower-cased, so "Qt" on screen is a duplicate of "qt".
    for (const QString& term : existing) {
        seen.insert(text::rootLower(term));
        used += text::graphemeCount(term) + kMergeTermOverhead;
    }
    QStringList merged = existing;
    for (const QString& term : screen) {
        const QString key = text::rootLower(term);
        if (seen.contains(key))
            continue;
        const qsizetype cost = text::graphemeCount(term) + kMergeTermOverhead;
        // The first term that does not fit ends the merge, and shorter ones after it are not
        // tried. With 5990 used, a term of 8 characters costs 11 and would reach 6001, so it stops
        // there.
        if (used + cost > kMergeBudget)
            break;
        seen.insert(key);
        merged << term;
        used += cost;
    }
    return merged;
}

} // namespace ScreenContext

} // namespace quillon
