// The privacy and storage tab over in-memory settings: the retention pickers keep what they can
// show (an unlisted day count added, an unlisted size left unselected, a value that is not
// finite read as the default), the guide's default removes its key, the usage switch, the reset of
// the statistics, and the contribution rows under the contribution feature.

#include "ui/settings/PrivacyPage.h"

#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/LifeCycle.h"
#include "history/History.h"
#include "history/UsageLog.h"
#include "services/L.h"
#include "services/Telemetry.h"
#include "tests/services/ServicesTestSupport.h"
#include "ui/components/Buttons.h"
#include "ui/settings/ContributeSettingRow.h"
#include "ui/settings/NoticeRowSight.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Reads the item data in list order, so comparing with an expected list checks the order of the
// entries too. Data that is no number would read as 0, so this suits only the pickers of days and
// sizes.
QList<qint64> values(const MenuPicker& picker)
{
    QList<qint64> listed;
    for (int i = 0; i < picker.count(); ++i)
        listed.append(picker.itemData(i).toLongLong());
    return listed;
}

class PrivacyTab : public test::SandboxTest
{
protected:
    // Runs after all members are built and before any test body, so every page made by a test
    // finds English preferred.
    PrivacyTab() { m_language.preferredLanguages = QStringList{QStringLiteral("en")}; }
    // Delivers only the pending deleteLater calls, for all objects; other posted events stay
    // queued. The tests call it after a choice and then ask the page for its control again, as a
    // pointer held from before may be gone.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    LocalisationHooks m_language;
    // The telemetry queue the usage switch empties, of the test's own.
    TelemetryHooks m_telemetry;
    Prefs m_prefs;
};

TEST_F(PrivacyTab, TheRetentionPickersShowWhatIsStored)
{
    const struct
    {
        const char* name;
        // Unset means the key is removed for that case, which is how the defaults of 7 days and 2
        // GB get checked.
        std::optional<double> keepDays, maxGB;
        QList<qint64> dayValues;
        // Unset stands for a picker with nothing selected, which differs from a selected value of
        // 0.
        std::optional<QVariant> days, size;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, {3, 7, 14, 30, 90}, qint64(7), qint64(2)},
        {"60 days is listed in its place", 60, 5, {3, 7, 14, 30, 60, 90}, qint64(60), qint64(5)},
        {"3 GB leaves the size unselected", 14, 3, {3, 7, 14, 30, 90}, qint64(14), std::nullopt},
        {"not finite reads as the default", INFINITY, 2, {3, 7, 14, 30, 90}, qint64(7), qint64(2)},
        {"past any whole number reads as the default", 1e300, 2, {3, 7, 14, 30, 90}, qint64(7),
         qint64(2)},
        {"below a day is a day", 0.2, 2, {1, 3, 7, 14, 30, 90}, qint64(1), qint64(2)},
    };
    // Each case writes or removes both keys before its page is made, so nothing carries over from
    // the case before. For example 0.2 days reads as 1, and as 1 is not among the five usual
    // counts it is added in front: 1, 3, 7, 14, 30, 90.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keepDays)
            settings().setDouble("keepDays", *c.keepDays);
        else
            settings().remove("keepDays");
        if (c.maxGB)
            settings().setDouble("maxTotalGB", *c.maxGB);
        else
            settings().remove("maxTotalGB");
        PrivacyPage page(m_prefs);
        EXPECT_EQ(values(*page.keepPicker()), c.dayValues);
        EXPECT_EQ(page.keepPicker()->selectedValue(), c.days);
        EXPECT_EQ(page.sizePicker()->selectedValue(), c.size);
        // Unlike the days, the sizes stay the same five in every case: a stored 3 adds no entry
        // and so selects none.
        EXPECT_EQ(values(*page.sizePicker()), (QList<qint64>{1, 2, 5, 10, 20}));
    }
}

TEST_F(PrivacyTab, ChoosingStoresTheNumberAndWebRemovesTheGuideKey)
{
    PrivacyPage page(m_prefs);
    // The picker's value is a whole number, but the setting holds a double: choosing 14 stores
    // 14.0.
    ASSERT_TRUE(page.keepVideoPicker()->choose(qint64(14)));
    EXPECT_EQ(settings().object("keepVideoDays"), QVariant(14.0));
    settle();
    ASSERT_TRUE(page.sizePicker()->choose(qint64(10)));
    EXPECT_EQ(settings().object("maxTotalGB"), QVariant(10.0));
    settle();
    EXPECT_EQ(page.guidePicker()->selectedValue(), QVariant(QString("web")));
    ASSERT_TRUE(page.guidePicker()->choose(QString("local")));
    EXPECT_EQ(settings().string("guideReference"), "local");
    settle();
    EXPECT_EQ(page.guidePicker()->selectedValue(), QVariant(QString("local")));
    ASSERT_TRUE(page.guidePicker()->choose(QString("web")));
    // Looks for the key itself, since the default is kept as an absent key and not as a stored
    // "web". The picker showed "web" above with nothing stored.
    EXPECT_FALSE(settings().contains("guideReference"));
}

TEST_F(PrivacyTab, DeleteAllNeedsRecordingsAndTheUsageSwitchIsStored)
{
    PrivacyPage page(m_prefs);
    // No recordings listed: nothing to delete.
    EXPECT_FALSE(page.deleteAllButton()->isEnabled());
    // Read first and not assumed, so the test holds whichever way the switch starts; one click
    // must turn it round.
    const bool before = shareUsageDataEnabled();
    EXPECT_EQ(page.usageToggle()->isChecked(), before);
    page.usageToggle()->click();
    EXPECT_EQ(shareUsageDataEnabled(), !before);
}

