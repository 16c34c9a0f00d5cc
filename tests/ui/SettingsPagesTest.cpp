// The settings pages over in-memory settings: each control writes its setting and the page
// redraws from what is stored; the helpers' texts; the spoken-languages sheet's list.

#include "platform/LoginItem.h"
#include "services/L.h"
#include "services/Notifications.h"
#include "tests/services/ServicesTestSupport.h"
#include "ui/components/Buttons.h"
#include "ui/components/StandardFields.h"
#include "ui/looks/PaletteText.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsHelpers.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Delivers the pending deferred deletions, so that controls a redraw has replaced are gone before
// the next lookup. No event loop runs between the steps of a test to do this; the tests call it
// between an action that may redraw a page or sheet and the next look at its controls.
void dropDeletedWidgets()
{
    // A null receiver means every object of this thread, and the type keeps other posted events
    // queued. processEvents() would not serve here: without a running event loop it leaves
    // deferred deletions alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SettingsPages : public test::SandboxTest
{
protected:
    // Counts from the building of the fixture, so a test that has already written settings
    // compares with a number taken just before the step it checks.
    int settingsChanges() const { return m_changes; }

    // The body runs after the members are built, so the language list is set before a test body
    // asks for its first text, though after m_prefs exists.
    SettingsPages() { m_language.preferredLanguages = QStringList{QStringLiteral("en")}; }

    // English tables, whatever the machine's languages.
    LocalisationHooks m_language;
    // Lives in the fixture, so it outlasts the pages and sheets that the tests build over it as
    // locals.
    Prefs m_prefs;

private:
    int m_changes = 0;
    // Declared after m_changes on purpose: the counter exists before the first notice can arrive,
    // and the observation ends before the counter does.
    NotificationObservation m_observation{notifications(), notification::kSettingsChanged,
                                          [this] { ++m_changes; }};
};

// A write is announced in two ways, by the signal of Prefs and by the settings notification, and
// neither is held back when the value stays the same. Writing 14 twice must therefore give 2 on
// both counters.
TEST_F(SettingsPages, ABindingWritePostsTheChangeAlsoForAnEqualValue)
{
    int announced = 0;
    QObject::connect(&m_prefs, &Prefs::changed, [&] { ++announced; });
    const PrefBinding<double> keepDays{
        m_prefs, [this] { return settings().doubleValue("keepDays"); },
        [this](const double& days) { settings().setDouble("keepDays", days); }};
    keepDays.write(14);
    EXPECT_EQ(keepDays.value(), 14);
    keepDays.write(14);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(settingsChanges(), 2);
}

// An absent setting and a stored empty list both mean automatic. Otherwise the names follow the
// stored order, not the alphabet: "fr", "en" puts French first. A code without a known name is
// shown as it is, so nothing stored disappears from the summary.
TEST_F(SettingsPages, TheSpokenLanguagesSummaryNamesTheChoicesInTheirOrder)
{
    const struct
    {
        const char* name;
        std::optional<QStringList> stored;
        QString summary;
    } cases[] = {
        {"absent", std::nullopt, L("main.general.spokenAuto")},
        {"empty", QStringList{}, L("main.general.spokenAuto")},
        {"two, in the stored order", QStringList{"fr", "en"},
         QString::fromUtf8("French (français) \u00B7 English")},
        {"an unknown code as itself", QStringList{"de", "xx"},
         QString::fromUtf8("German (Deutsch) \u00B7 xx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The absent case removes the key instead of storing an empty list, since these are two
        // different states of the settings that must read alike.
        if (c.stored)
            settings().setStringArray("spokenLanguages", *c.stored);
        else
            settings().remove("spokenLanguages");
        EXPECT_EQ(spokenLanguagesSummary(), c.summary);
    }
}

// The language is passed in, so the interface language need not change. Japanese and Chinese take
// the ideographic comma without a space, Arabic its own comma with one. A single text gets no
// separator, and an empty list gives an empty string.
TEST_F(SettingsPages, ListsAreJoinedWithTheSeparatorOfTheInterfaceLanguage)
{
    const QStringList three{"Mail", "Notes", "Slack"};
    const struct
    {
        const char* language;
        QStringList texts;
        QString joined;
    } cases[] = {
        {"ja", three, QString::fromUtf8("Mail\u3001Notes\u3001Slack")},
        {"zh-Hant", three, QString::fromUtf8("Mail\u3001Notes\u3001Slack")},
        {"ar", three, QString::fromUtf8("Mail\u060C Notes\u060C Slack")},
        {"de", three, "Mail, Notes, Slack"},
        {"en", {"Mail"}, "Mail"},
        {"en", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(joinList(c.texts, c.language), c.joined);
    }
}

// Each part may be missing by itself: without a version "dev" takes its place, and without a build
// the parentheses go too. So no version with build 7 reads "dev (7)".
TEST_F(SettingsPages, TheVersionTextAddsTheBuildInParentheses)
{
    const struct
    {
        std::optional<QString> version, build;
        QString text;
    } cases[] = {
        {"1.2", "345", "1.2 (345)"},
        {"1.2", std::nullopt, "1.2"},
        {std::nullopt, "7", "dev (7)"},
        {std::nullopt, std::nullopt, "dev"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(versionText(c.version, c.build), c.text);
    }
}

// The query "e" shows both rules at work: German and English contain the letter, Spanish does not
// but its code "es" begins with it, and Dutch with "nl" matches neither way and is left out. Case
// is ignored, and an empty query lists everything.
TEST_F(SettingsPages, TheSpokenLanguageFilterMatchesNamesAnywhereAndCodesAtTheStart)
{
    const std::vector<SpokenLanguageOption> options{
        {"de", "German"}, {"en", "English"}, {"es", "Spanish"}, {"nl", "Dutch"}};
    // Reduces the result to its codes, so that each case checks the order of the options as well
    // as the choice.
    auto codes = [&](const QString& query) {
        QStringList listed;
        for (const auto& option : filterSpokenLanguages(options, query))
            listed.append(option.code);
        return listed;
    };
    const struct
    {
        const char* query;
        QStringList codes;
    } cases[] = {
        {"", {"de", "en", "es", "nl"}},
        {"SPAN", {"es"}},
        {"span", {"es"}},
        // A code prefix finds a language whose name lacks it.
        {"nl", {"nl"}},
        {"e", {"de", "en", "es"}},
        // No trimming: a space is part of the query.
        {" german", {}},
        {"zz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(codes(c.query), c.codes);
    }
}

// A new code goes to the end, and taking one out leaves the others in place: fr, en, de without en
// is fr, de.
TEST_F(SettingsPages, TogglingALanguageKeepsTheOrderOfChoosingAndTheFooterCountsDistinctCodes)
{
    QStringList chosen;
    chosen = toggleSpokenLanguage(chosen, "fr");
    chosen = toggleSpokenLanguage(chosen, "en");
    chosen = toggleSpokenLanguage(chosen, "de");
    EXPECT_EQ(chosen, (QStringList{"fr", "en", "de"}));
    chosen = toggleSpokenLanguage(chosen, "en");
    EXPECT_EQ(chosen, (QStringList{"fr", "de"}));
    // Only the first of a repeated code goes.
    EXPECT_EQ(toggleSpokenLanguage({"fr", "de", "fr"}, "fr"), (QStringList{"de", "fr"}));
    // Three entries but two different codes, so the footer says 2. With nothing chosen it shows
    // the automatic text, not a count of 0.
    EXPECT_EQ(spokenLanguagesFooter({"fr", "de", "fr"}), L("main.general.spokenCount", {2}));
    EXPECT_EQ(spokenLanguagesFooter({}), L("main.general.spokenAuto"));
}

TEST_F(SettingsPages, TheSheetStoresEachChoiceAndTheAutomaticRowClearsThem)
{
    SpokenLanguagesSheet sheet(m_prefs);
    // Looks the row up by its accessible name at each use. A choice or a query may replace the
    // rows, so a pointer kept across dropDeletedWidgets() could dangle. Null means that the row is
    // not listed, which the query step below relies on.
    auto row = [&](const QString& text) -> QAbstractButton* {
        for (QAbstractButton* candidate : sheet.rows())
            if (candidate->accessibleName() == text)
                return candidate;
        return nullptr;
    };
    const QString french = QString::fromUtf8("French (français)");
    const QString automatic = L("menu.spokenAuto");
    ASSERT_TRUE(row(automatic));
    EXPECT_TRUE(row(automatic)->isChecked());
    EXPECT_EQ(sheet.footer()->text(), L("main.general.spokenAuto"));

    ASSERT_TRUE(row(french));
    row(french)->click();
    dropDeletedWidgets();
    EXPECT_EQ(settings().stringArray("spokenLanguages"), QStringList{"fr"});
    EXPECT_TRUE(row(french)->isChecked());
    EXPECT_FALSE(row(automatic)->isChecked());
    EXPECT_EQ(sheet.footer()->text(), L("main.general.spokenCount", {1}));

    // While a query is typed the automatic row is not listed; clearing it brings it back first.
    sheet.search()->setText("fre");
    dropDeletedWidgets();
    EXPECT_FALSE(row(automatic));
    // Shows that the automatic row is missing because of the query, not because the list is empty.
    ASSERT_FALSE(sheet.rows().isEmpty());
    sheet.search()->setText("");
    dropDeletedWidgets();
    EXPECT_EQ(sheet.rows().first()->accessibleName(), automatic);

    // The earlier click on French has already been counted, so only the difference from here on
    // tells about the two clicks.
    const int before = settingsChanges();
    row(automatic)->click();
    row(automatic)->click();
    EXPECT_EQ(settings().stringArray("spokenLanguages"), QStringList{});
    // Choosing automatic when it is already chosen still tells the listeners.
    EXPECT_EQ(settingsChanges(), before + 2);
}

TEST_F(SettingsPages, TheGeneralPageWritesEachSettingAndShowsWhatIsStored)
{
    // Stored before the page is built, so the first drawing already has to show it. The two
    // pickers have nothing stored and must fall back to "auto" and "system".
    settings().setStringArray("spokenLanguages", {"de", "xx"});
    GeneralPage page(m_prefs);
    EXPECT_EQ(page.spokenSummary()->text(), QString::fromUtf8("German (Deutsch) \u00B7 xx"));
    EXPECT_EQ(page.languagePicker()->selectedValue(), QVariant("auto"));
    EXPECT_EQ(page.appearancePicker()->selectedValue(), QVariant("system"));

    // Each control is checked in the same order: click, read the setting at once, let the replaced
    // widgets go, then ask the page for the control again. The last step proves that the redrawn
    // control reads the stored value, not just that the clicked one changed.
    page.appearancePicker()->segment("dark")->click();
    EXPECT_EQ(settings().string("appearance"), "dark");
    dropDeletedWidgets();
    EXPECT_EQ(page.appearancePicker()->selectedValue(), QVariant("dark"));

    page.dockToggle()->click();
    EXPECT_TRUE(settings().boolValue("dockIconAlways"));
    dropDeletedWidgets();
    EXPECT_TRUE(page.dockToggle()->isChecked());

    ASSERT_TRUE(page.languagePicker()->choose("zh-Hans"));
    EXPECT_EQ(settings().string("uiLanguage"), "zh-Hans");
    dropDeletedWidgets();
    // The page is drawn again in the new language.
    EXPECT_EQ(page.languagePicker()->selectedValue(), QVariant("zh-Hans"));
    EXPECT_EQ(currentUILanguage(), "zh-Hans");
    // The comparison with the helper alone would also pass if both had stayed in English; this
    // line rules that out.
    EXPECT_NE(page.spokenSummary()->text(), QString::fromUtf8("German (Deutsch) \u00B7 xx"));
    EXPECT_EQ(page.spokenSummary()->text(), spokenLanguagesSummary());
}

// The autostart file itself is the state behind the switch: it must exist right after the first
// click and be gone right after the second. The toggle is fetched anew each time, as the page may
// have replaced it.
TEST_F(SettingsPages, TheLoginSwitchWritesAndRemovesTheAutostartEntry)
{
    GeneralPage page(m_prefs);
    EXPECT_FALSE(page.loginToggle()->isChecked());
    page.loginToggle()->click();
    EXPECT_TRUE(QFile::exists(platform::loginItemPath()));
    dropDeletedWidgets();
    EXPECT_TRUE(page.loginToggle()->isChecked());
    page.loginToggle()->click();
    EXPECT_FALSE(QFile::exists(platform::loginItemPath()));
    dropDeletedWidgets();
    EXPECT_FALSE(page.loginToggle()->isChecked());
}

// Without a title button() is null even though a callback was given. Both notices share the
// counter, so the single click on the second one leaves it at 1.
TEST_F(SettingsPages, ANoticeWithoutAButtonTitleHasNoButton)
{
    int pressed = 0;
    SettingNotice bare("Held by another program", std::nullopt, [&] { ++pressed; });
    EXPECT_FALSE(bare.button());
    SettingNotice fix("Needs access", QString("Fix"), [&] { ++pressed; });
    ASSERT_TRUE(fix.button());
    fix.button()->click();
    EXPECT_EQ(pressed, 1);
}

} // namespace
