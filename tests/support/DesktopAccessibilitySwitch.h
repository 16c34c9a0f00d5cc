#pragma once
// The desktop's accessibility switch (org.a11y.Status IsEnabled on the accessibility bus), set
// as a user or an assistive technology sets it: Qt programs started while it is on show their
// windows on the bus.

#include "tests/support/EventLoopWaits.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace quillon::testing {

inline void setDesktopAccessibility(bool on)
{
    QDBusMessage set = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(on));
    QDBusConnection::sessionBus().call(set, QDBus::Block, kDeadlineMs);
}

} // namespace quillon::testing
