#pragma once
// Every test executable runs in a home of its own, so nothing a test writes through the real
// paths (settings, recordings, the data folder, a model download) reaches the home of whoever runs
// the tests. A desktop session's own XDG folders, already private to it, are kept: its D-Bus
// services (dconf, the keyring) read them too.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace quillon::testing {

class PrivateHome {
public:
    PrivateHome()
    {
        if (!folder_.isValid()) {
            std::fprintf(stderr, "No private home for the tests: %s\n",
                         qPrintable(folder_.errorString()));
            std::abort();
        }
        const QByteArray home = QFile::encodeName(folder_.path());
        qputenv("HOME", home);
        for (const auto& [variable, subfolder] : kXdgFolders) {
            if (qEnvironmentVariableIsEmpty(variable))
                qputenv(variable, home + subfolder);
        }
    }

private:
    struct XdgFolder {
        const char* variable;
        const char* subfolder;
    };
    static constexpr XdgFolder kXdgFolders[] = {
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_STATE_HOME", "/.local/state"},
    };

    QTemporaryDir folder_{QDir::tempPath() + "/quillon-test-home-XXXXXX"};
};

} // namespace quillon::testing
