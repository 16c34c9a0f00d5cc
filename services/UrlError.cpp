#include "services/UrlError.h"

namespace quillon {

UrlError::UrlError(int code, QString detail)
    : m_code(code)
    , m_detail(std::move(detail))
    , m_what(QStringLiteral("URL error %1: %2").arg(code).arg(m_detail).toUtf8())
{
}

} // namespace quillon
