// The table of source applications, the installed test, preference domains and protected places.
#include "platform/ForeignApplications.h"
#include "platform/sim/SimForeignApplications.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "vocabulary/import/VocabImportAccess.h"
#include "vocabulary/import/VocabImportApps.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::VocabImport;
using quillon::VocabImport::testing::FixtureHome;

TEST(ImportApps, RawValuesAndOrder)
{
    QStringList raws;
    for (App app : allApps())
        raws.append(rawValue(app));
    // The order is part of the contract: installedApps() lists what it finds in this same order.
    EXPECT_EQ(raws, (QStringList{"wisprFlow", "typeless", "superwhisper", "voiceInk", "aquaVoice",
                                 "willowVoice", "voiceCursor"}));
    EXPECT_EQ(appFromRawValue("aquaVoice"), App::aquaVoice);
    // The lookup is exact about case, and an unknown value gives no application instead of a
    // default one.
    EXPECT_EQ(appFromRawValue("AquaVoice"), std::nullopt);
    EXPECT_EQ(name(App::voiceCursor), QStringLiteral("Voice Cursor"));
    EXPECT_TRUE(hasReadablePage(App::typeless));
    EXPECT_FALSE(hasReadablePage(App::wisprFlow));
}

TEST(ImportApps, InstalledOnAFixtureHome)
{
    // One row: `build` lays out a home folder, and `installed` is what must be found there.
    struct Case
    {
        const char* label;
        std::function<void(const FixtureHome&)> build;
        QList<App> installed;
    };
    const std::vector<Case> cases{
        {"nothing", [](const FixtureHome&) {}, {}},
        {"folders, in the fixed order",
         [](const FixtureHome& home) {
             // Made in the opposite order to the expected result, so the answer cannot simply
             // follow the order of creation.
             home.mkdir("Library/Application Support/VoiceCursor");
             home.mkdir("Library/Application Support/Wispr Flow");
         },
         {App::wisprFlow, App::voiceCursor}},
        {"a preference file with a key",
         [](const FixtureHome& home) {
             // The application has more than one preference domain, and a single key in this one
             // is enough. An empty file in the next row is not.
             home.writePreferences("com.superduper.superwhisper-setapp", {{"a", 1}});
         },
         {App::superwhisper}},
        {"an empty preference file",
         [](const FixtureHome& home) { home.writePreferences("now.typeless.desktop", {}); },
         {}},
        {"an unreadable preference file",
         [](const FixtureHome& home) {
             // A file that cannot be parsed counts like an empty one: its name alone does not
             // prove an installation.
             home.write("Library/Preferences/now.typeless.desktop.plist", "garbage");
         },
         {}},
        {"an item named superwhisper in the home",
         [](const FixtureHome& home) { home.write("superwhisper", "x"); },
         {App::superwhisper}},
    };
    for (const Case& c : cases) {
        // A new home for each row, so that no folder or file from an earlier row is found.
        FixtureHome home;
        c.build(home);
        // False marks the home as a fixture: the files under it are the evidence. With true, as in
        // the next test, the desktop is asked which applications it knows.
        EXPECT_EQ(installedApps(Env{home.path(), false}), c.installed) << c.label;
    }
}

TEST(ImportApps, InstalledOnTheRealHome)
{
    FixtureHome home;
    platform::sim::SimForeignApplications desktop;
    // Puts the simulated desktop in place until the end of the test. It is declared after
    // `desktop`, so it lets go before the object it points to is destroyed.
    const platform::ScopedForeignApplications scoped(desktop);
    // This file does exist, but it lies in the trash, and that must not count as installed.
    const QString trashed = home.write(".Trash/Wispr Flow.desktop", "x");
    const QString present = home.write("apps/superwhisper.desktop", "x");
    // Wispr Flow has one path in the trash and one that was never created, so neither makes it
    // installed.
    desktop.setApplicationPaths("com.electron.wispr-flow", {trashed, home.file("gone.desktop")});
    // The first identifier leads only to a missing file. The application is still found through
    // its second identifier, so one dead entry must not end the search.
    desktop.setApplicationPaths("com.superduper.superwhisper", {home.file("gone.desktop")});
    desktop.setApplicationPaths("com.superduper.superwhisper-setapp", {present});
    // A fixture layout does not count on the real home.
    home.mkdir("Library/Application Support/Aqua Voice");
    EXPECT_EQ(installedApps(Env{home.path(), true}), QList<App>{App::superwhisper});
    EXPECT_EQ(applicationURL(App::superwhisper), present);
}

