/*
 * Builds each kind of cloud failure through a named factory and fixes its description once, in the
 * constructor. The detail is kept whole, while the description shows only a masked start of it,
 * with query strings removed.
 */
#include "speech/CloudFailure.h"

#include "core/Text.h"
#include "services/Vendor.h"

#include <QRegularExpression>

namespace quillon {

namespace {

constexpr int kDetailCharacters = 200;

QString maskedStart(const QString& text)
{
    return Vendor::mask(text::cutGraphemes(text, kDetailCharacters));
}

QString descriptionOf(CloudFailure::Kind kind, int status, const QString& detail)
{
    switch (kind) {
    case CloudFailure::Kind::http:
        return QStringLiteral("Cloud transcription ") + QString::number(status) +
               QStringLiteral(": ") + maskedStart(detail);
    case CloudFailure::Kind::server:
        return QStringLiteral("Cloud transcription: ") + maskedStart(detail);
    case CloudFailure::Kind::noWords:
        return QStringLiteral("Cloud transcription heard speech but returned no words");
    case CloudFailure::Kind::timeout:
        // Leaves the switch so that the return below serves as the timeout text and every path
        // returns a value.
        break;
    }
    return QStringLiteral("Cloud transcription timed out");
}

} // namespace

// The description reads m_detail, not the parameter, which has been moved from by then. This
// relies on m_detail being declared before m_description in the class.
CloudFailure::CloudFailure(Kind kind, QString provider, int status, QString detail)
    : m_kind(kind)
    , m_provider(std::move(provider))
    , m_status(status)
    , m_detail(std::move(detail))
    , m_description(withoutQueryStrings(descriptionOf(kind, status, m_detail)))
{
}

CloudFailure CloudFailure::http(QString provider, int status, QString body)
{
    return CloudFailure(Kind::http, std::move(provider), status, std::move(body));
}

CloudFailure CloudFailure::server(QString provider, QString message)
{
    return CloudFailure(Kind::server, std::move(provider), 0, std::move(message));
}

CloudFailure CloudFailure::timeout()
{
    return CloudFailure(Kind::timeout, QString(), 0, QString());
}

CloudFailure CloudFailure::noWords()
{
    return CloudFailure(Kind::noWords, QString(), 0, QString());
}

QString withoutQueryStrings(const QString& text)
{
    // A scheme, then everything up to white space, a query or a fragment; then the query and
    // fragment, which go.
    static const QRegularExpression address(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://[^\s?#"'<>]*)[?#][^\s"'<>]*)"));
    QString result = text;
    result.replace(address, QStringLiteral("\\1"));
    return result;
}

} // namespace quillon
