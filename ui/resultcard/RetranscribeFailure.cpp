/*
 * Stores why a retranscription ended and maps each kind to its interface text; the detail goes
 * into the recognition message and is the whole text for a file failure.
 */
#include "ui/resultcard/RetranscribeFailure.h"

#include "services/L.h"

namespace quillon::ui {

RetranscribeFailure::RetranscribeFailure(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
}

QString RetranscribeFailure::description() const
{
    switch (m_kind) {
    case Kind::transcribe:
        return L(QStringLiteral("retx.error.transcribe"), {m_detail});
    case Kind::missing:
        return L(QStringLiteral("retx.error.missing"));
    case Kind::mismatch:
        return L(QStringLiteral("retx.error.mismatch"));
    case Kind::timeout:
        return L(QStringLiteral("retx.error.timeout"));
    case Kind::busy:
        return L(QStringLiteral("retx.running"));
    case Kind::file:
        return m_detail;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

} // namespace quillon::ui
