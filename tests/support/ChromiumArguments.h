#pragma once
// The arguments the tests start Chromium with: a profile of the test's, nothing of its own
// background traffic (updates, sync, name lookups, secure DNS), and, as root, no sandbox.

#include <QString>
#include <QStringList>

#include <unistd.h>

namespace quillon::testing {

inline QStringList chromiumArguments(const QString& profile)
{
    QStringList arguments{QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          // Every name but the loopback's is unknown, so no lookup leaves the
                          // machine; a page served on the loopback still loads.
                          QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE localhost"),
                          QStringLiteral("--disable-features=DnsOverHttps,AsyncDns"),
                          QStringLiteral("--user-data-dir=") + profile};
    // Chromium's sandbox refuses to run as root; as any other user it stays on.
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

} // namespace quillon::testing
