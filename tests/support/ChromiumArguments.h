#pragma once
// The arguments the tests start Chromium with: nothing of its own background traffic (updates,
// sync, sign-in, name lookups) leaves the machine, and, as root, it runs without its sandbox.
// They go into a desktop entry's Exec line too, which xdg-open splits at spaces without reading
// quotes and edits with a sed expression delimited by "*": no argument may hold either.

#include <QString>
#include <QStringList>

#include <unistd.h>

namespace quillon::testing {

// What keeps the browser's own traffic on the loopback; a page served there still loads.
inline QStringList chromiumOnTheLoopback()
{
    return {QStringLiteral("--no-first-run"),
            QStringLiteral("--disable-background-networking"),
            QStringLiteral("--disable-component-update"),
            QStringLiteral("--disable-sync"),
            // A proxy where nothing listens takes every address but the loopback's, which
            // Chromium never sends through a proxy; so nothing else is even looked up.
            QStringLiteral("--proxy-server=127.0.0.1:9")};
}

// Chromium's sandbox refuses to run as root; as any other user it stays on.
inline QStringList chromiumSandbox()
{
    return geteuid() == 0 ? QStringList{QStringLiteral("--no-sandbox")} : QStringList{};
}

// A browser of the test's own, with its profile in `profile`.
inline QStringList chromiumArguments(const QString& profile)
{
    return QStringList{QStringLiteral("--disable-gpu")} + chromiumOnTheLoopback()
        + QStringList{QStringLiteral("--user-data-dir=") + profile} + chromiumSandbox();
}

} // namespace quillon::testing
