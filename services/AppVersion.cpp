/*
 * The text is fixed at compile time: QUILLON_VERSION must expand to a string literal.
 */
#include "services/AppVersion.h"

namespace quillon {

QString appVersion()
{
    const QString version = QStringLiteral(QUILLON_VERSION);
    return version.isEmpty() ? QStringLiteral("dev") : version;
}

} // namespace quillon
