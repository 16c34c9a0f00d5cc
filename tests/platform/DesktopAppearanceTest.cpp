// The desktop's appearance as GSettings holds it, read through the real gsettings tool from a
// private settings file (GLib's key-file back end), so no desktop's settings are touched.
#include "platform/linux/GSettingsAppearance.h"

#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon::platform;
using quillon::testing::ScopedEnvironment;

namespace {

// The appearance is read once per process, so this is the only test that reads it.
TEST(GSettingsAppearance, AnimationsSwitchedOffMeanReducedMotion)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString settingsFolder = config.path() + "/glib-2.0/settings";
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    QFile keyFile(settingsFolder + "/keyfile");
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.write("[org/gnome/desktop/interface]\nenable-animations=false\n");
    keyFile.close();

    ScopedEnvironment backend("GSETTINGS_BACKEND", QByteArray("keyfile"));
    ScopedEnvironment home("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_TRUE(GSettingsAppearance().reduceMotion());
}

} // namespace
