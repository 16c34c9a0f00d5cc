// The style tab over in-memory settings: the tone grid's columns, the note's counter, the tone
// cards of each category with the stored tone (an offered one, else the default), the note
// stored flattened as it is typed, and the polish-off hint leading to the transcription tab.

#include "ui/main/StylePage.h"

#include "account/Account.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "ui/components/ChoiceControls.h"
#include "ui/components/TextFields.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/MainPage.h"
#include "ui/settings/Prefs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

TEST(StyleRules, TheGridHasTwoColumnsForFourTonesAndOneRowOtherwise)
{
    EXPECT_EQ(toneColumns(4), 2);
    EXPECT_EQ(toneColumns(3), 3);
    EXPECT_EQ(toneColumns(5), 5);
}

TEST(StyleRules, TheCounterShowsWithFocusOrFrom181Characters)
{
    LocalisationHooks language;
    language.preferredLanguages = QStringList{QStringLiteral("en")};
    const struct
    {
        int length;
        bool focused;
        std::optional<QString> shown;
    } cases[] = {
        {0, false, std::nullopt}, {180, false, std::nullopt}, {181, false, "181/200"},
        {0, true, "0/200"},       {200, false, "200/200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(noteCounter(QString(c.length, u'a'), c.focused), c.shown);
    }
    // Characters are what the user sees: a family emoji counts once.
    EXPECT_EQ(noteCounter(QString(180, u'a') + QStringLiteral("👨‍👩‍👧"), false),
              "181/200");
}

class StyleTab : public test::SandboxTest
{
protected:
    StyleTab() { m_language.preferredLanguages = QStringList{QStringLiteral("en")}; }
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    int selectedCard(const StylePage& page)
    {
        for (std::size_t i = 0; i < page.cards().size(); ++i)
            if (page.cards()[i]->selected())
                return int(i);
        return -1;
    }

    LocalisationHooks m_language;
    account::Account::Scoped m_scopedAccount;
    MainNav m_nav;
    Prefs m_prefs;
};

TEST_F(StyleTab, EachCategoryOffersItsTonesWithTheStoredOneOrTheDefaultSelected)
{
    settings().setString("tone.agent", "excited"); // not offered for agents
    settings().setString("tone.work", "very_casual");
    const struct
    {
        ToneCategory category;
        std::size_t cards;
        int selected;
    } cases[] = {
        {ToneCategory::personal, 4, 1}, // casual by default
        {ToneCategory::work, 4, 2},     // very casual as stored
        {ToneCategory::email, 4, 0},    // formal by default
        {ToneCategory::agent, 3, 0},    // structured: the stored tone is not offered
    };
    StylePage page(m_nav, m_prefs);
    EXPECT_EQ(page.category(), ToneCategory::personal);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category.rawValue().toStdString());
        page.tabs()[std::size_t(c.category.value())]->click();
        settle();
        EXPECT_EQ(page.cards().size(), c.cards);
        EXPECT_EQ(selectedCard(page), c.selected);
    }
}

TEST_F(StyleTab, AToneCardStoresItsToneForTheCategoryShown)
{
    StylePage page(m_nav, m_prefs);
    page.selectCategory(ToneCategory::email);
    page.cards()[1]->click(); // casual
    settle();
    EXPECT_EQ(settings().string("tone.email"), "casual");
    EXPECT_EQ(selectedCard(page), 1);
    EXPECT_FALSE(settings().contains("tone.personal"));
}

TEST_F(StyleTab, TheNoteIsStoredFlattenedAsItIsTypedAndEmptiedRemovesIt)
{
    StylePage page(m_nav, m_prefs);
    page.noteField()->line()->setText("British\nspelling");
    EXPECT_EQ(page.noteField()->text(), "British spelling");
    EXPECT_EQ(settings().string("tone.personal.note"), "British spelling");
    page.noteField()->line()->setText(QString(201, u'x'));
    EXPECT_EQ(page.noteField()->text().size(), 200);
    EXPECT_EQ(settings().string("tone.personal.note")->size(), 200);
    page.noteField()->line()->setText(QString());
    EXPECT_FALSE(settings().contains("tone.personal.note"));

    // Each tab shows its own note.
    settings().setString("tone.work.note", "No emoji");
    page.selectCategory(ToneCategory::work);
    settle();
    EXPECT_EQ(page.noteField()->text(), "No emoji");
}

TEST_F(StyleTab, WithTheCleanUpOffTheHintLeadsToTheTranscriptionTab)
{
    account::Account::shared().setSignedIn(true);
    {
        const StylePage page(m_nav, m_prefs);
        EXPECT_FALSE(page.cleanupButton());
    }
    settings().setBool("polishTranscript", false);
    StylePage page(m_nav, m_prefs);
    ASSERT_TRUE(page.cleanupButton());
    page.cleanupButton()->click();
    EXPECT_EQ(m_nav.page(), MainPage::transcription);
}

TEST_F(StyleTab, ThePreviewSwitchOpensOnItsCategory)
{
    const quillon::testing::ScopedEnvironment tone("QUILLON_PREVIEW_TONE", "email");
    EXPECT_EQ(StylePage(m_nav, m_prefs).category(), ToneCategory::email);
    const quillon::testing::ScopedEnvironment unknown("QUILLON_PREVIEW_TONE", "nonsense");
    EXPECT_EQ(StylePage(m_nav, m_prefs).category(), ToneCategory::personal);
}

} // namespace
