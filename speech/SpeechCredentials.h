#pragma once
// The short-lived credential a cloud session needs before it opens its socket: from the product's
// backend ("api/stt-token"), or, for developers, minted directly at the provider with their own
// key from the environment (QUILLON_DIRECT=1 with SONIOX_API_KEY or ELEVENLABS_API_KEY). A key
// is sent only to its own service and never stored, printed or put into an error text.

#include "core/Result.h"
#include "core/Task.h"
#include "services/Backend.h"
#include "speech/CloudFailure.h"
#include "speech/CloudProvider.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace quillon {

struct SpeechCredential
{
    CloudProvider provider = CloudProvider::elevenlabs;
    QString token;
    QString model;
    std::optional<std::int64_t> maxSeconds;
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

// Why no credential came: the provider refused or was not asked (a developer key missing), or
// the backend's request failed; a request that got no reply is a transport Backend::Failure,
// whoever it went to.
using CredentialFailure = std::variant<CloudFailure, Backend::Failure>;
using CredentialResult = Result<SpeechCredential, CredentialFailure>;

// With the provider of CloudSessionHooks forced, when one is.
Task<CredentialResult> fetchSpeechCredential(std::optional<QString> recording);

// The "transcriptionMode" setting, "cloud" when unset.
QString transcriptionMode();
// Cloud mode and the cloud gate open.
bool cloudAllowed();

} // namespace quillon
