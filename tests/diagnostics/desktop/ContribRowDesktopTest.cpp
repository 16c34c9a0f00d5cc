#include "diagnostics/ContribRowCheck.h"
#include "ui/NoticeRowSight.h"

#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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

TEST(ContribRowCheck, TheCaseTableHoldsWithTheRowInItsWindow)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(diagnostics::kRowCheckWindowFrame);
    QWidget content(&window);
    content.setGeometry(QRect(QPoint(0, 0), diagnostics::kRowCheckWindowFrame.size()));
    static QStringList failed;
    failed.clear();
    EXPECT_EQ(diagnostics::runContribRowCases(content,
                                              [](bool passed, const QString& label) {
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui::isNoticeRowSeen(row); }, kDesktopLimitMs));

    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.setGeometry(window.geometry());
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    xdotool({"windowmove", idOf(cover), QString::number(window.geometry().x()),
             QString::number(window.geometry().y())});
    xdotool({"windowraise", idOf(cover)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui::isNoticeRowSeen(row); }, kDesktopLimitMs));

    xdotool({"windowmove", idOf(cover), "800", "600"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui::isNoticeRowSeen(row); }, kDesktopLimitMs));

    window.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui::isNoticeRowSeen(row); }, kDesktopLimitMs));
}

} // namespace
