/*
 * Picks the text of whichever failure the variant holds, and strips query strings for the logged
 * form.
 */
#include "speech/CloudError.h"

namespace quillon {

QString cloudErrorText(const CloudError& error)
{
    if (const auto* cloud = std::get_if<CloudFailure>(&error))
        return cloud->description();
    if (const auto* backend = std::get_if<Backend::Failure>(&error))
        return backend->description();
    if (const auto* transfer = std::get_if<UrlError>(&error))
        return QString::fromUtf8(transfer->what());
    // The last alternative is assumed here: a type added to CloudError needs its own branch above,
    // or std::get throws.
    return std::get<RecordingError>(error).description();
}

QString describeCloudError(const std::optional<CloudError>& error)
{
    if (!error)
        return QStringLiteral("?");
    return withoutQueryStrings(cloudErrorText(*error));
}

} // namespace quillon
