#include "services/ServicesLink.h"

#include <atomic>

namespace quillon::link {

namespace {
std::atomic<LinkHooks*> g_hooks{nullptr};
}

QString interfaceLanguage()
{
    if (const LinkHooks* hooks = g_hooks.load(); hooks && hooks->interfaceLanguage)
        return *hooks->interfaceLanguage;
    return QStringLiteral("en");
}

QString appVersion()
{
    const QString version = QStringLiteral(QUILLON_VERSION);
    return version.isEmpty() ? QStringLiteral("dev") : version;
}

QString maskVendorNames(QStringView text)
{
    return text.toString();
}

LinkHooks::LinkHooks() : m_previous(g_hooks.exchange(this)) {}

LinkHooks::~LinkHooks()
{
    g_hooks.store(m_previous);
}

} // namespace quillon::link
