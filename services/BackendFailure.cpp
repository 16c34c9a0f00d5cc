// How the backend client names what went wrong: the failure texts, the failure kinds for
// diagnostics, and what a refused reply means for the account and the cloud gate.
#include "services/Backend.h"

#include "core/Text.h"
#include "services/FeatureSwitches.h"
#include "services/HttpStatus.h"
#include "services/L.h"
#include "services/ProductSite.h"
#include "services/UrlError.h"

namespace quillon::Backend {

Failure::Failure(Kind kind, int status, QString body)
    : m_kind(kind)
    , m_status(status)
    , m_body(std::move(body))
{
}

Failure Failure::transport(UrlError error)
{
    Failure failure(Kind::transport, 0, {});
    failure.m_urlError = std::move(error);
    return failure;
}

Failure Failure::http(int status, QString body)
{
    return Failure(Kind::http, status, std::move(body));
}

Failure Failure::badResponse()
{
    return Failure(Kind::badResponse, 0, {});
}

Failure Failure::unparsable(QString detail)
{
    return Failure(Kind::unparsable, 0, std::move(detail));
}

Failure Failure::unsendable(QString detail)
{
    return Failure(Kind::unsendable, 0, std::move(detail));
}

// An http failure leaves the first switch and gets its text from the status. The other kinds
// return at once, since their status is a meaningless 0.
QString Failure::description() const
{
    switch (m_kind) {
    case Kind::transport:
        // Among the factories here only `transport()` fills `m_urlError`, so this kind alone may
        // dereference it.
        return QString::fromUtf8(m_urlError->what());
    case Kind::badResponse:
        return productHost() + QStringLiteral(": bad response");
    case Kind::unparsable:
    case Kind::unsendable:
        // For these two kinds `m_body` holds the detail given to the factory, not a reply's body.
        return m_body;
    case Kind::http:
        break;
    }
    switch (m_status) {
    case HttpStatus::kUnauthorized:
        return L(QStringLiteral("plan.err.signIn"));
    case HttpStatus::kUpgradeRequired:
        return L(QStringLiteral("plan.err.update"));
    case HttpStatus::kTooManyRequests:
        return L(QStringLiteral("out.rateLimited"));
    default:
        // A 503 with the body "busy" reads as the host followed by " 503: busy".
        return productHost() + u' ' + QString::number(m_status) + QStringLiteral(": ") +
               text::cutGraphemes(m_body, 200);
    }
}

const char* Failure::what() const noexcept
{
    // `description()` returns a temporary, so its bytes are kept in `m_what`. The returned pointer
    // then stays valid as long as this failure does, and a later call gives the text as it was
    // first worded.
    if (m_what.isEmpty())
        m_what = description().toUtf8();
    return m_what.constData();
}

std::optional<QString> errorCode(const QString& body)
{
    const auto parsed = parseJson(body.toUtf8());
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject().value(QStringLiteral("error")).stringValue();
}

std::optional<CloudGate::Block> cloudBlock(int status, const std::optional<QString>& body)
{
    // Status and code must both match for a block: a 401 with any other code, or without one,
    // leaves the gate's block undecided here.
    const std::optional<QString> code = body ? errorCode(*body) : std::nullopt;
    if (!code)
        return std::nullopt;
    // With the account feature switched off, this refusal calls for no sign-in block.
    if (status == HttpStatus::kUnauthorized && *code == u"sign_in_required")
        return featureAccountEnabled() ? std::optional(CloudGate::Block::signIn) : std::nullopt;
    if (status == HttpStatus::kUpgradeRequired && *code == u"update_required")
        return CloudGate::Block::update;
    return std::nullopt;
}

namespace {

QString urlFailureKind(const UrlError& urlError)
{
    switch (classifyTransfer(urlError.code())) {
    case TransferFailure::timedOut:
        return QStringLiteral("timeout");
    case TransferFailure::noNetwork:
    case TransferFailure::serviceUnreachable:
        return QStringLiteral("offline");
    case TransferFailure::cancelled:
        return QStringLiteral("cancelled");
    case TransferFailure::other:
        break;
    }
    // Codes outside the named classes keep their number: -5 would become "url_-5".
    return QStringLiteral("url_") + QString::number(urlError.code());
}

} // namespace

QString failureKind(const Failure& failure)
{
    // Only a failure with a `UrlError` gets a finer kind; refused statuses and unreadable replies
    // all count as "error".
    return failure.urlError() ? urlFailureKind(*failure.urlError()) : QStringLiteral("error");
}

} // namespace quillon::Backend
