// The desktop's preferred colour scheme on the headless desktop, as a user's GNOME-like desktop
// publishes it: GNOME's setting changed with gsettings, served by the XDG desktop portal (its
// GTK backend), read and followed live through the portal's SettingChanged signal.

#include "platform/linux/GSettingsAppearance.h"
#include "tests/support/EventLoopWaits.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

bool setGnomeColourScheme(const QString& value)
{
    return testing::runOutside(QStringLiteral("gsettings"),
                               {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                QStringLiteral("color-scheme"), value});
}

TEST(PortalColourScheme, FollowsTheDesktopsPreferenceFromTheStartAndAsItChanges)
{
    ASSERT_TRUE(setGnomeColourScheme(QStringLiteral("prefer-dark")));
    GSettingsAppearance appearance;
    int heard = 0;
    const int observer = appearance.addObserver([&heard] { ++heard; });
    EXPECT_TRUE(testing::waitUntil(
        [&] { return appearance.preferredColourScheme() == ColourScheme::dark; }))
        << "the preference at the start was not heard";
    EXPECT_EQ(heard, 1);

    struct Change
    {
        const char* value;
        std::optional<ColourScheme> preferred;
    };
    const Change changes[] = {
        {"prefer-light", ColourScheme::light},
        {"default", std::nullopt},
        {"prefer-dark", ColourScheme::dark},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.value);
        const int before = heard;
        ASSERT_TRUE(setGnomeColourScheme(QString::fromLatin1(change.value)));
        EXPECT_TRUE(testing::waitUntil([&] { return heard > before; }))
            << "the change was not heard";
        EXPECT_EQ(appearance.preferredColourScheme(), change.preferred);
    }
    appearance.removeObserver(observer);
}

} // namespace
} // namespace quillon::platform
