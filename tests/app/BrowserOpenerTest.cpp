// Opening the sign-in page hands the address to the desktop's opener and returns at once: an
// opener that runs as long as the browser it started (as xdg-open does without a desktop of its
// own) holds nothing up.

#include "app/AccountAdapter.h"

#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

TEST(BrowserOpener, OpeningReturnsWhileTheOpenerStillRuns)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // An opener that notes the address it was given, runs a while, then notes its end. The note is
    // moved into place so that it never appears empty.
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" > \"$0.part\"\nmv \"$0.part\" \"$0.opened\"\nsleep 3\n"
                     "touch \"$0.ended\"\n");
    }
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testing::ScopedEnvironment path("PATH", (bin.path() + u':').toLocal8Bit() + qgetenv("PATH"));

    openInBrowser(QUrl(QStringLiteral("https://example.com/signin?state=1")));
    const bool ended = QFile::exists(opener + QStringLiteral(".ended"));
    EXPECT_FALSE(ended) << "the opening waited for the opener to end";
    ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(opener + QStringLiteral(".opened")); }))
        << "the opener was never started";
    QFile opened(opener + QStringLiteral(".opened"));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll().trimmed(), "https://example.com/signin?state=1");
    // Its end, so the folder can go.
    testing::waitUntil([&] { return QFile::exists(opener + QStringLiteral(".ended")); });
}

} // namespace
} // namespace quillon::app
