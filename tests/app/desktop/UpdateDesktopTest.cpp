// The tray's update item of the real program on the headless desktop, against the mock backend's
// update feed at the path this build was configured with: a newer build in the feed puts its
// version on the item, and clicking the item hands the download page to xdg-open. The program's
// xdg-open is a recording stand-in on its PATH, so that no browser starts. The menu is read as the
// user reads it, from its picture (Qt leaves popup menus out of the accessibility tree).

#include "core/Json.h"
#include "platform/Displays.h"
#include "platform/TextRecognition.h"
#include "services/L.h"
#include "services/ProductSite.h"
#include "tests/app/desktop/QuillonOnTheDesktop.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFile>

#include <cstdint>

namespace {

using namespace quillon;
using namespace quillon::testing::desktop;
using quillon::testing::MockBackend;

// Far beyond this program's build number.
constexpr std::int64_t kNewerBuild = 1'000'000'000;
const QString kNewerVersion = QStringLiteral("42.7");
// The menu's small text is enlarged for the recogniser.
constexpr int kReadingZoom = 3;

// The line of the menu's picture that holds the text, with its centre on the screen; none when
// no line does.
std::optional<QPoint> lineOnScreen(const QString& menu, const QString& wanted)
{
    platform::Displays& displays = platform::displays();
    const QRect frame = frameOf(menu);
    const std::optional<platform::DisplayInfo> display =
        platform::displayAt(displays.list(), QPointF(frame.center()));
    if (!display || frame.isEmpty())
        return std::nullopt;
    const QImage screen =
        displays.capture(display->id, {.leaveOutOwnFloatingWindows = false, .showCursor = false});
    const QRect inScreen = frame.translated(-display->bounds.topLeft().toPoint());
    const QImage picture = screen.copy(inScreen).scaled(
        inScreen.size() * kReadingZoom, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (const platform::RecognizedLine& line : platform::recognizeTextLines(picture)) {
        if (line.text.simplified().contains(wanted))
            return frame.topLeft() + (line.rect.center() / kReadingZoom).toPoint();
    }
    return std::nullopt;
}

class UpdateDesktop : public QuillonOnTheDesktop
{
protected:
    UpdateDesktop()
    {
        writeSettings(R"({"featureAccount": false})");
        QDir(m_home.path()).mkpath("bin");
        QFile opener(m_home.filePath("bin/xdg-open"));
        if (opener.open(QIODevice::WriteOnly))
            opener.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$0.log\"\n");
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The program's environment: the recording xdg-open first on its PATH.
    QProcessEnvironment openerFirst() const
    {
        QProcessEnvironment changes;
        changes.insert("PATH", m_home.filePath("bin") + ':' + qEnvironmentVariable("PATH"));
        return changes;
    }

    QStringList opened() const
    {
        QFile log(m_home.filePath("bin/xdg-open.log"));
        return log.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

    MockBackend m_mock;
    // The program the test starts inherits it.
    quillon::testing::ScopedEnvironment m_api{"QUILLON_API", m_mock.baseAddress().toUtf8()};
};

TEST_F(UpdateDesktop, ANewerBuildInTheFeedNamesItsVersionInTheTrayAndItsClickOpensThePage)
{
    const std::string feed = "/" + std::string(QUILLON_UPDATE_FEED);
    ASSERT_NE(feed, "/") << "this build was configured without an update feed";
    const QString page = QStringLiteral("https://") + productHost() + QStringLiteral("/download");
    m_mock.script(feed, MockBackend::Answer{.body = writeJson(JsonObject{{"version", kNewerVersion},
                                                                         {"build", kNewerBuild},
                                                                         {"page", page}})
                                                        .toStdString()});
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startQuillon(program, openerFirst()));
    const QString icon = trayIcon(program);
    ASSERT_FALSE(icon.isEmpty()) << "no tray icon docked in the tray";
    ASSERT_TRUE(waitFor([&] { return m_mock.lastTo(feed).has_value(); }, kStartLimitMs))
        << "the program did not read the feed";

    // The menu is built as it opens: one opened before the answer was taken still offers a
    // check, so the user opens it again.
    const QString item = L(QStringLiteral("update.restartTo"), {kNewerVersion});
    std::optional<QPoint> itemCentre;
    ASSERT_TRUE(waitFor(
        [&] {
            const QString menu = openMenu(program, icon);
            itemCentre = menu.isEmpty() ? std::nullopt : lineOnScreen(menu, item);
            if (!itemCentre)
                tool("xdotool", {"key", "Escape"});
            return itemCentre.has_value();
        },
        kStartLimitMs))
        << "the tray menu does not offer the update";
    EXPECT_EQ(opened(), QStringList());
    tool("xdotool", {"mousemove", QString::number(itemCentre->x()),
                     QString::number(itemCentre->y()), "click", "1"});

    EXPECT_TRUE(waitFor([&] { return opened() == QStringList{page}; }, kStartLimitMs))
        << opened().join(' ').toStdString();
    program.terminate();
    program.waitForFinished(kExitLimitMs);
}

} // namespace
