#include "paste/PasteDomains.h"

namespace quillon::PasteDomains {

QString hostKey(const QString& host)
{
    static const QString www = QStringLiteral("www.");
    const QString lower = host.toLower();
    return lower.startsWith(www) ? lower.mid(www.size()) : lower;
}

} // namespace quillon::PasteDomains
