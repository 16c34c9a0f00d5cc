#pragma once
// Fetching a model variant's files from the model hub into its folder: one plain GET per file
// under a temporary name, resumed with range requests after a cut connection for as long as the
// attempts make progress, moved to its final name only once its size and SHA-256 match the
// manifest. A file that does not match is removed and fetched again; a transfer slower than the
// slowest useful speed for a whole minute ends the download as stalled; the whole download ends
// at a deadline; nothing downloaded is ever run.

#include "core/CancelToken.h"
#include "core/Result.h"
#include "services/UrlError.h"
#include "speech/LocalRecognitionError.h"
#include "speech/ModelManifest.h"

#include <QUrl>

#include <functional>
#include <variant>

namespace quillon {

// The hub's base address: QUILLON_HUB, else the "modelHub" setting, else the public hub.
// Plain http only to this machine.
QUrl modelHubAddress();

// Where one file of a variant is published on the hub.
QUrl modelFileAddress(const QUrl& hub, const ModelVariant& variant, const ModelFile& file);

using FetchProgress = std::function<void(double fraction)>;

// How long a download of the variant may take in all (seconds of uptime).
double downloadLimitSeconds(const ModelVariant& variant);

// Why a download ended short: a LocalRecognitionError with the text the interface shows (refused
// names, a file that stays corrupt, an http status), or the transfer's UrlError (cuts that
// stopped making progress, a stall, the deadline, a cancel).
using FetchFailure = std::variant<LocalRecognitionError, UrlError>;
// Every file is in place.
struct Fetched
{
};
using FetchResult = Result<Fetched, FetchFailure>;

// Blocks until every file is in place or the download ends short.
FetchResult fetchModelFiles(const ModelVariant& variant, const QUrl& hub,
                            const FetchProgress& progress, const CancelToken& cancel = {});

} // namespace quillon
