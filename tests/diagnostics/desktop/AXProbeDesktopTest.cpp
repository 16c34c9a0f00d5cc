// "--ax-probe", "--ax-scan" and the focus probes run by the program on the real headless desktop
// against the fixture window in another process: the window list finds the window, AT-SPI the
// label and the focus.
#include "accessibility/Windows.h"
#include "platform/DesktopConnection.h"
#include "platform/Workspace.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FixtureWindow;
using testing::kDeadlineMs;

// Runs the program with one probe switch at a time and compares what it reports with a fixture
// window that the test opens beforehand. Expected values come from the fixture's process ID and
// label centre, or from this process's own reading of the workspace and window list, so both
// processes must look at the same desktop. Runs that end by themselves go through runQuillon; the
// endless watch calls startQuillon directly and ends its process itself.
class AXProbeDesktop : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so a home is shared only by the runs
    // within one test.
    QTemporaryDir m_home;

    // The caller owns the process and decides how to wait for it; this only sets the environment
    // and starts it.
    void startQuillon(QProcess& quillon, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.path());
        // An inherited XDG_CONFIG_HOME would take precedence over HOME for configuration files and
        // lead the program out of the temporary home.
        environment.remove("XDG_CONFIG_HOME");
        environment.remove("QUILLON_PLATFORM");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        quillon.setProcessEnvironment(environment);
        quillon.start(QUILLON_EXECUTABLE, arguments);
    }

    // The program's exit status and printed lines.
    std::pair<int, QStringList> runQuillon(const QStringList& arguments)
    {
        QProcess quillon;
        startQuillon(quillon, arguments);
        if (!quillon.waitForFinished(kDeadlineMs * 2)) {
            // Reached on a timeout and also when the program could not start. The second wait lets
            // the killed process end before its QProcess is destroyed, and the status -1 fails the
            // callers' checks.
            quillon.kill();
            quillon.waitForFinished();
            return {-1, {}};
        }
        // Empty lines are dropped, so the line indexes used in the tests count only lines with
        // text.
        return {quillon.exitCode(),
                QString::fromUtf8(quillon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
    }

    // The fixture's identifier as the workspace names it.
    static QString bundleIdOf(const FixtureWindow& fixture)
    {
        platform::ScopedDesktopConnection desktop;
        for (const platform::RunningApplication& app :
             platform::workspace().runningApplications()) {
            if (app.pid == fixture.pid())
                return app.bundleId;
        }
        return {};
    }

    // True only if xdotool ran and exited with 0, since a failed start or a crash gives a negative
    // result. Coordinates are rounded to whole pixels: 120.5 becomes 121.
    static bool movePointer(QPointF point)
    {
        return QProcess::execute("xdotool", {"mousemove", QString::number(qRound(point.x())),
                                             QString::number(qRound(point.y()))}) == 0;
    }

    // Takes the first listed window owned by the fixture's process, or nothing while none is
    // listed.
    std::optional<Windows::Info> windowOf(const FixtureWindow& fixture)
    {
        for (const Windows::Info& window : Windows::list()) {
            if (window.pid == fixture.pid())
                return window;
        }
        return std::nullopt;
    }
};

TEST_F(AXProbeDesktop, TheProbeLabelsTheFixturesLabel)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    const QPointF point = *fixture.labelCentre;
    const auto [status, lines] =
        runQuillon({"--ax-probe", QString::number(point.x()), QString::number(point.y())});
    EXPECT_EQ(status, 0);
    // The count is asserted before lines are read by index; the last index used is 4, so five
    // lines are needed.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "trusted: true");
    // The pattern supplies the ".0" itself, so a centre at 320, 240 is expected as "at (320.0,
    // 240.0) app: ".
    EXPECT_TRUE(lines[1].startsWith(QString("at (%1.0, %2.0) app: ").arg(point.x()).arg(point.y())))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("  element: ") &&
                lines[2].endsWith(QString::fromUtf8("「Fixture label」")))
        << lines[2].toStdString();
    EXPECT_EQ(lines[4], "  selected: nil");
}

// Without a point the probe looks where the pointer is, though a one-shot run hears no pointer
// event.
TEST_F(AXProbeDesktop, WithoutAPointTheProbeLooksWhereThePointerIs)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    // Rounded once here, so that the pointer's target and the expected text below use the same
    // whole pixels.
    const QPoint point = fixture.labelCentre->toPoint();
    ASSERT_TRUE(movePointer(point));
    const auto [status, lines] = runQuillon({"--ax-probe"});
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[1].startsWith(QString("at (%1.0, %2.0) app: ").arg(point.x()).arg(point.y())))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QString::fromUtf8("「Fixture label」"))) << lines[2].toStdString();
}

