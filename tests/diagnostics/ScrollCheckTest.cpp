/*
 * Checks the listing and relisting case tables twice: in process, where failed cases are joined
 * into one text that has to be empty, and through the built program's --scroll-check output. Table
 * sizes and some results are also compared with literal values, so a dropped or reordered case can
 * show even when the others pass.
 */
#include "diagnostics/pointing/ScrollCheck.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

QString failures(const std::vector<ListingOutcome>& outcomes)
{
    QStringList lines;
    for (const ListingOutcome& outcome : outcomes) {
        if (!outcome.passed)
            lines.append(listingLine(outcome));
    }
    return lines.join('\n');
}

} // namespace

TEST(ScrollCheck, EveryListingAndRelistingCaseHolds)
{
    const std::vector<ListingOutcome> listing = listingCases();
    EXPECT_TRUE(failures(listing).isEmpty()) << failures(listing).toStdString();
    // Stops here on a shorter table, because the fixed indexes 16 and 23 would read past its end.
    ASSERT_EQ(listing.size(), 24u);
    EXPECT_EQ(listing[16].label, "激光笔亮完 1.7 秒才点击：两个都列");
    EXPECT_EQ(listing[16].listed, R"(["point", "click"])");
    EXPECT_EQ(listing[23].listed, R"(["Pricing", "订阅"])");

    const std::vector<ListingOutcome> relisting = relistingCases();
    EXPECT_TRUE(failures(relisting).isEmpty()) << failures(relisting).toStdString();
    ASSERT_EQ(relisting.size(), 8u);
    EXPECT_EQ(relisting[0].listed, "[0, 3]，截图 {0:1, 1:2, 3:3}");
    EXPECT_EQ(relisting[1].listed, "对不上");
}

TEST(ScrollCheck, CaseLines)
{
    EXPECT_EQ(listingLine({true, "停住：不列", "[]"}), "✓ 停住：不列 → []");
    EXPECT_EQ(listingLine({false, "滚动、再点击：只列点击", R"(["scroll"])"}),
              R"(✗ 滚动、再点击：只列点击 → ["scroll"])");
}

TEST(ScrollCheck, TheCommandPrintsEveryCaseAndPasses)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--scroll-check"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One line a case, 24 listing cases and then 8 relisting ones, so lines[31] is the last
    // relisting case.
    ASSERT_EQ(lines.size(), 32);
    EXPECT_EQ(lines[0], "✓ 滚动（以前的版本录的）：在浏览器里演示网页也不列 → []");
    EXPECT_EQ(lines[31], "✓ 行数和事件对不上：什么都不改 → 对不上");
}