TEST_F(PrivacyTab, ResettingTheStatisticsEmptiesTheUsageLogOnlyWhenConfirmed)
{
    history::UsageEntry entry;
    entry.key = QStringLiteral("aa01@1");
    entry.words = 12;
    // The log must be on disk before the History is made, which picks up this one entry from it.
    ASSERT_TRUE(history::writeUsageLog(history::usageLogPath(), {entry}));
    history::History store;
    // Puts the store in place for this scope. It is declared after the store and so ends before
    // it, and the page below goes before both.
    const ScopedOverride<history::History> inPlace(store);
    ASSERT_EQ(store.usage().size(), 1u);

    PrivacyPage page(m_prefs);
    bool answer = false;
    int asked = 0;
    // Answers for the user. Both variables are captured by reference, so the same hook cancels the
    // first click and confirms the second, and the count shows that each click asked once.
    page.confirmResetStats = [&] {
        ++asked;
        return answer;
    };
    page.resetStatsButton()->click();
    EXPECT_EQ(store.usage().size(), 1u) << "cancelled";
    answer = true;
    page.resetStatsButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(store.usage().empty());
    // The file is read back as well: entries emptied only in memory would return with the next
    // History.
    EXPECT_TRUE(history::readUsageLog(history::usageLogPath()).entries.empty());
}

TEST_F(PrivacyTab, TheContributionRowsComeWithTheirFeatureAndTheSwitchStoresTheChoice)
{
    settings().setBool("featureContribute", false);
    {
        // This page ends with its block, before the feature is turned on; the rows are checked on
        // a page made afterwards.
        const PrivacyPage page(m_prefs);
        EXPECT_FALSE(page.contributeRow());
        EXPECT_FALSE(page.deleteSharedButton());
        EXPECT_TRUE(page.usageToggle());
    }
    settings().setBool("featureContribute", true);
    settings().setBool("featureAccount", false); // contributions need no account then
    PrivacyPage page(m_prefs);
    ASSERT_TRUE(page.contributeRow());
    EXPECT_FALSE(page.contributeRow()->toggle()->isChecked()) << "no choice, no server default";
    EXPECT_TRUE(page.contributeRow()->toggle()->isEnabled());
    page.contributeRow()->toggle()->click();
    settle();
    // The click must reach the stored consent, and the row, fetched again after the redraw, must
    // show it.
    EXPECT_EQ(Contribute::consentChoice(), true);
    ASSERT_TRUE(page.contributeRow());
    EXPECT_TRUE(page.contributeRow()->toggle()->isChecked());

    // Starts unset, so a confirmation that was never asked fails the check below just as a wrong
    // argument does.
    std::optional<bool> contributing;
    // Returning false cancels the deletion, so only the argument passed to the question is under
    // test.
    page.confirmDeleteShared = [&](bool on) {
        contributing = on;
        return false;
    };
    ASSERT_TRUE(page.deleteSharedButton()->isEnabled());
    page.deleteSharedButton()->click();
    EXPECT_EQ(contributing, true) << "the confirmation says contribution stays on";
}

// While the server's default is on and the user has not chosen, the row records the notice the first
// time it is seen in its window; a row whose window is not on screen records none.
TEST_F(PrivacyTab, TheRowRecordsTheNoticeOnlyWhenSeenUnderTheServersDefault)
{
    settings().setBool("featureContribute", true);
    settings().setBool("featureAccount", true);
    Contribute::ContributeEnvironment environment;
    environment.region = QStringLiteral("US");
    Contribute::switchAccount(QStringLiteral("user-1"));
    Contribute::storeServerDefault(QStringLiteral("on"));
    // Stops here if the region, account and stored default do not add up to a default that is on;
    // the checks below would otherwise say nothing about the row.
    ASSERT_TRUE(Contribute::serverDefaultOn());
    WindowShownSeam onScreen;
    bool windowShown = false;
    // Reads the variable by reference at each call, so changing it later changes the answer for
    // the next page.
    onScreen.shown = [&windowShown](const QWidget&) { return windowShown; };
    // Makes a new page for each call and returns the record left after it. The page is gone by
    // then, so the two calls share only what is stored.
    const auto noticeAfterShowing = [&] {
        PrivacyPage page(m_prefs);
        page.resize(800, 1400); // tall enough to hold the row without scrolling
        page.show();
        // Twice the check interval leaves room for at least one check while the page is shown.
        QTest::qWait(2 * ContributeSettingRow::kNoticeCheckMs);
        EXPECT_FALSE(page.contributeRow()->toggle()->isChecked())
            << "nothing is contributed before the user's yes, so the switch is off";
        return Contribute::noticeRecord();
    };
    // Has to come first: it expects no record at all, and the second call leaves one behind.
    EXPECT_FALSE(noticeAfterShowing()) << "a window not on screen shows nothing";
    windowShown = true;
    const std::optional<Contribute::NoticeRecord> seen = noticeAfterShowing();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->kind, QStringLiteral("settings"));
}

TEST_F(PrivacyTab, WithoutAContributorAccountTheSwitchCannotBeUsed)
{
    settings().setBool("featureContribute", true);
    settings().setBool("featureAccount", true);
    // The account feature is on but no account was switched to. The row and the policy link are
    // still there, while the switch and the delete button are disabled; with the account feature
    // off the same switch is enabled.
    PrivacyPage page(m_prefs);
    ASSERT_TRUE(page.contributeRow());
    EXPECT_FALSE(page.contributeRow()->toggle()->isEnabled());
    EXPECT_FALSE(page.deleteSharedButton()->isEnabled());
    EXPECT_TRUE(page.policyLink());
}

} // namespace
