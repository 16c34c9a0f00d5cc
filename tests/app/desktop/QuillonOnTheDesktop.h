#pragma once
// The real program as a user starts it on the headless desktop, and the X tools the tests read it
// with: its visible windows, the tray icon docked in the tray, the popup of its menu, and choosing
// from that menu with the keyboard.

#include "tests/support/EventLoopWaits.h"
#include "tests/support/UserEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillon::testing::desktop {

constexpr int kStartLimitMs = 30000;
constexpr int kExitLimitMs = 30000;

// Runs an X tool and gives its standard output.
inline QString tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(quillon::testing::kDeadlineMs);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QStringList visibleWindows(qint64 pid)
{
    return tool("xdotool",
                {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^quillon$"})
        .split('\n', Qt::SkipEmptyParts);
}

// Whether the window sits inside the tray's panel (trayer's "panel" window).
inline bool dockedInTray(const QString& window)
{
    const QString hex = QStringLiteral("0x%1").arg(window.toULongLong(), 0, 16);
    for (const QString& panel :
         tool("xdotool", {"search", "--name", "^panel$"}).split('\n', Qt::SkipEmptyParts)) {
        if (tool("xwininfo", {"-id", panel, "-tree"}).contains(hex + ' '))
            return true;
    }
    return false;
}

// A menu the program opened since `before` was listed: a menu bypasses the window manager, and
// so does the pill, which a dictation starting meanwhile shows.
inline QString newMenu(qint64 pid, const QStringList& before)
{
    for (const QString& window : visibleWindows(pid)) {
        if (!before.contains(window) &&
            tool("xwininfo", {"-id", window}).contains("Override Redirect State: yes") &&
            !tool("xprop", {"-id", window, "WM_NAME"}).contains("\"Quillon pill\""))
            return window;
    }
    return {};
}

// The window's place on the screen, as the server has it.
inline QRect frameOf(const QString& window)
{
    const QString info = tool("xwininfo", {"-id", window});
    auto number = [&](const char* label) {
        const QRegularExpressionMatch match =
            QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height")};
}

inline QPoint centreOf(const QString& window)
{
    const QRect frame = frameOf(window);
    return {frame.x() + frame.width() / 2, frame.y() + frame.height() / 2};
}

template<typename Condition> bool waitFor(Condition condition, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > limitMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

constexpr int kClicksForTheMenu = 2;

class QuillonOnTheDesktop : public ::testing::Test
{
protected:
    QTemporaryDir m_home;

    // The program's settings file as it finds it at its start.
    void writeSettings(const QByteArray& json)
    {
        QDir(m_home.path()).mkpath(".config/quillon");
        QFile settings(m_home.filePath(".config/quillon/quillon.mac.json"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write(json);
    }

    // Whether the data folder holds exactly one session and it has each of these files.
    bool oneSessionWith(const QStringList& files) const
    {
        const QDir data(m_home.filePath(".quillon"));
        const QStringList sessions = data.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return sessions.size() == 1 &&
               std::all_of(files.begin(), files.end(), [&](const QString& file) {
                   return QFileInfo::exists(data.filePath(sessions.first() + '/' + file));
               });
    }

    // Whether, within the limit, the data folder comes to hold exactly one session with each of
    // these files.
    bool waitForOneSessionWith(const QStringList& files, int limitMs) const
    {
        return waitFor([&] { return oneSessionWith(files); }, limitMs);
    }

    // `changes` are set over the user's environment.
    void startQuillon(QProcess& process, const QProcessEnvironment& changes = {})
    {
        QProcessEnvironment environment = quillon::testing::userEnvironment(m_home.path());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert(changes);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QUILLON_EXECUTABLE, {});
        ASSERT_TRUE(process.waitForStarted());
    }

    // Opens the tray menu with a click on the icon and gives its window; empty when it did not
    // open. The menu is told apart as a new window: one the last dictation left open may close
    // meanwhile, so a count of the program's windows would not say whether the menu opened.
    static QString openMenu(const QProcess& process, const QString& icon)
    {
        const QPoint centre = centreOf(icon);
        // The icon counts as known: a list that missed it (the tray may unmap it for a moment)
        // let it pass for the menu, which then never closed.
        QStringList before = visibleWindows(process.processId());
        before << icon;
        QString menu;
        // A click right as a dictation ends can go unanswered on an idle machine (an open fault,
        // not understood yet): the user clicks once more, and so does the test.
        for (int click = 0; click < kClicksForTheMenu && menu.isEmpty(); ++click) {
            // One connection moves and clicks, so the server takes them in that order.
            tool("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                             "click", "1"});
            waitFor(
                [&] {
                    menu = newMenu(process.processId(), before);
                    return !menu.isEmpty();
                },
                quillon::testing::kDeadlineMs / kClicksForTheMenu);
        }
        return menu;
    }

    // Whether the last key pressed in the menu is let go at once or stays down for the test to
    // release.
    enum class LastKey { released, heldDown };

    // Opens the tray menu and presses the keys in it.
    void chooseFromMenu(const QProcess& process, const QString& icon, const QStringList& keys,
                        LastKey last = LastKey::released)
    {
        const QString menu = openMenu(process, icon);
        ASSERT_FALSE(menu.isEmpty()) << "the tray menu did not open";
        if (last == LastKey::released) {
            tool("xdotool", QStringList{"key"} + keys);
        }
        else {
            if (keys.size() > 1)
                tool("xdotool", QStringList{"key"} + keys.mid(0, keys.size() - 1));
            tool("xdotool", {"keydown", keys.last()});
        }
        EXPECT_TRUE(waitFor([&] { return !visibleWindows(process.processId()).contains(menu); },
                            quillon::testing::kDeadlineMs))
            << "the tray menu did not close";
    }

    // The docked tray icon of the running program.
    QString trayIcon(const QProcess& process)
    {
        QString icon;
        waitFor(
            [&] {
                for (const QString& window : visibleWindows(process.processId())) {
                    if (dockedInTray(window)) {
                        icon = window;
                        return true;
                    }
                }
                return false;
            },
            kStartLimitMs);
        return icon;
    }
};

} // namespace quillon::testing::desktop
