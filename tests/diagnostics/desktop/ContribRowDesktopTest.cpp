#include "accessibility/Windows.h"
#include "diagnostics/contribution/ContribRowCheck.h"
#include "ui/settings/NoticeRowSight.h"

#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace quillon;

namespace {

constexpr int kCommandLimitMs = 60000;
constexpr int kDesktopLimitMs = 10000;

TEST(ContribRowCheck, TheCommandPassesItsCasesOnTheDesktop)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--contrib-row-check")});
    ASSERT_TRUE(process.waitForFinished(kCommandLimitMs));
    QStringList expected;
    for (const diagnostics::ContribRowCase& check : diagnostics::contribRowCases())
        expected.append(QStringLiteral("✓ ") + check.label);
    expected.append(QStringLiteral("全部通过"));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              expected);
    EXPECT_EQ(process.exitCode(), 0);
}

// The table run in this process over the real pages, on the real desktop: a case whose window
// the desktop decides on sees a window far outside every screen as not shown.
TEST(ContribRowCheck, TheCaseTableHoldsOverTheRealPages)
{
    QStringList failed;
    EXPECT_EQ(diagnostics::runContribRowCases([&failed](bool passed, const QString& label) {
                  if (!passed)
                      failed.append(label);
              }),
              0);
    EXPECT_EQ(failed, QStringList{});
}

void xdotool(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << arguments.join(' ').toStdString();
}

QString idOf(const QWidget& window)
{
    return QString::number(window.winId());
}

// Without a seam the desktop decides: the row is not seen while another window covers it.
TEST(NoticeRowSight, ARowCoveredByAnotherWindowIsNotSeenUncoveredItIs)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("notice row"));
    window.setGeometry(100, 100, 600, 400);
    QWidget row(&window);
    row.setGeometry(20, 20, 300, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kDesktopLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui::isNoticeRowSeen(row); }, kDesktopLimitMs));

    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.setGeometry(window.geometry());
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover, kDesktopLimitMs));
    xdotool({"windowmove", idOf(cover), QString::number(window.geometry().x()),
             QString::number(window.geometry().y())});
    xdotool({"windowraise", idOf(cover)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui::isNoticeRowSeen(row); }, kDesktopLimitMs));

    xdotool({"windowmove", idOf(cover), "800", "600"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui::isNoticeRowSeen(row); }, kDesktopLimitMs));

    window.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui::isNoticeRowSeen(row); }, kDesktopLimitMs));
}

// Where the desktop's window list has the window, none while it is not listed.
std::optional<QRectF> listedBounds(const QWidget& window)
{
    const qint64 id = qint64(window.winId());
    for (const Windows::Info& info : Windows::list())
        if (info.id == id)
            return info.bounds;
    return std::nullopt;
}

// A mapped window that nothing covers but whose row lies beyond every screen shows it to no one.
// The window manager keeps a corner of a window on the screen, so the window is sent far to the
// left and up, where all of it but that corner, the row included, lies beyond the screen.
TEST(NoticeRowSight, ARowBeyondEveryScreenIsNotSeen)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("beyond the screens"));
    window.setGeometry(100, 100, 1000, 800);
    QWidget row(&window);
    row.setGeometry(20, 20, 600, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui::isNoticeRowSeen(row); }, kDesktopLimitMs));

    const QPoint far = diagnostics::kRowCheckWindowFrame.topLeft();
    xdotool({"windowmove", idOf(window), QString::number(far.x()), QString::number(far.y())});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<QRectF> bounds = listedBounds(window);
            // Both the desktop and this process have heard of the move.
            return bounds && bounds->x() + row.geometry().right() < 0 &&
                   row.mapToGlobal(row.rect().bottomRight()).x() < 0;
        },
        kDesktopLimitMs));
    EXPECT_FALSE(ui::isNoticeRowSeen(row));
}

} // namespace
