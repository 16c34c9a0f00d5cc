// The desktop's preferred colour scheme on a headless desktop without the XDG desktop portal
// (its session bus starts no services): GNOME's own setting is read instead. The setting is
// written to GSettings' key file, as no settings service runs either.

#include "platform/linux/GSettingsAppearance.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

TEST(GnomeColourScheme, WithoutAPortalGnomesOwnSettingIsRead)
{
    const testing::ScopedEnvironment keyFile("GSETTINGS_BACKEND", "keyfile");
    ASSERT_TRUE(testing::runOutside(
        QStringLiteral("gsettings"),
        {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
         QStringLiteral("color-scheme"), QStringLiteral("prefer-dark")}));
    GSettingsAppearance appearance;
    EXPECT_TRUE(testing::waitUntil(
        [&] { return appearance.preferredColourScheme() == ColourScheme::dark; }));
}

} // namespace
} // namespace quillon::platform
