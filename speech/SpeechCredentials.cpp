#include "speech/SpeechCredentials.h"

#include "platform/Defaults.h"
#include "services/Backend.h"
#include "services/CloudGate.h"
#include "services/HttpTransport.h"
#include "services/UrlError.h"
#include "speech/CloudSessionHooks.h"

namespace quillon {

namespace {

constexpr double kCredentialTimeout = 5;
// A provider's temporary key comes in a reply of a few hundred bytes.
constexpr qsizetype kCredentialReplyLimitBytes = 64 * 1024;
constexpr int kSonioxKeySeconds = 60;
const QString kSonioxApiSetting = QStringLiteral("sonioxApiHost");
const QString kElevenLabsApiSetting = QStringLiteral("elevenlabsApiHost");
constexpr char kSonioxApi[] = "https://api.soniox.com";
constexpr char kElevenLabsApi[] = "https://api.elevenlabs.io";

bool isSet(const char* name)
{
    return !qEnvironmentVariable(name).isEmpty();
}

QUrl restAddress(const QString& setting, const char* fallback, const QString& path)
{
    QUrl address(platform::settings()->string(setting).value_or(QString::fromLatin1(fallback)));
    address.setPath(path);
    if (!isPermittedAddress(address))
        throw UrlError(UrlError::appTransportSecurityRequiresSecureConnection, address.host());
    return address;
}

// One direct request; the reply when it came, the transport's error otherwise.
Task<HttpReply> post(QUrl address, std::vector<std::pair<QByteArray, QByteArray>> headers,
                     QByteArray body)
{
    HttpExchange exchange{.request = {.url = std::move(address),
                                      .method = "POST",
                                      .headers = std::move(headers),
                                      .body = std::move(body),
                                      .timeoutSeconds = kCredentialTimeout,
                                      .replyLimitBytes = kCredentialReplyLimitBytes}};
    HttpOutcome outcome = co_await exchange;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.reply.value_or(HttpReply{});
}

std::optional<QString> stringMember(const QByteArray& body, const QString& key)
{
    const Result<JsonValue> parsed = parseJson(body);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return (*parsed)[key].stringValue();
}

Task<SpeechCredential> sonioxCredential()
{
    const QByteArray key = qgetenv("SONIOX_API_KEY");
    const QByteArray body = writeJson(JsonObject{{"usage_type", "transcribe_websocket"},
                                                 {"expires_in_seconds", kSonioxKeySeconds}});
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    headers.emplace_back("Authorization", "Bearer " + key);
    headers.emplace_back("Content-Type", "application/json");
    const HttpReply reply = co_await post(
        restAddress(kSonioxApiSetting, kSonioxApi, QStringLiteral("/v1/auth/temporary-api-key")),
        std::move(headers), body);
    const auto token = stringMember(reply.body, QStringLiteral("api_key"));
    if (reply.status < 200 || reply.status > 299 || !token)
        throw CloudFailure::http(QStringLiteral("Soniox"), reply.status,
                                 Backend::bodyText(reply.body));
    co_return SpeechCredential{.provider = CloudProvider::soniox,
                               .token = *token,
                               .model = QString::fromLatin1(kSonioxModel)};
}

Task<SpeechCredential> elevenLabsCredential()
{
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    headers.emplace_back("xi-api-key", qgetenv("ELEVENLABS_API_KEY"));
    const HttpReply reply =
        co_await post(restAddress(kElevenLabsApiSetting, kElevenLabsApi,
                                  QStringLiteral("/v1/single-use-token/realtime_scribe")),
                      std::move(headers), QByteArray());
    const auto token = stringMember(reply.body, QStringLiteral("token"));
    if (reply.status != 200 || !token)
        throw CloudFailure::http(QStringLiteral("ElevenLabs"), reply.status,
                                 Backend::bodyText(reply.body));
    co_return SpeechCredential{.provider = CloudProvider::elevenlabs,
                               .token = *token,
                               .model = QString::fromLatin1(kElevenLabsModel)};
}

Task<SpeechCredential> backendCredential(std::optional<QString> recording)
{
    const Backend::Reply<Backend::SttTokenAnswer> credential =
        co_await Backend::sttToken(recording);
    if (!credential)
        Backend::raise(credential.error()); // the speech session's tasks carry exceptions
    const Backend::SttTokenAnswer& answer = *credential;
    const CloudProvider provider =
        answer.provider == u"soniox" ? CloudProvider::soniox : CloudProvider::elevenlabs;
    const QString fallbackModel =
        QString::fromLatin1(provider == CloudProvider::soniox ? kSonioxModel : kElevenLabsModel);
    co_return SpeechCredential{.provider = provider,
                               .token = answer.token,
                               .model = answer.model.value_or(fallbackModel),
                               .maxSeconds = answer.maxSeconds};
}

} // namespace

CredentialSource credentialSource(std::optional<CloudProvider> forced, DeveloperKeys keys)
{
    if (!forced && !keys.direct)
        keys.soniox = keys.elevenLabs = false;
    if (forced == CloudProvider::elevenlabs)
        return keys.elevenLabs ? CredentialSource::elevenlabs
                               : CredentialSource::elevenLabsKeyMissing;
    if (keys.soniox)
        return CredentialSource::soniox;
    if (keys.elevenLabs && forced != CloudProvider::soniox)
        return CredentialSource::elevenlabs;
    return CredentialSource::backend;
}

Task<SpeechCredential> fetchSpeechCredential(std::optional<QString> recording)
{
    const DeveloperKeys keys{.direct = qEnvironmentVariable("QUILLON_DIRECT") == u"1",
                             .soniox = isSet("SONIOX_API_KEY"),
                             .elevenLabs = isSet("ELEVENLABS_API_KEY")};
    switch (credentialSource(CloudSessionHooks::current().forcedProvider, keys)) {
    case CredentialSource::soniox:
        co_return co_await sonioxCredential();
    case CredentialSource::elevenlabs:
        co_return co_await elevenLabsCredential();
    case CredentialSource::elevenLabsKeyMissing:
        throw CloudFailure::server(
            QStringLiteral("ElevenLabs"),
            QStringLiteral("--provider elevenlabs 需要环境变量 ELEVENLABS_API_KEY"));
    case CredentialSource::backend:
        break;
    }
    co_return co_await backendCredential(std::move(recording));
}

QString transcriptionMode()
{
    return platform::settings()
        ->string(QStringLiteral("transcriptionMode"))
        .value_or(QStringLiteral("cloud"));
}

bool cloudAllowed()
{
    return transcriptionMode() == u"cloud" && CloudGate::current() == CloudGate::Block::none;
}

} // namespace quillon
