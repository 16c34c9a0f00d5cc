// The addresses of the backend client: the base address, the product's web pages, and the
// device identifier.
#include "services/Backend.h"

#include "platform/Defaults.h"
#include "services/L.h"
#include "services/ProductSite.h"

#include <QUuid>

#include <mutex>

namespace quillon::Backend {

namespace {

// Makes the lookup and the store in deviceID() one step; without it two threads on first use could
// each create an identifier and return different ones.
std::mutex g_deviceIdLock;

} // namespace

QUrl baseURL()
{
    QString text;
    if (qEnvironmentVariableIsSet("QUILLON_API"))
        text = qEnvironmentVariable("QUILLON_API");
    else if (auto stored = platform::settings()->string(QStringLiteral("apiBase")))
        text = *stored;
    else
        text = QStringLiteral("https://") + productHost();
    // Strict mode leaves a malformed address as an invalid URL instead of having Qt correct it.
    return QUrl(text, QUrl::StrictMode);
}

QUrl webURL(const QString& page, const std::optional<QString>& anchor)
{
    QString base = baseURL().toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    while (base.startsWith(u'/'))
        base.remove(0, 1);
    QString address = base + u'/';
    const QString language = currentUILanguage();
    if (language != u"en")
        address += language + u'/';
    address += page;
    if (anchor)
        address += u'#' + *anchor;
    return QUrl(address);
}

QString deviceID()
{
    const auto store = platform::settings();
    // Held until the return, so the new identifier is stored before another thread looks.
    std::lock_guard lock(g_deviceIdLock);
    if (auto stored = store->string(QStringLiteral("deviceID")))
        return *stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    store->setString(QStringLiteral("deviceID"), fresh);
    return fresh;
}

} // namespace quillon::Backend
