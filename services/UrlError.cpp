#include "services/UrlError.h"

namespace quillon {

UrlError::UrlError(int code, QString detail)
    : m_code(code)
    , m_detail(std::move(detail))
    , m_what(QStringLiteral("URL error %1: %2").arg(code).arg(m_detail).toUtf8())
{
}

TransferFailure classifyTransfer(int code)
{
    switch (code) {
    case UrlError::notConnectedToInternet:
    case UrlError::cannotFindHost:
    case UrlError::dnsLookupFailed:
        return TransferFailure::noNetwork;
    case UrlError::cannotConnectToHost:
    case UrlError::networkConnectionLost:
        return TransferFailure::serviceUnreachable;
    case UrlError::timedOut:
        return TransferFailure::timedOut;
    case UrlError::cancelled:
        return TransferFailure::cancelled;
    default:
        return TransferFailure::other;
    }
}

} // namespace quillon
