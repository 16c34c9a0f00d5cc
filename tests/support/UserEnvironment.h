#pragma once
// The environment the built program gets when a desktop test starts it as a user would: the
// test's own desktop, with a home of the test's and no settings or data folder, nor simulated
// desktop, chosen elsewhere.

#include <QProcessEnvironment>
#include <QString>

namespace quillon::testing {

inline QProcessEnvironment userEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.remove("XDG_CONFIG_HOME");
    environment.remove("XDG_DATA_HOME");
    environment.remove("QUILLON_PLATFORM");
    return environment;
}

} // namespace quillon::testing
