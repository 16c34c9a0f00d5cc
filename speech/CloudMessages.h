#pragma once
// Everything a cloud session says to the two real-time speech services and how it reads what
// they say back: the socket addresses (the hosts are settings), the Soniox configuration with
// its recognition context, the audio and keep-alive messages, and the routing of each provider's
// replies. Pure: no socket, no state.

#include "core/Json.h"
#include "speech/CloudProvider.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace quillon {

// ---- addresses ----

// The real-time host of a provider: the environment's QUILLON_SONIOX_REALTIME or
// QUILLON_ELEVENLABS_REALTIME when set, else the setting "sonioxRealtimeHost" or
// "elevenlabsRealtimeHost", else the provider's own ("wss://stt-rt.soniox.com",
// "wss://api.elevenlabs.io").
QUrl realtimeHost(CloudProvider provider);

// wss, or ws to this machine only.
bool isPermittedSocketAddress(const QUrl& address);

struct ElevenLabsQuery
{
    QString model;
    QString token;
    // The "spokenLanguages" setting; one code sets the language, none or several leave it open.
    QStringList spokenLanguages;
};
// "<host>/v1/speech-to-text/realtime?model_id=…&…&token=…[&language_code=…]".
QUrl elevenLabsAddress(const QUrl& host, const ElevenLabsQuery& query);
// "<host>/transcribe-websocket" with "Authorization: Bearer <token>" and a 60 s time limit.
QNetworkRequest sonioxRequest(const QUrl& host, const QString& token);

// ---- what the session sends ----

// The Soniox configuration: model, audio format, language identification, the context's terms
// when there are any, then the overrides (a null removes a key, any other value sets it).
JsonObject sonioxConfiguration(const QString& model, const QStringList& terms,
                               const JsonObject& overrides);
namespace ScreenContext {
// Each merged term costs its characters plus this; the whole list stays within the budget.
inline constexpr int kMergeTermOverhead = 3;
inline constexpr int kMergeBudget = 6000;
// The context's terms: the existing ones (never shortened) followed by the screen terms that fit
// the budget.
QStringList mergeTerms(const QStringList& existing, const QStringList& screen);
} // namespace ScreenContext
// How many screen terms the configuration's context carries beyond the vocabulary's.
int screenTermsSent(const JsonObject& configuration, qsizetype vocabularyCount,
                    const QStringList& screenTerms);

// {"message_type":"input_audio_chunk","audio_base_64":…,"commit":…,"sample_rate":16000}
QByteArray elevenLabsAudioMessage(const QByteArray& chunk, bool commit);
inline constexpr char kSonioxFinalize[] = R"({"type":"finalize"})";
inline constexpr char kSonioxKeepAlive[] = R"({"type":"keepalive"})";

// ---- what the providers answer ----

struct ElevenLabsReply
{
    enum class Kind { sessionStarted, committed, insufficientAudio, error, ignored };
    Kind kind = Kind::ignored;
    // For an error: the message type, a space and the reply's "error" (else "message") text.
    QString message;
};
ElevenLabsReply readElevenLabsReply(const JsonObject& reply);

struct SonioxReply
{
    // The error text ("<error_type or error_code> <error_message>") of an error reply.
    std::optional<QString> error;
    // The final tokens whose text is a string, in order, markers included.
    std::vector<JsonObject> finalTokens;
};
SonioxReply readSonioxReply(const JsonObject& reply);

inline constexpr char kSonioxFinalMarker[] = "<fin>";
inline constexpr char kSonioxEndMarker[] = "<end>";

// The JSON object of a text message; none for text that is not a JSON object.
std::optional<JsonObject> replyObject(const QString& text);

} // namespace quillon