TEST(ImportApps, PreferenceDomains)
{
    FixtureHome home;
    home.writePreferences("com.example.one", {{"customWords", QVariantList{"a"}}});
    // A valid property list whose root is a list and not a dictionary. It is answered with no
    // value, just like a missing file.
    home.writePlist("Library/Preferences/com.example.list.plist", QVariantList{"a"});
    EXPECT_EQ(preferences(Env{home.path(), false}, "com.example.one"),
              (QVariantMap{{"customWords", QVariantList{"a"}}}));
    EXPECT_EQ(preferences(Env{home.path(), false}, "com.example.list"), std::nullopt);
    EXPECT_EQ(preferences(Env{home.path(), false}, "com.example.missing"), std::nullopt);

    platform::sim::SimForeignApplications desktop;
    const platform::ScopedForeignApplications scoped(desktop);
    // The file written above still holds "customWords" for this domain. Getting {"k": "v"} back
    // shows that on the real home the values come from the desktop and not from the file.
    desktop.setPersistentDomain("com.example.one", {{"k", "v"}});
    EXPECT_EQ(preferences(Env{home.path(), true}, "com.example.one"), (QVariantMap{{"k", "v"}}));
}

TEST(ImportAccess, ProtectedPlaces)
{
    FixtureHome fixture;
    const QString home = fixture.mkdir("home");
    fixture.mkdir("home/Documents/sub");
    fixture.mkdir("home/elsewhere");
    // The link sits in an ordinary folder and leads into Documents, so only resolving it reveals
    // that docs/sub is protected.
    QFile::link(home + "/Documents", home + "/elsewhere/docs");
    // The two links point at each other, so a path through either can never be resolved.
    QFile::link(home + "/loop-b", home + "/loop-a");
    QFile::link(home + "/loop-a", home + "/loop-b");
    struct Case
    {
        QString path;
        bool expected;
    };
    // Whole path components are compared, so DocumentsX is not taken for Documents.
    // Documents/../elsewhere counts as protected because the way there passes through Documents,
    // although it ends outside. The looping link cannot be resolved and is treated as protected
    // too. A path above the root stops at the root and is not.
    const std::vector<Case> cases{
        {"/Volumes/USB/settings.json", true},
        {home + "/Documents", true},
        {home + "/Library/Group Containers/x/y", true},
        {home + "/DocumentsX/file", false},
        {home + "/Library/Preferences/a.plist", false},
        {home + "/elsewhere/docs/sub/settings.json", true},
        {home + "/Documents/../elsewhere", true},
        {"/../../..", false},
        {home + "/loop-a/x", true},
        {home + "/superwhisper/settings/settings.json", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needsAccess(c.path, home), c.expected) << c.path.toStdString();
}

TEST(ImportAccess, AHomeReachedThroughALinkIsResolved)
{
    FixtureHome fixture;
    const QString real = fixture.mkdir("real-home");
    fixture.mkdir("real-home/Documents");
    QFile::link(real, fixture.file("linked-home"));
    // The path uses the real folder while the home is given through the link. Compared as plain
    // text they share no prefix, so the home has to be resolved as well.
    EXPECT_TRUE(needsAccess(real + "/Documents/x", fixture.file("linked-home")));
    EXPECT_TRUE(
        needsAccess(fixture.file("linked-home") + "/Documents/x", fixture.file("linked-home")));
}
