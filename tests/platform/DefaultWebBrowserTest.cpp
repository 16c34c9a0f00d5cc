// The desktop's default browser as the real question asks it: a stand-in xdg-settings first on
// PATH answers, fails, names nothing, stalls past the deadline, or is missing.
#include "platform/linux/DefaultWebBrowser.h"
#include "tests/support/EventLoopWaits.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace quillon::platform {
namespace {

struct Case {
    const char* name;
    const char* script; // the stand-in's body; none leaves the program missing
    std::optional<QString> answer;
};

TEST(DefaultWebBrowser, TheAnswerIsTheDesktopFileIdOrNoneAndComesOnce)
{
    const Case cases[] = {
        {"answers", "echo firefox-esr.desktop", QStringLiteral("firefox-esr")},
        {"fails", "echo firefox.desktop; exit 1", std::nullopt},
        {"names nothing", "echo firefox", std::nullopt},
        {"stalls", "exec /bin/sleep 30", std::nullopt},
        {"missing", nullptr, std::nullopt},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        if (c.script) {
            QFile program(folder.filePath("xdg-settings"));
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write(QByteArray("#!/bin/sh\n") + c.script + '\n');
            program.close();
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Only the folder: a missing stand-in must not find the desktop's own program.
        qputenv("PATH", folder.path().toUtf8() + ":/usr/bin/nonexistent");
        int told = 0;
        std::optional<QString> answer;
        askDefaultWebBrowser([&](std::optional<QString> id) {
            ++told;
            answer = std::move(id);
        });
        qputenv("PATH", path);
        EXPECT_TRUE(testing::waitUntil([&] { return told > 0; }, kDefaultBrowserDeadlineMs * 2));
        testing::runEventLoopFor(200);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(answer, c.answer);
    }
}

} // namespace
} // namespace quillon::platform
