/*
 * Checks how an application id or path becomes a location, names and an icon, and how two listings
 * of running applications become launch and end events. The fixture lays desktop files into two
 * temporary folders, and its workspace searches them in the order given, so most tests write
 * entries and then ask. Parsing and refusal of desktop files are also tested directly on
 * DesktopEntry, without a workspace. The simulated workspace answers the same questions from what
 * a test installs, and the event comparison needs no desktop at all.
 */
#include "platform/linux/DesktopWorkspace.h"
#include "core/Files.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/X11ClientWatcher.h"
#include "platform/sim/SimWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon::platform;

namespace {

// Two application folders, the user's first, as $XDG_DATA_HOME and $XDG_DATA_DIRS give them.
class DesktopWorkspaceTest : public testing::Test
{
protected:
    // Must stay the first member, since the folder paths and the workspace below are initialised
    // from it. The workspace is built before SetUp creates the two folders, so it has to accept
    // folders that do not exist yet.
    QTemporaryDir m_root;
    QString m_user = m_root.path() + "/home/applications";
    QString m_system = m_root.path() + "/usr/applications";
    DesktopWorkspace m_workspace{{m_user, m_system}};

    void SetUp() override
    {
        QDir().mkpath(m_user);
        QDir().mkpath(m_system);
    }

