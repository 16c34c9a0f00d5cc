#include "tests/apps/UsersBrowser.h"

#include "tests/apps/RealDictation.h"
#include "tests/apps/WindowControls.h"
#include "tests/support/ChromiumArguments.h"
#include "tests/support/EventLoopWaits.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace quillon::testing {

namespace {

// The browser itself, which the wrapper in /usr/bin starts.
const QString kChromium = QStringLiteral("/usr/lib/chromium/chromium");
constexpr int kEndLimitMs = 5'000;
// Between two readings of its windows the browser gets the processor.
constexpr int kReadPauseMs = 300;

} // namespace

UsersBrowser::UsersBrowser(QString home)
    : m_home(std::move(home))
{
    const QDir folder(m_home);
    EXPECT_TRUE(folder.mkpath(QStringLiteral(".config")));
    EXPECT_TRUE(writeFile(folder.filePath(QStringLiteral(".config/mimeapps.list")),
                          "[Default Applications]\n"
                          "text/html=chromium.desktop\n"
                          "x-scheme-handler/http=chromium.desktop\n"
                          "x-scheme-handler/https=chromium.desktop\n"));
    // Where the harness must differ from a user's desktop: the browser's own traffic stays on the
    // machine (tests reach nothing outside the loopback), and as root, which Chromium's sandbox
    // refuses, it runs without the sandbox. The entry in the home takes the system's place.
    QString exec = QStringLiteral("/usr/bin/chromium");
    for (const QString& argument : chromiumOnTheLoopback() + chromiumSandbox())
        exec += u' ' + argument;
    EXPECT_TRUE(folder.mkpath(QStringLiteral(".local/share/applications")));
    EXPECT_TRUE(
        writeFile(folder.filePath(QStringLiteral(".local/share/applications/chromium.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Chromium\nExec=" + exec.toUtf8()
                      + " %U\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n"));
}

UsersBrowser::~UsersBrowser()
{
    const std::optional<qint64> browser = browserProcess();
    if (!browser)
        return;
    ::kill(pid_t(*browser), SIGTERM);
    if (!waitUntil([&] { return !browserProcess(); }, kEndLimitMs))
        ::kill(pid_t(*browser), SIGKILL);
}

std::optional<qint64> UsersBrowser::browserProcess() const
{
    // Its processes rewrite their environment for their titles, so the profile's lock, which
    // names the running browser's host and process ("host-1234"), tells it.
    const std::filesystem::path lock =
        QString(m_home + QStringLiteral("/.config/chromium/SingletonLock")).toStdString();
    std::error_code failed;
    const QString target = QString::fromStdString(std::filesystem::read_symlink(lock, failed));
    bool numeric = false;
    const qint64 pid = target.section(u'-', -1).toLongLong(&numeric);
    if (failed || !numeric ||
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != kChromium)
        return std::nullopt;
    return pid;
}

QStringList UsersBrowser::windows() const
{
    const std::optional<qint64> browser = browserProcess();
    return browser ? visibleWindowsOf(*browser) : QStringList();
}

void UsersBrowser::enterTheAddressAgain()
{
    const QStringList shown = windows();
    if (shown.isEmpty())
        return;
    toolOutput(QStringLiteral("xdotool"),
               {QStringLiteral("windowactivate"), QStringLiteral("--sync"), shown.first(),
                QStringLiteral("key"), QStringLiteral("ctrl+l"), QStringLiteral("Return")});
}

bool UsersBrowser::allowTheHandOver(const QString& handler, int limitMs)
{
    // The question ("Open Quillon?") and its button name the handler by its desktop entry.
    const QString allow = QStringLiteral("Open ") + handler;
    std::optional<QRect> button;
    const bool asked = waitUntil(
        [&] {
            QStringList shown;
            for (const QString& window : windows()) {
                for (const ShownLine& line : linesShownIn(window)) {
                    shown << line.text;
                    // The question's title reads as the button, with a question mark.
                    if (!line.text.contains(u'?'))
                        if (const std::optional<QRect> place = placeOfWordsIn(line, allow))
                            button = place;
                }
            }
            m_lastShown = shown.join(QStringLiteral(" | "));
            if (!button)
                runEventLoopFor(kReadPauseMs);
            return button.has_value();
        },
        limitMs);
    if (!asked)
        return false;
    clickAt(*button);
    return true;
}

} // namespace quillon::testing
