// Making the running program the user's handler of quillon:// addresses on the headless desktop
// (whose data and configuration folders are private): the entry names the executable, the
// user's default applications name the entry, and the desktop's own opener runs the executable
// with the address.
#include "platform/SchemeHandler.h"

#include "platform/Paths.h"
#include "tests/support/EventLoopWaits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon::platform;

namespace {

// Takes one desktop through three registrations and an opened address, then checks the rewriting
// of the defaults list on text alone. The first test uses real files and the real xdg-mime and
// xdg-open, so its order matters: a rival must hold the scheme before the first registration, and
// each call starts from what the one before left on disk. The second passes lists to
// withSchemeHandler and compares the whole result, so the order of lines and the separators count
// too.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a check that some text is absent passes on a
    // missing file. The checks for text that must be present rule that out.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in for the program: notes the address it was started with, moved into place whole.
QString noteTaker(const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // Started as folder/moved with address A, the script ends with A and a newline in
    // folder/moved.opened. The quotes around $1 keep the shell from expanding the question mark in
    // the address as a file pattern.
    script.write("#!/bin/sh\necho \"$1\" > \"$0.part\"\nmv \"$0.part\" \"$0.opened\"\n");
    script.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(SchemeHandler, TheRunningProgramBecomesTheHandlerAndFollowsItsMove)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString entry = paths::applicationsFolder() + QStringLiteral("/quillon.desktop");
    // Another program holds the scheme first, beside other choices of the user's.
    ASSERT_TRUE(QDir().mkpath(paths::applicationsFolder()));
    QFile other(paths::applicationsFolder() + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // The rival runs the command true, which succeeds and leaves no trace. Were it still the
    // default, xdg-open could succeed but no .opened file would appear.
    other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=true %u\n"
                "MimeType=x-scheme-handler/quillon;\n");
    other.close();
    ASSERT_EQ(QProcess::execute("xdg-mime", {"default", "other.desktop", "x-scheme-handler/quillon"}),
              0);
    // A second choice in the same list, which would be lost if registration wrote the file anew
    // instead of editing it.
    ASSERT_EQ(QProcess::execute("xdg-mime", {"default", "other.desktop", "text/plain"}), 0);

    const QString first = noteTaker(folder, QStringLiteral("first"));
    EXPECT_EQ(registerSchemeHandler("quillon", "quillon.desktop", first),
              SchemeRegistration::registered);
    EXPECT_EQ(contentsOf(entry), schemeHandlerEntry("quillon", first));
    const QByteArray list = contentsOf(paths::defaultApplicationsFile());
    // The newline is part of the match, so the value has to end right after our entry; a value
    // with a semicolon or a second program behind it does not count.
    EXPECT_TRUE(list.contains("x-scheme-handler/quillon=quillon.desktop\n")) << list.toStdString();
    EXPECT_FALSE(list.contains("x-scheme-handler/quillon=other.desktop")) << list.toStdString();
    EXPECT_TRUE(list.contains("text/plain=other.desktop")) << "the user's other choices stay";
    // Nothing changed since the last call, so the answer differs although the arguments are the
    // same.
    EXPECT_EQ(registerSchemeHandler("quillon", "quillon.desktop", first),
              SchemeRegistration::alreadyDefault);

    // The program moved: the entry follows it, and the desktop's opener starts it there.
    const QString moved = noteTaker(folder, QStringLiteral("moved"));
    EXPECT_EQ(registerSchemeHandler("quillon", "quillon.desktop", moved),
              SchemeRegistration::registered);
    EXPECT_EQ(QProcess::execute("xdg-open", {"quillon://auth?code=1&state=2"}), 0);
    // The exit code of xdg-open does not show that the program has finished its work, so the test
    // waits for the file that the script puts in place last.
    EXPECT_TRUE(quillon::testing::waitUntil([&] { return QFile::exists(moved + ".opened"); }))
        << "xdg-open did not start the program at its new place";
    EXPECT_EQ(contentsOf(moved + ".opened").trimmed(), "quillon://auth?code=1&state=2");
    // The first script still exists and can still run, so an entry left pointing at the old place
    // would show up here.
    EXPECT_FALSE(QFile::exists(first + ".opened"));
}

// A group that exists keeps its place and gets our line at its top, while a missing group is
// appended at the end. In the fourth case other.desktop;quillon.desktop becomes
// quillon.desktop;other.desktop; because our name moves to the front instead of being repeated,
// and the closing semicolon is added.
TEST(SchemeHandler, TheEntryIsTheDefaultAndFirstOfTheAssociationsWhateverElseTheListHolds)
{
    const struct
    {
        const char* name;
        QByteArray list;
        QByteArray expected;
    } cases[] = {
        {"no list", "",
         "[Default Applications]\nx-scheme-handler/quillon=quillon.desktop\n"
         "[Added Associations]\nx-scheme-handler/quillon=quillon.desktop;\n"},
        {"another handler",
         "[Default Applications]\nx-scheme-handler/quillon=other.desktop\ntext/plain=ed.desktop\n",
         "[Default Applications]\nx-scheme-handler/quillon=quillon.desktop\n"
         "text/plain=ed.desktop\n"
         "[Added Associations]\nx-scheme-handler/quillon=quillon.desktop;\n"},
        {"another association kept after ours",
         "[Added Associations]\nx-scheme-handler/quillon=other.desktop;\n",
         "[Added Associations]\nx-scheme-handler/quillon=quillon.desktop;other.desktop;\n"
         "[Default Applications]\nx-scheme-handler/quillon=quillon.desktop\n"},
        {"already associated, not twice",
         "[Added Associations]\nx-scheme-handler/quillon=other.desktop;quillon.desktop\n",
         "[Added Associations]\nx-scheme-handler/quillon=quillon.desktop;other.desktop;\n"
         "[Default Applications]\nx-scheme-handler/quillon=quillon.desktop\n"},
        {"both groups with other types",
         "[Added Associations]\na/b=x.desktop;\n[Default Applications]\ntext/plain=ed.desktop\n",
         "[Added Associations]\nx-scheme-handler/quillon=quillon.desktop;\na/b=x.desktop;\n"
         "[Default Applications]\nx-scheme-handler/quillon=quillon.desktop\n"
         "text/plain=ed.desktop\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides become std::string so that a failure prints the lists as readable text.
        EXPECT_EQ(withSchemeHandler(c.list, "x-scheme-handler/quillon", "quillon.desktop")
                      .toStdString(),
                  c.expected.toStdString());
    }
}

} // namespace