    // Gives back the full path, which is what a lookup should answer. A failed open is a non-fatal
    // expectation because a fatal one cannot stand in a function that returns a value.
    QString entry(const QString& folder, const QString& relative, const QByteArray& text)
    {
        const QString path = folder + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
};

} // namespace

TEST_F(DesktopWorkspaceTest, FindsApplicationsByDesktopFileIdInFolderOrder)
{
    const QString systemTerminal =
        entry(m_system, "org.gnome.Terminal.desktop", "[Desktop Entry]\nName=Terminal\n");
    EXPECT_EQ(m_workspace.applicationLocation("org.gnome.Terminal"), systemTerminal);
    const QString userTerminal =
        entry(m_user, "org.gnome.Terminal.desktop", "[Desktop Entry]\nName=My Terminal\n");
    // The user's entry was added after the first lookup and wins at once, so an earlier answer
    // must not be held on to.
    EXPECT_EQ(m_workspace.applicationLocation("org.gnome.Terminal"), userTerminal);
    // A folder one level down stands as the id's first "-".
    const QString konsole =
        entry(m_system, "kde4/konsole.desktop", "[Desktop Entry]\nName=Konsole\n");
    EXPECT_EQ(m_workspace.applicationLocation("kde4-konsole"), konsole);
    EXPECT_FALSE(m_workspace.applicationLocation("slack"));
}

TEST_F(DesktopWorkspaceTest, ADeletedEntryHidesTheApplication)
{
    entry(m_system, "thunderbird.desktop", "[Desktop Entry]\nName=Thunderbird\n");
    entry(m_user, "thunderbird.desktop", "[Desktop Entry]\nName=Thunderbird\nHidden=true\n");
    // The user's entry comes first and settles the question: with Hidden=true the search ends
    // there and does not fall through to the visible system entry.
    EXPECT_FALSE(m_workspace.applicationLocation("thunderbird"));
}

TEST_F(DesktopWorkspaceTest, IdsThatAreNotFileNamesReachNoPath)
{
    // Placed one level above the user's applications folder, exactly where "../secret" would lead.
    // Without a real file there, the lookup would fail anyway and prove nothing.
    entry(m_root.path() + "/home", "secret.desktop", "[Desktop Entry]\nName=Secret\n");
    for (const QString id : {"", "../secret", "a/b", ".hidden", "..", "x\\y"})
        EXPECT_FALSE(m_workspace.applicationLocation(id)) << id.toStdString();
}

TEST_F(DesktopWorkspaceTest, NamesComeFromTheEntry)
{
    const QString mail = entry(m_system, "org.gnome.Evolution.desktop",
                               "[Desktop Entry]\nName=Evolution\nName[de]=Evolution-Mail\n"
                               "Name[zh_CN.UTF-8]=Evolution 邮件\nName[sr@latin]=Evolucija\n"
                               "[Desktop Action new]\nName[fr]=Nouveau\n");
    const ApplicationNames names = m_workspace.applicationNames(mail);
    EXPECT_EQ(names.fileDisplayName, "Evolution");
    EXPECT_TRUE(names.readable);
    EXPECT_FALSE(names.localizedTable);
    // The list is sorted, not in file order. The encoding is cut from zh_CN.UTF-8 while the
    // modifier in sr@latin stays, and "fr" is absent because its name belongs to an action's
    // group.
    EXPECT_EQ(names.localizations, QStringList({"de", "sr@latin", "zh_CN"}));
    EXPECT_EQ(names.infoPlistStrings.value("zh_CN").value("CFBundleName").toString(),
              "Evolution 邮件");

    const QString nameless = entry(m_system, "tool.desktop", "[Desktop Entry]\nExec=tool\n");
    EXPECT_EQ(m_workspace.applicationNames(nameless).fileDisplayName, "tool");
    const QString broken = entry(m_system, "broken.desktop", "Name=Broken\n");
    // With no group header the Name line does not count, so the name falls back to the file name
    // without its suffix, as for the entry with no Name. The readable flag is what tells that the
    // file itself was bad.
    EXPECT_EQ(m_workspace.applicationNames(broken).fileDisplayName, "broken");
    EXPECT_FALSE(m_workspace.applicationNames(broken).readable);
}

TEST(DesktopEntry, ResolvesEscapesAndKeepsTheFirstKey)
{
    const auto entry = DesktopEntry::parse(
        "# comment\n[Desktop Entry]\nName=A\\sB\\\\C\nName=Second\n Hidden = true\n");
    ASSERT_TRUE(entry);
    // After the C++ escapes the file holds A\sB\\C, where \s stands for a space and the doubled
    // backslash for one. The later Name=Second changes nothing.
    EXPECT_EQ(entry->value("Name"), "A B\\C");
    EXPECT_TRUE(entry->isHidden());
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nName=x\n"));
}

TEST(DesktopEntry, ARefusedFileSaysWhatWasWrongOrWhichLimitWasHit)
{
    QTemporaryDir dir;
    const QString other = dir.filePath("other.desktop");
    ASSERT_TRUE(quillon::writeAtomically(other, "[Other]\nName=x\n"));
    const QString big = dir.filePath("big.desktop");
    // The header takes 16 bytes, so the file has 1048592 against a limit of 1048576. The filling
    // is one long comment line, which leaves the size as the only reason to refuse it.
    const QByteArray bigEntry = QByteArray("[Desktop Entry]\n").append(QByteArray(1 << 20, '#'));
    ASSERT_TRUE(quillon::writeAtomically(big, bigEntry));
    struct Case
    {
        QString path;
        quillon::ErrorKind kind;
        QString named; // part of the error message
    };
    const std::vector<Case> cases{
        {dir.filePath("missing.desktop"), quillon::ErrorKind::NotFound, "missing.desktop"},
        {other, quillon::ErrorKind::Malformed, "other.desktop: no [Desktop Entry] group"},
        {big, quillon::ErrorKind::TooLarge, QString::number(1 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto entry = DesktopEntry::read(c.path);
        // Fatal, because the lines below ask for the error, which exists only if the read failed.
        ASSERT_FALSE(entry);
        EXPECT_EQ(entry.error().kind, c.kind);
        EXPECT_TRUE(entry.error().message.contains(c.named)) << entry.error().message.toStdString();
    }
}

TEST(SimWorkspace, InstalledApplicationsAreScripted)
{
    sim::SimWorkspace workspace;
    EXPECT_FALSE(workspace.applicationLocation("com.apple.mail"));
    workspace.install("com.apple.mail", "/System/Applications/Mail.app");
    EXPECT_EQ(workspace.applicationLocation("com.apple.mail"), "/System/Applications/Mail.app");
    // The simulated name is the last part of the path with its suffix kept, unlike the desktop's
    // fallback. Nothing needs to exist at that path.
    EXPECT_EQ(workspace.applicationNames("/System/Applications/Mail.app").fileDisplayName,
              "Mail.app");
    workspace.uninstall("com.apple.mail");
    EXPECT_FALSE(workspace.applicationLocation("com.apple.mail"));
}

TEST_F(DesktopWorkspaceTest, TheIconIsTheEntrysOwnIconKey)
{
    const QString editor = entry(m_system, "org.gnome.TextEditor.desktop",
                                 "[Desktop Entry]\nName=Text Editor\nIcon= org.gnome.TextEditor \n"
                                 "[Desktop Action new]\nIcon=document-new\n");
    EXPECT_EQ(m_workspace.applicationIcon(editor), "org.gnome.TextEditor");
    const QString bare = entry(m_system, "bare.desktop", "[Desktop Entry]\nName=Bare\nIcon=\n");
    // An empty Icon value counts as no icon, the same answer as for a file that is missing.
    EXPECT_EQ(m_workspace.applicationIcon(bare), std::nullopt);
    EXPECT_EQ(m_workspace.applicationIcon(m_system + "/missing.desktop"), std::nullopt);
}

TEST(ClientListChanges, WhatTellsTwoListingsApart)
{
    using Event = Workspace::Event;
    const RunningApplication editor{.bundleId = "gedit", .pid = 10, .localizedName = "gedit"};
    const RunningApplication terminal{.bundleId = "xterm", .pid = 20, .localizedName = "xterm"};
    const RunningApplication browser{.bundleId = "firefox", .pid = 30, .localizedName = "firefox"};
    // A pid the system gave again, to another program, between two listings.
    const RunningApplication reused{.bundleId = "mpv", .pid = 20, .localizedName = "mpv"};
    struct Case
    {
        const char* label;
        std::vector<RunningApplication> before;
        std::vector<RunningApplication> after;
        // Compared as a list, so the order is part of the rule: applications that ended come
        // before those that started, and those that started keep the order of the new listing.
        std::vector<std::pair<Event, RunningApplication>> expected;
    };
    const Case cases[] = {
        {"the same applications", {editor, terminal}, {editor, terminal}, {}},
        {"another order is no change", {editor, terminal}, {terminal, editor}, {}},
        {"one came", {editor}, {editor, terminal}, {{Event::Launched, terminal}}},
        {"one went", {editor, terminal}, {terminal}, {{Event::Terminated, editor}}},
        {"the first ones",
         {},
         {editor, terminal},
         {{Event::Launched, editor}, {Event::Launched, terminal}}},
        {"gone before come",
         {editor, terminal},
         {terminal, browser},
         {{Event::Terminated, editor}, {Event::Launched, browser}}},
        {"a pid of another application",
         {editor, terminal},
         {editor, reused},
         {{Event::Terminated, terminal}, {Event::Launched, reused}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Identity takes more than the pid. In the last row pid 20 is in both listings but belongs
        // to xterm and then to mpv, which must give an end and a launch, where comparing pids
        // alone would give nothing.
        EXPECT_EQ(clientListChanges(each.before, each.after), each.expected);
    }
}
