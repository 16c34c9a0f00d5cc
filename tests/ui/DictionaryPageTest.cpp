// The dictionary page over a vocabulary store of its own: the list and its search, adding and
// removing terms with what learning remembers, and the bulk editor storing the text it shows
// without losing a term, merged with the terms learned while it was open; the import sheet it
// opens, and the notice of what an import added.

#include "ui/dictionary/DictionaryPage.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/HoverFrames.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/looks/Palette.h"
#include "ui/looks/Reveal.h"
#include "ui/components/Buttons.h"
#include "ui/components/StandardFields.h"
#include "ui/dictionary/NoCopyTextEditor.h"
#include "ui/dictionary/NoCopyTextView.h"
#include "ui/dictionary/VocabImportDialog.h"
#include "ui/settings/Prefs.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Counts from 1, so numbered(3) gives term1, term2, term3. The terms are distinct, and the last
// one stands for the newest when the list is stored.
QStringList numbered(int count, const QString& stem = QStringLiteral("term"))
{
    QStringList terms;
    for (int i = 1; i <= count; ++i)
        terms.append(stem + QString::number(i));
    return terms;
}

TEST(DictionaryTerms, TheListShowsTheNewestFirstAndTheSearchTrimsAndIgnoresCase)
{
    // Stored order is oldest first, so an unfiltered list comes out as the exact reverse.
    const QStringList stored{"Quillon", "PostgreSQL", "Kubernetes", "kubectl"};
    const struct
    {
        // " KUBE " is trimmed and matched without case, which finds both "kubectl" and
        // "Kubernetes". A query of blanks filters nothing, while one without a match gives an
        // empty list.
        const char* query;
        QStringList shown;
    } cases[] = {
        {"", {"kubectl", "Kubernetes", "PostgreSQL", "Quillon"}},
        {"   \t", {"kubectl", "Kubernetes", "PostgreSQL", "Quillon"}},
        {" KUBE ", {"kubectl", "Kubernetes"}},
        {"sql", {"PostgreSQL"}},
        {"figma", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(visibleTerms(stored, c.query), c.shown);
    }
}

TEST(DictionaryTerms, TheBulkTextStoresItsLinesMergedWithTermsLearnedMeanwhile)
{
    const QString longTerm = QString(80, u'x');
    const struct
    {
        const char* name;
        QString text;
        // The terms when the editor opened, the terms in the store when it closes, and the
        // expected result. A term in storedNow but not in before counts as learned meanwhile. With
        // an empty text, before A, B and storedNow A, B, C, only C survives: A and B were deleted
        // by the user, C was never shown.
        QStringList before, storedNow, stored;
    } cases[] = {
        {"unchanged", "A\nB\nC", {"A", "B", "C"}, {"A", "B", "C"}, {"A", "B", "C"}},
        {"trimmed, empty lines and case repeats dropped",
         "  Bar \n\nFoo\nfoo",
         {},
         {},
         {"Bar", "Foo"}},
        {"cut to 60 characters", longTerm, {}, {}, {QString(60, u'x')}},
        {"carriage returns and other line breaks",
         "A\r\nB\u2028C\rD",
         {},
         {},
         {"A", "B", "C", "D"}},
        {"a term learned meanwhile comes after the text's",
         "A\nB",
         {"A"},
         {"A", "New"},
         {"A", "B", "New"}},
        {"the text's case wins over a learned repeat", "NEW\nA", {"A"}, {"A", "new"}, {"NEW", "A"}},
        {"emptied: only what was learned meanwhile", "", {"A", "B"}, {"A", "B", "C"}, {"C"}},
        {"a term removed elsewhere comes back from its line",
         "A\nB",
         {"A", "B"},
         {"A"},
         {"A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bulkTerms(c.text, c.before, c.storedNow), c.stored);
    }
    // 350 distinct lines: the first 300 stay, and a term learned meanwhile finds no room.
    const QStringList many = numbered(350);
    // The before list is empty, so "late" counts as learned meanwhile. The text's own lines are
    // placed first and use up the 300 places.
    const QStringList kept = bulkTerms(bulkText(many), {}, {"late"});
    EXPECT_EQ(kept, many.mid(0, 300));
}

// Gives each test a store in its own temporary folder with settings held in memory, and points
// Vocabulary at both. Tests change the store through the page or through store(), then read the
// result back with lists().
class DictionaryTab : public test::SandboxTest
{
protected:
    DictionaryTab()
    {
        m_language.preferredLanguages = QStringList{QStringLiteral("en")};
        // The hook captures this fixture, so the destructor has to clear it. Left in place, it
        // would call into a destroyed object.
        dictionaryHooks().autoLearnTurnedOff = [this] { ++m_turnedOff; };
    }
    ~DictionaryTab() override { dictionaryHooks().autoLearnTurnedOff = nullptr; }

    // Delivers just the pending deferred deletions, for all objects, without running an event
    // loop. Widgets released with deleteLater are gone afterwards, so later lookups cannot meet
    // them; other posted events stay queued.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    VocabularyStore::Lists lists() { return m_store->lists(); }
    // Replaces the lists as a whole, leaving the rejected list empty. Terms go in oldest first,
    // and learned names those that carry the learned mark. A failed assertion here leaves this
    // helper but does not stop the calling test.
    void store(const QStringList& terms, const QStringList& learned = {})
    {
        VocabularyStore::Lists lists;
        lists.terms = terms;
        lists.automatic = learned;
        ASSERT_TRUE(m_store->replaceForTesting(lists));
    }

    LocalisationHooks m_language;
    // The order of these members matters. The store is built from the folder and the settings, and
    // the references from the store, so each must be declared after what it uses; destruction then
    // runs the other way round.
    QTemporaryDir m_folder = test::privateTemporaryDir();
    std::shared_ptr<platform::MemoryDefaults> m_vocabularySettings =
        std::make_shared<platform::MemoryDefaults>();
    std::shared_ptr<VocabularyStore> m_store = std::make_shared<VocabularyStore>(
        m_folder.filePath("v.enc"), VocabularyKeySource::file(m_folder.filePath("v.key")),
        m_vocabularySettings);
    Vocabulary::ScopedReferences m_references{m_store, m_vocabularySettings};
    Prefs m_prefs;
    int m_turnedOff = 0;
};

TEST_F(DictionaryTab, TheSearchFieldComesAtThirteenTermsAndItsQueryGoesWithIt)
{
    // Thirteen is the smallest count that shows the search field, so removing a single term below
    // crosses the limit.
    store(numbered(13));
    DictionaryPage page(m_prefs);
    ASSERT_TRUE(page.search());
    page.search()->setText("term1");
    settle();
    // "term1" matches as a substring: term1 itself and term10 to term13, but none of term2 to
    // term9. Newest first puts term13 at the top.
    EXPECT_EQ(page.listedTerms(), (QStringList{"term13", "term12", "term11", "term10", "term1"}));
    page.search()->setText("nothing like it");
    settle();
    EXPECT_TRUE(page.listedTerms().isEmpty());

    // The query is set again so that a filter is active at the moment the field disappears.
    page.search()->setText("term1");
    page.removeTerm("term13");
    settle();
    // Twelve terms: no field, and no filter left that nothing could clear.
    EXPECT_FALSE(page.search());
    EXPECT_TRUE(page.query().isEmpty());
    EXPECT_EQ(page.listedTerms().size(), 12);
}

TEST_F(DictionaryTab, AnImportShowsItsCountForFiveSecondsAndClearsTheSearch)
{
    // An import that added nothing gives no notice and leaves the query alone. One term has a
    // wording of its own, and larger counts are put into the general text.
    const struct
    {
        int count;
        std::optional<QString> notice;
        QString queryAfter;
    } cases[] = {
        {0, std::nullopt, "term1"},
        {1, L("imp.doneOne"), ""},
        {5, L("imp.done", {qint64(5)}), ""},
    };
    store(numbered(13));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        VirtualTime time;
        DictionaryPage page(m_prefs);
        page.search()->setText("term1");
        page.importFinished(c.count);
        settle();
        EXPECT_EQ(page.importedNotice(), c.notice);
        EXPECT_EQ(page.query(), c.queryAfter);
        // Checks both sides of the limit: at 0.1 s before the end the notice still stands, and 0.2
        // s later, 0.1 s past the end, it is gone.
        time.advance(DictionaryPage::kImportedNoticeSeconds - 0.1);
        EXPECT_EQ(page.importedNotice(), c.notice);
        time.advance(0.2);
        EXPECT_EQ(page.importedNotice(), std::nullopt);
    }
}

// The import notice fades in over 0.2 s and, five seconds later, out over 0.3 s, both ease-out,
// its room going at the end; with reduced motion it comes and goes at once.
TEST_F(DictionaryTab, TheImportNoticeFadesInAndLaterOut)
{
    quillon::testing::forEachMotion([&](bool reduced) {
        quillon::testing::VirtualAnimationClock clock;
        VirtualTime time;
        QWidget window;
        // The window owns the page and deletes it, so the page is created on the heap and never
        // deleted here.
        auto* page = new DictionaryPage(m_prefs, &window);
        window.resize(700, 700);
        window.show();
        page->importFinished(2);
        clock.step(std::chrono::milliseconds(0));
        ASSERT_NE(page->noticeReveal(), nullptr);
        QWidget* notice = qobject_cast<QWidget*>(page->noticeReveal()->parent());
        if (reduced) {
            EXPECT_DOUBLE_EQ(page->noticeReveal()->amount(), 1);
        } else {
            // The amounts follow a quadratic ease-out, 1 - (1 - t)². Half way through the 200 ms
            // that is 1 - 0.25 = 0.75.
            clock.play({{0, 0}, {100, 0.75}, {200, 1}}, [&](const auto& frame) {
                SCOPED_TRACE(frame.atMs);
                EXPECT_NEAR(page->noticeReveal()->amount(), frame.amount, 0.02);
                EXPECT_TRUE(notice->isVisible());
            });
        }

        time.advance(DictionaryPage::kImportedNoticeSeconds + 0.01);
        clock.step(std::chrono::milliseconds(0));
        EXPECT_EQ(page->importedNotice(), std::nullopt);
        // The reveal and its parent are fetched again, so the checks below follow the widgets the
        // page holds now and not pointers taken before the time passed.
        ASSERT_NE(page->noticeReveal(), nullptr);
        notice = qobject_cast<QWidget*>(page->noticeReveal()->parent());
        if (!reduced) {
            // The same curve run backwards: at 150 of 300 ms, 0.5² = 0.25 is left. At 299 ms the
            // amount is practically 0, yet the notice must still be visible, because it is hidden
            // only when the fade has ended.
            clock.play({{0, 1}, {150, 0.25}, {299, 0}}, [&](const auto& frame) {
                SCOPED_TRACE(frame.atMs);
                EXPECT_NEAR(page->noticeReveal()->amount(), frame.amount, 0.02);
                EXPECT_TRUE(notice->isVisible());
            });
            // Goes from 299 to 309 ms, past the end of the fade.
            clock.step(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(notice->isVisible()) << "gone, its room with it";
        // With this flag off, a layout gives a hidden widget's space to its neighbours. Were it
        // on, an empty gap would remain.
        EXPECT_EQ(notice->sizePolicy().retainSizeWhenHidden(), false);
    });
}

// A term row's hover fill fades in over 0.12 s, ease-out; with reduced motion it is there at
// once.
TEST_F(DictionaryTab, ATermRowsHoverFillFadesIn)
{
    store({"Kubernetes"});
    quillon::testing::forEachMotion([&](bool reduced) {
        quillon::testing::VirtualAnimationClock clock;
        QWidget window;
        auto* page = new DictionaryPage(m_prefs, &window);
        window.resize(700, 700);
        window.show();
        QWidget* row = nullptr;
        // The row is recognised by its accessible name together with a button inside it, as
        // another widget could carry the same name without one.
        for (QWidget* each : page->findChildren<QWidget*>())
            if (each->accessibleName() == "Kubernetes" && each->findChild<QAbstractButton*>())
                row = each;
        ASSERT_TRUE(row);
        const auto frames = quillon::testing::hoverFrames(*row, ui::motion::kHover, clock);
        // The resting and the final picture must differ, or the half-way measure below would say
        // nothing.
        EXPECT_NE(frames.rest, frames.end);
        // Ease-out stands at about 0.75 at half time. With reduced motion the tolerance is zero,
        // so the fill must be complete at once.
        EXPECT_NEAR(frames.halfWayAlong(), reduced ? 1 : 0.75, reduced ? 0 : 0.12);
    });
}

TEST_F(DictionaryTab, TheImportButtonOpensTheSheetOverThePageAndHidesWhileEditingAsText)
{
    // The sheet looks for other applications' dictionaries in the sandbox, not the user's home.
    const quillon::testing::ScopedEnvironment homeFolder("HOME", home().toUtf8());
    QWidget window;
    auto* page = new DictionaryPage(m_prefs, &window);
    ASSERT_TRUE(page->importButton());
    EXPECT_EQ(page->importButton()->text(), L("main.dict.import"));
    page->importButton()->click();
    VocabImportDialog* sheet = page->importSheet();
    ASSERT_TRUE(sheet);
    // The sheet belongs to the window and not to the page, and blocks input to that window while
    // it is open.
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // A second click while it is open opens no other.
    page->importButton()->click();
    EXPECT_EQ(page->importSheet(), sheet);
    // Closing without importing must leave neither a sheet nor a notice. The sheet is looked up
    // only after settle, once deferred deletions have been carried out.
    sheet->close();
    settle();
    EXPECT_FALSE(page->importSheet());
    EXPECT_EQ(page->importedNotice(), std::nullopt);

    page->toggleBulk();
    settle();
    EXPECT_FALSE(page->importButton());
    page->toggleBulk();
    settle();
    EXPECT_TRUE(page->importButton());
}

TEST_F(DictionaryTab, AddingTrimsCutsAndKeepsTheStoredFormOfARepeat)
{
    // The stored term starts with the learned mark, so the repeat below can show that adding it by
    // hand takes the mark away.
    store({"Kubernetes"}, {"Kubernetes"});
    DictionaryPage page(m_prefs);
    page.addField()->setText("  Figma  ");
    page.addTerms();
    settle();
    EXPECT_EQ(lists().terms, (QStringList{"Kubernetes", "Figma"}));
    EXPECT_TRUE(page.addField()->text().isEmpty());
    EXPECT_EQ(page.listedTerms().first(), "Figma");

    // A repeat in another case adds nothing and the stored term stops counting as learned.
    page.addField()->setText("kubernetes");
    page.addTerms();
    EXPECT_EQ(lists().terms, (QStringList{"Kubernetes", "Figma"}));
    EXPECT_FALSE(lists().automatic.contains("Kubernetes"));

    // Of 70 characters the first 60 are kept, the same limit the bulk text has.
    page.addField()->setText(QString(70, u'y'));
    page.addTerms();
    EXPECT_EQ(lists().terms.last(), QString(60, u'y'));

    // Spaces alone: nothing changes and the text stays.
    settle();
    page.addField()->setText("   ");
    page.addTerms();
    EXPECT_EQ(page.addField()->text(), "   ");
    EXPECT_EQ(lists().terms.size(), 3);
}

// The add field: a faint plus while it holds no term; an inked disc and the "Add" button with
// its enter glyph while it does; either button adds.
TEST_F(DictionaryTab, TheAddFieldOffersAddOnlyWhileItHoldsATerm)
{
    // With motion reduced, the button's visibility and the disc's colour can be checked right
    // after each setText, without stepping a clock.
    const quillon::testing::ReducedMotion reduced;
    DictionaryPage page(m_prefs);
    page.resize(700, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // These references hold only until a term is added, because the page then builds its add field
    // anew. After the click below, the field is asked for again through the page.
    DictionaryAddField& field = *page.addField();
    QAbstractButton& plus = *field.plusButton();
    QAbstractButton& add = *field.addButton();
    EXPECT_EQ(plus.size(), QSize(22, 22));
    // Inside the disc and clear of the plus's arms.
    const auto disc = [&] { return plus.grab().toImage().pixelColor(6, 6); };
    const QColor ink = palette::kInk.in(plus);
    const struct
    {
        // Blanks alone do not count as a term. The last case leaves " Linear " in the field on
        // purpose: the click after the loop adds it.
        const char* text;
        bool canAdd;
    } cases[] = {{"", false}, {"Figma", true}, {" \t ", false}, {" Linear ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        field.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(field.canAdd(), c.canAdd);
        EXPECT_EQ(add.isVisible(), c.canAdd) << "\"Add\" only while the field holds a term";
        EXPECT_EQ(plus.isEnabled(), c.canAdd);
        EXPECT_EQ(disc() == ink, c.canAdd) << disc().name().toStdString();
    }
    InkButton plain(L("main.dict.add"), InkButton::Size::small);
    // The button must be exactly 11 + 6 = 17 pixels wider than a plain small button with the same
    // caption.
    EXPECT_EQ(add.sizeHint().width(), plain.sizeHint().width() + 11 + 6) << "the enter glyph";

    add.click();
    settle();
    // The blanks around "Linear" were trimmed on the way into the store.
    EXPECT_EQ(lists().terms, QStringList{"Linear"});
    EXPECT_TRUE(page.addField()->text().isEmpty()) << "the page's field, built again";
    page.addField()->setText("Figma");
    QTest::mouseClick(page.addField()->plusButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(lists().terms, (QStringList{"Linear", "Figma"})) << "the plus adds too";
}

// The "Add" button grows in from 92 % as it fades in, over 0.15 s.
TEST_F(DictionaryTab, TheAddButtonGrowsInAsTheFirstLetterIsTyped)
{
    DictionaryPage page(m_prefs);
    page.resize(700, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    quillon::testing::VirtualAnimationClock clock;
    DictionaryAddField& field = *page.addField();
    field.setText("F");
    const Reveal& reveal = field.addReveal();
    // This curve is a cubic ease-out: half way through the 150 ms it has reached 1 - 0.5³ = 0.875,
    // where the quadratic one would give 0.75.
    clock.play({{0, 0}, {75, 0.875}, {150, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(reveal.amount(), frame.amount, 0.02);
        // The scale runs along with the fade: at an amount of 0.875 it is 0.92 + 0.07 = 0.99, and
        // it ends at exactly 1.
        EXPECT_NEAR(reveal.scale(), 0.92 + 0.08 * frame.amount, 0.002);
    });
}

TEST_F(DictionaryTab, RemovingALearnedTermKeepsLearningFromAddingItAgain)
{
    // Both terms are removed the same way, but only "Learned" carries the mark. "Manual" must
    // therefore not turn up in the rejected list.
    store({"Learned", "Manual"}, {"Learned"});
    DictionaryPage page(m_prefs);
    page.removeTerm("Learned");
    page.removeTerm("Manual");
    EXPECT_TRUE(lists().terms.isEmpty());
    // The rejected list keeps lower-cased words.
    EXPECT_EQ(lists().rejected, QStringList{"learned"});
}

TEST_F(DictionaryTab, TheBulkEditorRoundTripsEveryTermAndItsLearnedMarks)
{
    // Terms that careless handling would change: accents, a letter with a separate combining mark,
    // non-Latin script, an inner space, a slash and a backslash. Opening and closing the editor
    // without an edit must return them exactly, in the same order.
    const QStringList terms{"Ünïcode façade", "C++20", "东京", "e\u0301", "Mixed Case", "a/b\\c"};
    store(terms, {"Mixed Case"});
    DictionaryPage page(m_prefs);
    page.bulkButton()->click();
    settle();
    ASSERT_TRUE(page.bulk());
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->text(), terms.join(u'\n'));
    EXPECT_EQ(page.bulkButton()->text(), L("vocab.done"));

    page.bulkButton()->click();
    settle();
    EXPECT_FALSE(page.bulk());
    EXPECT_EQ(lists().terms, terms);
    // An untouched line keeps its learned mark, and since no line was deleted nothing is rejected.
    EXPECT_EQ(lists().automatic, QStringList{"Mixed Case"});
    EXPECT_TRUE(lists().rejected.isEmpty());
}

TEST_F(DictionaryTab, TheBulkEditorRecordsDeletedLearnedTermsAndMergesNewlyLearnedOnes)
{
    store({"foo", "keep", "drop"}, {"foo", "drop"});
    DictionaryPage page(m_prefs);
    page.toggleBulk();
    settle();
    // While the editor is open learning adds a term.
    VocabularyStore::Lists learned = lists();
    learned.terms.append("Fresh");
    learned.automatic.append("Fresh");
    // Goes straight to the store, past the page, so the open editor's text does not contain
    // "Fresh". Closing the editor has to merge it in and must not take it for a deleted line.
    ASSERT_TRUE(m_store->replaceForTesting(learned));
    // The user deletes a learned line and changes the case of another.
    page.editor()->textView()->setPlainText("Foo\nkeep");
    page.toggleBulk();
    // The text's lines come first with their new case, so "foo" becomes "Foo", and "Fresh"
    // follows. "drop" was there when the editor opened and has no line now, so it goes.
    EXPECT_EQ(lists().terms, (QStringList{"Foo", "keep", "Fresh"}));
    // "Foo" is the user's now; the deleted learned term is not learned again.
    EXPECT_EQ(lists().automatic, QStringList{"Fresh"});
    EXPECT_EQ(lists().rejected, QStringList{"drop"});
}

TEST_F(DictionaryTab, SwitchingLearningOffStoresItAndEndsTheWatch)
{
    DictionaryPage page(m_prefs);
    // Learning is on when nothing has been stored yet, so the first click switches it off.
    EXPECT_TRUE(page.autoLearnToggle()->isChecked());
    page.autoLearnToggle()->click();
    EXPECT_FALSE(Vocabulary::autoLearn());
    EXPECT_EQ(m_turnedOff, 1);
    settle();
    // The toggle is fetched from the page again after settle instead of being kept across the
    // first click.
    page.autoLearnToggle()->click();
    EXPECT_TRUE(Vocabulary::autoLearn());
    // The count stays at 1: the hook runs when learning is switched off, not when it is switched
    // on again.
    EXPECT_EQ(m_turnedOff, 1);
}

} // namespace
