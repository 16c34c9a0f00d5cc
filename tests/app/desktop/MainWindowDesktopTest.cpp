// The main window of the real program on the headless desktop: a second start raises the one
// window, closing it hides it while the tray stays, "Open Quillon" in the tray menu brings it back
// at the home page, the history's search filters the sessions of the data folder and a row's copy
// reaches the clipboard. What the window shows is read over AT-SPI, with the desktop's
// accessibility switched on as a user with assistive technology has it.

#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "tests/app/desktop/AtspiWindowReading.h"
#include "tests/app/desktop/QuillonOnTheDesktop.h"
#include "tests/history/SessionFolderFixture.h"
#include "tests/support/DesktopAccessibilitySwitch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

using namespace quillon;
using namespace quillon::testing::desktop;

// The program's other windows (the pill, the tray icon) carry its name too: the main window is
// the one at least its minimum size.
QStringList visibleMainWindows(qint64 pid)
{
    QStringList main;
    for (const QString& window : visibleWindows(pid)) {
        const QRegularExpressionMatch width =
            QRegularExpression(R"(Width:\s+(\d+))").match(tool("xwininfo", {"-id", window}));
        if (width.hasMatch() && width.captured(1).toInt() >= 980)
            main.append(window);
    }
    return main;
}

class MainWindowDesktop : public QuillonOnTheDesktop
{
protected:
    MainWindowDesktop()
    {
        writeSettings(R"({"featureAccount": false})");
        // The desktop's accessibility on, as the program's own paste checks need it.
        quillon::testing::setDesktopAccessibility(true);
    }

    // Whether the program's element that has the keyboard is the text field of that name, as
    // AT-SPI reads it.
    bool fieldHasTheKeyboard(qint64 pid, const QString& name)
    {
        const auto focused = m_atspi.copyAttribute(m_atspi.application(pid), "AXFocusedUIElement");
        const auto* element =
            focused.ok() ? platform::valueAs<platform::AXElement>(focused.value) : nullptr;
        return element && text(m_atspi, *element, "AXRole") == "AXTextField" &&
               text(m_atspi, *element, "AXTitle") == name;
    }

    platform::AtspiAccessibility m_atspi;
};

TEST_F(MainWindowDesktop, ASecondStartRaisesTheOneWindowAndClosingHidesItWhileTheTrayStays)
{
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startQuillon(first));
    const QString icon = trayIcon(first);
    ASSERT_FALSE(icon.isEmpty()) << "no tray icon docked in the tray";
    EXPECT_TRUE(visibleMainWindows(first.processId()).isEmpty())
        << "before onboarding the window does not open at launch";

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "second start" : "third start");
        QProcess again;
        ASSERT_NO_FATAL_FAILURE(startQuillon(again));
        ASSERT_TRUE(again.waitForFinished(kExitLimitMs));
        EXPECT_EQ(again.exitCode(), 0);
        EXPECT_TRUE(waitFor([&] { return visibleMainWindows(first.processId()).size() == 1; },
                            kStartLimitMs))
            << "the running copy shows exactly one main window";
    }
    EXPECT_TRUE(waitFor([&] { return showsTitled(m_atspi, first.processId(), "just talk"); },
                        kStartLimitMs))
        << "the home page's title; named: " << [&] {
               QStringList titles;
               for (const Node& node : namedElements(m_atspi, first.processId()))
                   titles.append(node.title);
               return titles.join(" | ").toStdString();
           }();

    const QString window = visibleMainWindows(first.processId()).value(0);
    tool("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", "ctrl+w"});
    EXPECT_TRUE(
        waitFor([&] { return visibleMainWindows(first.processId()).isEmpty(); }, kStartLimitMs))
        << "closing hides the window";
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(trayIcon(first).isEmpty()) << "the tray stays";

    // "Open Quillon": the keys pass over the disabled "paste last" (no dictation yet) and the line.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(first, icon, {"Down", "Down", "Return"}));
    EXPECT_TRUE(
        waitFor([&] { return visibleMainWindows(first.processId()).size() == 1; }, kStartLimitMs))
        << "Open Quillon brings the window back";
    EXPECT_TRUE(waitFor([&] { return showsTitled(m_atspi, first.processId(), "just talk"); },
                        kStartLimitMs))
        << "at the home page";

    // "Settings…": two further down, past "Check for updates".
    ASSERT_NO_FATAL_FAILURE(
        chooseFromMenu(first, icon, {"Down", "Down", "Down", "Down", "Return"}));
    EXPECT_TRUE(waitFor(
        [&] { return showsTitled(m_atspi, first.processId(), L("main.page.transcription")); },
        kStartLimitMs))
        << "the settings column shows";
    EXPECT_FALSE(showsTitled(m_atspi, first.processId(), "just talk"))
        << "instead of the home page";

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(kExitLimitMs));
}