TEST_F(AXProbeDesktop, TheFocusProbeDumpsTheFocusOfTheNamedApplication)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    const QString bundleId = bundleIdOf(fixture);
    ASSERT_FALSE(bundleId.isEmpty());
    const auto [status, lines] = runQuillon({"--focus-probe", bundleId});
    EXPECT_EQ(status, 0);
    ASSERT_GE(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "trusted: true");
    // The space after the number makes the match exact: without it, process 123 would also match a
    // line for 1234.
    EXPECT_TRUE(lines[1].startsWith("pid " + QString::number(fixture.pid()) + ' '))
        << lines[1].toStdString();
    // The dump names the focused line edit by its role.
    EXPECT_FALSE(lines.mid(2).filter("AXTextField").isEmpty()) << lines.join('\n').toStdString();

    // An identifier that no application has prints the trust line only.
    const auto [none, noLines] = runQuillon({"--focus-probe", bundleId + ".none"});
    // An unknown application is not reported as an error through the exit status.
    EXPECT_EQ(none, 0);
    EXPECT_EQ(noLines, QStringList{"trusted: true"});
}

TEST_F(AXProbeDesktop, TheFocusCheckWritesTheFrontFocusToItsFile)
{
    const QString file = QStringLiteral("/tmp/quillon-focus.txt");
    // The path is fixed, not inside the temporary home, so a file left by an earlier run could
    // otherwise pass for this run's result.
    QFile::remove(file);
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    const auto [status, lines] = runQuillon({"--focus-check", "0"});
    EXPECT_EQ(status, 0);
    // The result goes to the file alone; standard output stays empty.
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList check = QString::fromUtf8(written.readAll()).split('\n');
    written.remove();
    ASSERT_FALSE(check.isEmpty());
    // The split keeps empty parts, so this also requires the file to end without a newline: with
    // one, the last part would be empty.
    EXPECT_EQ(check.last(), "focus: input (text AXTextField)") << check.join('\n').toStdString();
}

TEST_F(AXProbeDesktop, TheSecureInputWatchReportsTheFrontFocusUntilItsDeadline)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    const QString bundleId = bundleIdOf(fixture);
    // Not const, because the second run below assigns to the same two names through std::tie.
    auto [status, lines] = runQuillon({"--secure-input-watch", "2.2"});
    EXPECT_EQ(status, 0);
    // One line at the start and one every half second while time is left: the second comes
    // even when a loaded machine takes over a second for the first probe.
    ASSERT_GE(lines.size(), 2) << lines.join('\n').toStdString();
    // With 2.2 seconds, lines can come at about 0, 0.5, 1, 1.5 and 2 seconds, which makes five at
    // most.
    ASSERT_LE(lines.size(), 5) << lines.join('\n').toStdString();
    // Each line must match from start to end: a number with one decimal, the identifier, then the
    // focus. The identifier is escaped because its dots would otherwise match any character.
    for (const QString& line : lines)
        EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d " + QRegularExpression::escape(bundleId) +
                                       " secure_input: none focus: input text$")
                        .match(line)
                        .hasMatch())
            << line.toStdString();

    // With no time left at the start, not even the first line is printed.
    std::tie(status, lines) = runQuillon({"--secure-input-watch", "0"});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(lines.isEmpty());
}

// A duration longer than any deadline holds watches until the run is ended.
TEST_F(AXProbeDesktop, TheSecureInputWatchOfAnEndlessDurationRunsUntilEnded)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    const QString bundleId = bundleIdOf(fixture);
    // The first duration is finite and the second is not, yet both must be printed as "inf".
    for (const QString duration : {"1e300", "inf"}) {
        SCOPED_TRACE(duration.toStdString());
        QProcess quillon;
        // runQuillon would wait for an end that does not come, then kill the process and discard
        // its output.
        startQuillon(quillon, {"--secure-input-watch", duration});
        // The wait also stops when the process ends, so an early exit shows up at once in the
        // state check below instead of using up the deadline.
        EXPECT_TRUE(testing::waitUntil(
            [&] { return quillon.canReadLine() || quillon.state() == QProcess::NotRunning; }));
        EXPECT_EQ(quillon.state(), QProcess::Running) << "the watch ended";
        EXPECT_EQ(QString::fromUtf8(quillon.readLine()).trimmed(),
                  "inf " + bundleId + " secure_input: none focus: input text");
        quillon.kill();
        quillon.waitForFinished(kDeadlineMs);
    }
}

TEST_F(AXProbeDesktop, TheScanFindsTheWindowByItsOwnerAndListsItsElements)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    const std::optional<Windows::Info> window = windowOf(fixture);
    ASSERT_TRUE(window && window->app);
    auto [status, lines] = runQuillon({"--ax-scan", *window->app});
    EXPECT_EQ(status, 0);
    ASSERT_GE(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[1].startsWith("window: (")) << lines[1].toStdString();
    // The two filters are chained, so exactly one line must hold both the role and the label's
    // text.
    EXPECT_EQ(lines.filter("AXStaticText |  | ").filter("Fixture label").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(" | line | ").size(), 1) << lines.join('\n').toStdString();

    // The suffix makes a name that the fixture's window does not have; the message must repeat it
    // just as it was passed, capitals included.
    std::tie(status, lines) = runQuillon({"--ax-scan", window->app->toUpper() + "-none"});
    EXPECT_EQ(status, 1);
    // value(1) yields an empty string when there is no second line, so a short output fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(lines.value(1),
              QString::fromUtf8("没找到窗口： ") + window->app->toUpper() + "-none");
}

} // namespace
} // namespace quillon
