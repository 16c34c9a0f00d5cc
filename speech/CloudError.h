#pragma once
// Why a cloud session, or the replay of a recording through one, gave no transcript. The
// transcriber choice tells the kinds apart: a refused credential request may block the cloud, a
// URL error says whether the network or the service is missing.

#include "core/Result.h"
#include "recording/RecordingError.h"
#include "services/Backend.h"
#include "services/UrlError.h"
#include "speech/CloudFailure.h"

#include <optional>
#include <variant>

namespace quillon {

// The session's own failure (the provider's error, no answer in time, no words), a refused
// credential request, the connection's URL error, or (a replay only) audio that could not be read.
using CloudError = std::variant<CloudFailure, Backend::Failure, UrlError, RecordingError>;

template<typename T> using CloudResult = Result<T, CloudError>;

// The text a person reads for the failure, as it was made.
QString cloudErrorText(const CloudError& error);

// That text with query strings stripped, for logs and diagnostics; "?" without a failure.
QString describeCloudError(const std::optional<CloudError>& error);

} // namespace quillon
