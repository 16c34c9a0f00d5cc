// The desktop's appearance as GSettings holds it, read through the real gsettings tool from a
// private settings file (GLib's key-file back end), so no desktop's settings are touched.
#include "platform/linux/GSettingsAppearance.h"

#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon::platform;
using quillon::testing::ScopedEnvironment;
using quillon::testing::waitUntil;

namespace {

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
    GSettingsAppearance appearance;
    EXPECT_TRUE(waitUntil([&] { return appearance.reduceMotion(); }));
}

// A gsettings that answers only once told to, as one held up behind a settings service that does
// not answer: the appearance asked meanwhile answers at once, and what gsettings says when it
// does answer is the appearance from then on.
TEST(GSettingsAppearance, AStalledGSettingsHoldsNobodyUp)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString release = bin.filePath(QStringLiteral("release"));
    const QString stalled = bin.filePath(QStringLiteral("gsettings"));
    {
        QFile script(stalled);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.02; done\n"
                                    "echo false\n")
                         .arg(release)
                         .toUtf8());
    }
    QFile::setPermissions(stalled, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnvironment path("PATH", (bin.path() + u':').toLocal8Bit() + qgetenv("PATH"));

    GSettingsAppearance appearance;
    const bool whileStalled = appearance.reduceMotion();
    QFile released(release);
    ASSERT_TRUE(released.open(QIODevice::WriteOnly));
    released.close();
    EXPECT_FALSE(whileStalled) << "an appearance not yet read animates";
    EXPECT_TRUE(waitUntil([&] { return appearance.reduceMotion(); }))
        << "the answer gsettings gave once it answered was not taken";
}

} // namespace
