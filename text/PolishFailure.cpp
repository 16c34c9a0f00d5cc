/*
 * Carries the reason a polish failed and turns it into a message for display. The named factories
 * fix the kind and what the text means for it, and description picks the wording by that kind.
 */
#include "text/PolishFailure.h"

#include "core/Text.h"
#include "services/L.h"
#include "services/Vendor.h"

namespace quillon::TranscriptPolisher {

namespace {

constexpr qsizetype kShownCharacters = 200;

} // namespace

Failure::Failure(Kind kind, int status, QString text)
    : m_kind(kind)
    , m_status(status)
    , m_text(std::move(text))
{
}

Failure Failure::http(int status, QString body)
{
    return Failure(Kind::http, status, std::move(body));
}

// Only http carries a status; the other factories set it to 0, and description does not read it
// for them.
Failure Failure::badOutput(QString text)
{
    return Failure(Kind::badOutput, 0, std::move(text));
}

Failure Failure::noKey()
{
    return Failure(Kind::noKey, 0, {});
}

Failure Failure::malformedJson(QString message)
{
    return Failure(Kind::malformedJson, 0, std::move(message));
}

Failure Failure::transport(const UrlError& error)
{
    return Failure(Kind::transport, 0, QString::fromUtf8(error.what()));
}

QString Failure::description() const
{
    // The cut applies to HTTP bodies and bad output. Parser and transport messages are returned
    // whole and without a localised frame.
    const QString shown = text::cutGraphemes(m_text, kShownCharacters);
    switch (m_kind) {
    case Kind::http:
        return L(QStringLiteral("polish.http"), {m_status, Vendor::mask(shown)});
    case Kind::badOutput:
        return L(QStringLiteral("polish.badOutput"), {shown});
    case Kind::malformedJson:
    case Kind::transport:
        return m_text;
    case Kind::noKey:
        // Leaves the switch for the return below, so the function ends in a value on every path.
        break;
    }
    return L(QStringLiteral("polish.noKey"));
}

} // namespace quillon::TranscriptPolisher
