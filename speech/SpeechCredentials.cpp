/*
 * Gets the provider, token and model a cloud session opens with. fetchSpeechCredential reads the
 * environment and the forced provider, credentialSource turns them into one source, and the
 * coroutine for that source makes a single request. The two direct routes share restAddress for
 * the address, post for sending and providerCredential for judging the reply, while the backend
 * route goes through Backend::sttToken. Failures travel as values: a refused address or a
 * transport error passes through post unchanged and ends up in the CredentialFailure.
 */
#include "speech/SpeechCredentials.h"

#include "platform/Defaults.h"
#include "services/CloudGate.h"
#include "services/HttpTransport.h"
#include "services/UrlError.h"
#include "speech/CloudSessionHooks.h"

namespace quillon {

namespace {

// In seconds, for the direct provider requests; backendCredential does not pass it on.
constexpr double kCredentialTimeout = 5;
// A provider's temporary key comes in a reply of a few hundred bytes.
constexpr qsizetype kCredentialReplyLimitBytes = 64 * 1024;
// Sent as expires_in_seconds. The credential itself carries no expiry, so code that holds on to
// one cannot tell from it that the key has run out.
constexpr int kSonioxKeySeconds = 60;
const QString kSonioxApiSetting = QStringLiteral("sonioxApiHost");
const QString kElevenLabsApiSetting = QStringLiteral("elevenlabsApiHost");
constexpr char kSonioxApi[] = "https://api.soniox.com";
constexpr char kElevenLabsApi[] = "https://api.elevenlabs.io";

// A variable that is set but empty counts as missing, so an empty key cannot select a direct
// route.
bool isSet(const char* name)
{
    return !qEnvironmentVariable(name).isEmpty();
}

// A provider's address from its setting; refused like any request to a plain-text host.
Backend::Reply<QUrl> restAddress(const QString& setting, const char* fallback, const QString& path)
{
    QUrl address(platform::settings()->string(setting).value_or(QString::fromLatin1(fallback)));
    address.setPath(path);
    if (!isPermittedAddress(address))
        return Backend::Failure::transport(
            UrlError(UrlError::appTransportSecurityRequiresSecureConnection, address.host()));
    return address;
}

// One direct request; the reply when it came, the transport's failure otherwise.
Task<Backend::Reply<HttpReply>> post(Backend::Reply<QUrl> address,
                                     std::vector<std::pair<QByteArray, QByteArray>> headers,
                                     QByteArray body)
{
    // A refused address ends here with nothing sent, which lets callers pass the result of
    // restAddress straight in.
    if (!address)
        co_return address.error();
    HttpExchange exchange{.request = {.url = std::move(*address),
                                      .method = "POST",
                                      .headers = std::move(headers),
                                      .body = std::move(body),
                                      .timeoutSeconds = kCredentialTimeout,
                                      .replyLimitBytes = kCredentialReplyLimitBytes}};
    HttpOutcome outcome = co_await exchange;
    if (outcome.error)
        co_return Backend::Failure::transport(*outcome.error);
    // An outcome with neither error nor reply becomes a default HttpReply, whose status the caller
    // then judges like any other.
    co_return outcome.reply.value_or(HttpReply{});
}

// A body that does not parse, or whose root is not an object, gives nullopt and no error of its
// own; providerCredential treats that like a refused status.
std::optional<QString> stringMember(const QByteArray& body, const QString& key)
{
    const Result<JsonValue> parsed = parseJson(body);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return (*parsed)[key].stringValue();
}

// Where a provider's temporary key is in its reply: the member `key` of a reply whose status
// the provider `accepts`.
struct ProviderKeyReply
{
    const char* provider;
    CloudProvider kind;
    const char* model;
    const char* key;
    // A plain function pointer, so the lambdas below must not capture. Soniox accepts the whole
    // 2xx range and ElevenLabs only 200: a 201 with a key in it is a credential from the first and
    // a failure from the second.
    bool (*accepts)(int status);
};

const ProviderKeyReply kSonioxKeyReply{
    .provider = "Soniox",
    .kind = CloudProvider::soniox,
    .model = kSonioxModel,
    .key = "api_key",
    .accepts = [](int status) { return status >= 200 && status <= 299; }};
const ProviderKeyReply kElevenLabsKeyReply{.provider = "ElevenLabs",
                                           .kind = CloudProvider::elevenlabs,
                                           .model = kElevenLabsModel,
                                           .key = "token",
                                           .accepts = [](int status) { return status == 200; }};

CredentialResult providerCredential(const ProviderKeyReply& expected,
                                    const Backend::Reply<HttpReply>& reply)
{
    if (!reply)
        return CredentialFailure(reply.error());
    const std::optional<QString> token =
        stringMember(reply->body, QString::fromLatin1(expected.key));
    // Status and key must both hold. A 200 without the key member fails just as a 401 does, and
    // the failure carries the provider's name, the status and the body text to explain it.
    if (!expected.accepts(reply->status) || !token)
        return CredentialFailure(CloudFailure::http(QString::fromLatin1(expected.provider),
                                                    reply->status, Backend::bodyText(reply->body)));
    // maxSeconds stays unset on the direct routes; only the backend's answer can fill it.
    return SpeechCredential{
        .provider = expected.kind, .token = *token, .model = QString::fromLatin1(expected.model)};
}

// The long-lived key goes only into the request header; the credential gets the temporary key from
// the reply.
Task<CredentialResult> sonioxCredential()
{
    const QByteArray key = qgetenv("SONIOX_API_KEY");
    const QByteArray body = writeJson(JsonObject{{"usage_type", "transcribe_websocket"},
                                                 {"expires_in_seconds", kSonioxKeySeconds}});
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    headers.emplace_back("Authorization", "Bearer " + key);
    headers.emplace_back("Content-Type", "application/json");
    const Backend::Reply<HttpReply> reply = co_await post(
        restAddress(kSonioxApiSetting, kSonioxApi, QStringLiteral("/v1/auth/temporary-api-key")),
        std::move(headers), body);
    co_return providerCredential(kSonioxKeyReply, reply);
}

// Differs from the Soniox request in having its own key header and an empty body, so no lifetime
// is asked for.
Task<CredentialResult> elevenLabsCredential()
{
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    headers.emplace_back("xi-api-key", qgetenv("ELEVENLABS_API_KEY"));
    const Backend::Reply<HttpReply> reply =
        co_await post(restAddress(kElevenLabsApiSetting, kElevenLabsApi,
                                  QStringLiteral("/v1/single-use-token/realtime_scribe")),
                      std::move(headers), QByteArray());
    co_return providerCredential(kElevenLabsKeyReply, reply);
}

Task<CredentialResult> backendCredential(std::optional<QString> recording)
{
    const Backend::Reply<Backend::SttTokenAnswer> credential =
        co_await Backend::sttToken(recording);
    if (!credential)
        co_return CredentialFailure(credential.error());
    const Backend::SttTokenAnswer& answer = *credential;
    // Any name other than exactly "soniox" is read as ElevenLabs, so a further provider needs its
    // own case here.
    const CloudProvider provider =
        answer.provider == u"soniox" ? CloudProvider::soniox : CloudProvider::elevenlabs;
    // Chosen after the provider, so that an answer without a model still gets one that belongs to
    // the same service.
    const QString fallbackModel =
        QString::fromLatin1(provider == CloudProvider::soniox ? kSonioxModel : kElevenLabsModel);
    co_return SpeechCredential{.provider = provider,
                               .token = answer.token,
                               .model = answer.model.value_or(fallbackModel),
                               .maxSeconds = answer.maxSeconds};
}

} // namespace

// The order of the tests is the precedence. With nothing forced, direct set and both keys present,
// Soniox wins; with Soniox forced and only an ElevenLabs key present, both key tests fail and the
// backend is used.
CredentialSource credentialSource(std::optional<CloudProvider> forced, DeveloperKeys keys)
{
    // Developer keys count only when direct is set or a provider is forced. keys is a copy, so
    // clearing it leaves the caller's value alone.
    if (!forced && !keys.direct)
        keys.soniox = keys.elevenLabs = false;
    // Forced ElevenLabs does not fall back to the backend: a missing key gets its own value, which
    // fetchSpeechCredential turns into a message.
    if (forced == CloudProvider::elevenlabs)
        return keys.elevenLabs ? CredentialSource::elevenlabs
                               : CredentialSource::elevenLabsKeyMissing;
    if (keys.soniox)
        return CredentialSource::soniox;
    if (keys.elevenLabs && forced != CloudProvider::soniox)
        return CredentialSource::elevenlabs;
    return CredentialSource::backend;
}

Task<CredentialResult> fetchSpeechCredential(std::optional<QString> recording)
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
        // Fails before any request, with a text that names the variable to set.
        co_return CredentialFailure(CloudFailure::server(
            QStringLiteral("ElevenLabs"),
            QStringLiteral("--provider elevenlabs 需要环境变量 ELEVENLABS_API_KEY")));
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
    // The mode is tested first, so the gate is not asked outside cloud mode. A mode other than
    // exactly "cloud" means no.
    return transcriptionMode() == u"cloud" && CloudGate::current() == CloudGate::Block::none;
}

} // namespace quillon
