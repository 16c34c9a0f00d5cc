#pragma once
// A request that did not complete: no reply came back. The codes are the URL error codes the
// rest of the program reasons about ("timeout", "offline", "cancelled", "url_<code>").

#include <QByteArray>
#include <QString>

#include <exception>

namespace quillon {

class UrlError : public std::exception
{
public:
    enum Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        dnsLookupFailed = -1006,
        httpTooManyRedirects = -1007,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        // Plain http to a host that is not this machine: tokens never travel in the clear.
        appTransportSecurityRequiresSecureConnection = -1022,
        secureConnectionFailed = -1200,
        serverCertificateUntrusted = -1202,
        dataLengthExceedsMaximum = -1103,
    };

    UrlError(int code, QString detail);

    int code() const { return m_code; }
    // What went wrong, for logs of the test build; never holds a query string or header.
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_detail;
    QByteArray m_what;
};

// What a request that got no reply means for the user, by its URL error code: no network at all,
// a service that could not be reached or broke off, no answer within the time limit, a cancel, or
// none of these (a refused certificate, a bad address, ...). The user's notice and the failure
// kind in the diagnostics and telemetry both sort the codes by it.
enum class TransferFailure { noNetwork, serviceUnreachable, timedOut, cancelled, other };
TransferFailure classifyTransfer(int code);

} // namespace quillon