TEST_F(MainWindowDesktop, TheHistorysSearchFiltersTheDataFolderAndARowsCopyFillsTheClipboard)
{
    const QString data = m_home.filePath(".quillon");
    quillon::testing::SessionFolderFixture(data, "ab12")
        .meta("2026-03-17T09:00:00Z")
        .session("Budget for March");
    quillon::testing::SessionFolderFixture(data, "cd34")
        .meta("2026-03-17T10:00:00Z")
        .session("Call the plumber");
    QProcess quillon;
    ASSERT_NO_FATAL_FAILURE(startQuillon(quillon));
    ASSERT_FALSE(trayIcon(quillon).isEmpty());
    QProcess again;
    ASSERT_NO_FATAL_FAILURE(startQuillon(again));
    ASSERT_TRUE(again.waitForFinished(kExitLimitMs));
    ASSERT_TRUE(waitFor(
        [&] {
            return showsTitled(m_atspi, quillon.processId(), "Call the plumber") &&
                   showsTitled(m_atspi, quillon.processId(), "Budget for March");
        },
        kStartLimitMs))
        << "both recordings are listed";

    const QString window = visibleMainWindows(quillon.processId()).value(0);
    tool("xdotool", {"windowactivate", "--sync", window});
    // The search button, by its name; clicked where AT-SPI says it is.
    const std::optional<QPoint> search =
        centreOfElement(m_atspi, quillon.processId(), L("main.home.search"), "AXButton");
    ASSERT_TRUE(search) << "no search button to click";
    clickAt(*search);
    // The field takes the keyboard a turn after the click: keys typed before would go elsewhere.
    ASSERT_TRUE(
        waitFor([&] { return fieldHasTheKeyboard(quillon.processId(), L("main.home.search")); },
                kStartLimitMs))
        << "the search field did not take the keyboard";
    tool("xdotool", {"type", "--delay", "50", "PLUMB"});
    EXPECT_TRUE(
        waitFor([&] { return !showsTitled(m_atspi, quillon.processId(), "Budget for March"); },
                kStartLimitMs))
        << "the search leaves out what it does not find";
    EXPECT_TRUE(showsTitled(m_atspi, quillon.processId(), "Call the plumber"));

    // The row's copy button shows under the pointer and puts the session text on the clipboard.
    const std::optional<QPoint> row =
        centreOfElement(m_atspi, quillon.processId(), "Call the plumber");
    ASSERT_TRUE(row);
    tool("xdotool", {"mousemove", QString::number(row->x()), QString::number(row->y())});
    std::optional<QPoint> copy;
    ASSERT_TRUE(waitFor(
        [&] {
            copy = centreOfElement(m_atspi, quillon.processId(), L("main.action.copy"), "AXButton");
            return copy.has_value();
        },
        kStartLimitMs));
    clickAt(*copy);
    EXPECT_TRUE(waitFor(
        [] {
            return tool("xclip", {"-o", "-selection", "clipboard"}).contains("Call the plumber");
        },
        kStartLimitMs))
        << "the clipboard holds " << tool("xclip", {"-o", "-selection", "clipboard"}).toStdString();

    quillon.terminate();
    EXPECT_TRUE(quillon.waitForFinished(kExitLimitMs));
}

} // namespace
