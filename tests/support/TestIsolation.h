#pragma once
// What every test executable runs inside, and every program it starts inherits:
// - a home of its own, so nothing a test writes through the real paths (settings, recordings, the
//   data folder, a model download) reaches the home of whoever runs the tests. A desktop
//   session's own XDG folders, already private to it, are kept: its D-Bus services (dconf, the
//   keyring) read them too;
// - the backend and the model hub on a loopback port where nothing listens, unless a test puts
//   its own mock there, so no test reaches the real ones.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace quillon::testing {

class TestIsolation {
public:
    TestIsolation()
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
        for (const char* variable : kServerAddresses) {
            if (qEnvironmentVariableIsEmpty(variable))
                qputenv(variable, kNoServer);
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

    static constexpr const char* kServerAddresses[] = {"QUILLON_API", "QUILLON_HUB"};
    // The discard port: nothing listens there, so a request is refused at once.
    static constexpr const char* kNoServer = "http://127.0.0.1:9";

    QTemporaryDir folder_{QDir::tempPath() + "/quillon-test-home-XXXXXX"};
};

} // namespace quillon::testing
