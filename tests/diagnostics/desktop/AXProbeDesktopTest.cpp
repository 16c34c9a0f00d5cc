// "--ax-probe" and "--ax-scan" run by the program on the real headless desktop against the
// fixture window in another process: the window list finds the window, AT-SPI the label.
#include "accessibility/Windows.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FixtureWindow;
using testing::kDeadlineMs;

class AXProbeDesktop : public ::testing::Test
{
protected:
    QTemporaryDir m_home;

    // The program's exit status and printed lines.
    std::pair<int, QStringList> runQuillon(const QStringList& arguments)
    {
        QProcess quillon;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.path());
        environment.remove("XDG_CONFIG_HOME");
        environment.remove("QUILLON_PLATFORM");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        quillon.setProcessEnvironment(environment);
        quillon.start(QUILLON_EXECUTABLE, arguments);
        if (!quillon.waitForFinished(kDeadlineMs * 2)) {
            quillon.kill();
            quillon.waitForFinished();
            return {-1, {}};
        }
        return {quillon.exitCode(),
                QString::fromUtf8(quillon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
    }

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
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "trusted: true");
    EXPECT_TRUE(lines[1].startsWith(QString("at (%1.0, %2.0) app: ").arg(point.x()).arg(point.y())))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("  element: ") &&
                lines[2].endsWith(QString::fromUtf8("「Fixture label」")))
        << lines[2].toStdString();
    EXPECT_EQ(lines[4], "  selected: nil");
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
    EXPECT_EQ(lines.filter("AXStaticText |  | ").filter("Fixture label").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(" | line | ").size(), 1) << lines.join('\n').toStdString();

    std::tie(status, lines) = runQuillon({"--ax-scan", window->app->toUpper() + "-none"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lines.value(1),
              QString::fromUtf8("没找到窗口： ") + window->app->toUpper() + "-none");
}

} // namespace
} // namespace quillon
