// Registering the program as the desktop's handler of quillon:// addresses, with the desktop's own
// tool, on the headless desktop (whose data and configuration folders are private).
#include "platform/SchemeHandler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace quillon::platform;

namespace {

QString queryDefault()
{
    QProcess query;
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/quillon"});
    query.waitForFinished(5000);
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

TEST(SchemeHandler, MakesTheInstalledEntryTheDefault)
{
    EXPECT_EQ(registerSchemeHandler("quillon", "quillon.desktop"),
              SchemeRegistration::noDesktopEntry);

    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile::remove(applications + "/quillon.desktop");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_SOURCE_RESOURCES) + "/quillon.desktop",
                            applications + "/quillon.desktop"));

    // Another program holds the scheme first, so ours must be made the default.
    QFile other(applications + "/other.desktop");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=true %u\n"
                "MimeType=x-scheme-handler/quillon;\n");
    other.close();
    ASSERT_EQ(QProcess::execute("xdg-mime", {"default", "other.desktop", "x-scheme-handler/quillon"}),
              0);
    ASSERT_EQ(queryDefault(), "other.desktop");

    EXPECT_EQ(registerSchemeHandler("quillon", "quillon.desktop"), SchemeRegistration::registered);
    // What desktops read (Debian's generic xdg-mime query does not read back what it wrote).
    QFile choices(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + "/mimeapps.list");
    ASSERT_TRUE(choices.open(QIODevice::ReadOnly));
    EXPECT_TRUE(choices.readAll().contains("x-scheme-handler/quillon=quillon.desktop"));
}

} // namespace
