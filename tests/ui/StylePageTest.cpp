// The style tab over in-memory settings: the tone grid's columns, the note's counter, the tone
// cards of each category with the stored tone (an offered one, else the default), the note
// stored flattened as it is typed, and the polish-off hint leading to the transcription tab.

#include "ui/main/StylePage.h"

#include "account/Account.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"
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

// The chosen tab's card-coloured look, at a point of the tab clear of its texts.
int chosenLook(StylePage& page, std::size_t tab)
{
    QWidget* button = page.tabs()[tab];
    const QPoint at = button->mapTo(&page, QPoint(6, button->height() / 2));
    return qGray(page.grab().toImage().pixel(at));
}

// A change of tab moves the chosen look from the old tab to the new one over 0.15 s, ease-out;
// with reduced motion it moves at once.
TEST_F(StyleTab, AChangeOfTabMovesTheChosenLookAlongItsCurve)
{
    quillon::testing::forEachMotion([&](bool reduced) {
        quillon::testing::VirtualAnimationClock clock;
        StylePage page(m_nav, m_prefs);
        page.resize(760, 700);
        page.show();
        clock.step(std::chrono::milliseconds(0));
        const int unchosen = chosenLook(page, 1);
        const int chosen = chosenLook(page, 0);
        ASSERT_GT(std::abs(chosen - unchosen), 4) << "the two looks differ";

        page.tabs()[1]->click();
        settle();
        std::vector<std::pair<double, std::pair<int, int>>> seen; // amount, (new tab, old tab)
        const auto look = [&](double amount) {
            seen.push_back({amount, {chosenLook(page, 1), chosenLook(page, 0)}});
        };
        if (reduced) {
            clock.step(std::chrono::milliseconds(0));
            look(1);
        } else {
            clock.play({{0, 0}, {40, 0.46}, {75, 0.75}, {150, 1}},
                       [&](const auto& frame) { look(frame.amount); });
        }
        // Each tab's look runs from its old one to its new one, strictly between them midway.
        const auto along = [](int look, int from, int to, double amount) {
            if (amount == 0 || amount == 1)
                return std::abs(look - (amount == 0 ? from : to)) <= 1;
            return look > std::min(from, to) + 1 && look < std::max(from, to) - 1;
        };
        for (const auto& [amount, looks] : seen) {
            SCOPED_TRACE(amount);
            EXPECT_PRED4(along, looks.first, unchosen, chosen, amount) << "the new tab";
            EXPECT_PRED4(along, looks.second, chosen, unchosen, amount) << "the old tab";
        }
    });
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
