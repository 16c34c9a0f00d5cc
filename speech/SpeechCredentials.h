#pragma once
// The short-lived credential a cloud session needs before it opens its socket: from the product's
// backend ("api/stt-token"), or, for developers, minted directly at the provider with their own
// key from the environment (QUILLON_DIRECT=1 with SONIOX_API_KEY or ELEVENLABS_API_KEY). A key
// is sent only to its own service and never stored, printed or put into an error text.

#include "core/Task.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace quillon {

enum class CloudProvider { soniox, elevenlabs };

struct SpeechCredential
{
    CloudProvider provider = CloudProvider::elevenlabs;
    QString token;
    QString model;
    std::optional<std::int64_t> maxSeconds;
};

// A provider's own failure (the cloud session gives it its text).
class CloudFailure : public std::runtime_error
{
public:
    enum class Kind { http, server };

    static CloudFailure http(QString provider, int status, QString body);
    static CloudFailure server(QString provider, QString message);

    Kind kind() const { return m_kind; }
    const QString& provider() const { return m_provider; }
    int status() const { return m_status; }
    // The reply body (http) or the message (server).
    const QString& detail() const { return m_detail; }

private:
    CloudFailure(Kind kind, QString provider, int status, QString detail);
    Kind m_kind;
    QString m_provider;
    int m_status;
    QString m_detail;
};

inline constexpr char kSonioxModel[] = "stt-rt-v6";
inline constexpr char kElevenLabsModel[] = "scribe_v3_live";

// Where the credential comes from, given the forced provider and the environment.
enum class CredentialSource { backend, soniox, elevenlabs, elevenLabsKeyMissing };
struct DeveloperKeys
{
    bool direct = false; // QUILLON_DIRECT is exactly "1"
    bool soniox = false; // SONIOX_API_KEY present and not empty
    bool elevenLabs = false;
};
CredentialSource credentialSource(std::optional<CloudProvider> forced, DeveloperKeys keys);

// The provider a diagnostic run forces ("--provider"); the application never sets it.
std::optional<CloudProvider>& forcedProvider();

// Throws CloudFailure, Backend::Failure or the transport's UrlError.
Task<SpeechCredential> fetchSpeechCredential(std::optional<QString> recording);

// The "transcriptionMode" setting, "cloud" when unset.
QString transcriptionMode();
// Cloud mode and the cloud gate open.
bool cloudAllowed();

} // namespace quillon
