// The import sheet's model over fixture homes and the real readers, in virtual time: what each
// scan outcome shows, what opening each row does, every start, the start argument, the preview's
// selection and room, the guided read's notes and the file import's outcomes and token.
#include "ui/dictionary/VocabImportSheet.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimForeignApplications.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "vocabulary/import/MemoryVocabularyTarget.h"

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

using namespace vocab_import;
using VocabImport::App;
using VocabImport::Env;
using VocabImport::MemoryVocabularyTarget;
using VocabImport::ScopedVocabularyTarget;
using VocabImport::VocabularyLists;
using VocabImport::testing::FixtureHome;
using Kind = RowState::Kind;
using Outcome = WindowWordReader::Outcome;
using Words = WindowWordReader::Words;

// Relative to the fixture home and ending in a slash, so a folder or file name is appended
// directly, as in kSupport + "Typeless".
const QString kSupport = QStringLiteral("Library/Application Support/");

// Turns a ready outcome into the task a window read returns. The parameter is taken by value on
// purpose: the coroutine frame then owns it, whereas a reference would dangle once the lambda that
// calls this has returned its task.
Task<Outcome> answer(Outcome outcome)
{
    co_return outcome;
}

// Reduces a preview to its terms in candidate order, so one comparison checks content and order
// together. Notes, replacements and ticks are not part of that comparison.
QStringList termsOf(const VocabImport::Prepared& prepared)
{
    QStringList terms;
    for (const VocabImport::Candidate& candidate : prepared.candidates)
        terms << candidate.term;
    return terms;
}

// Aqua Voice with two new terms, Typeless kept online, superwhisper's settings in a folder that
// needs access, and one text replacement.
void layOutSources(const FixtureHome& home)
{
    home.write(kSupport + "Aqua Voice/settings.json", R"({"dictionary":["Kafka","Zed"]})");
    home.mkdir(kSupport + "Typeless");
    // The preference names the folder that holds superwhisper's settings. The settings file below
    // is written to the same place inside the fixture home, so a scan with access finds
    // "Kubernetes" by following "~/Documents/SW".
    home.writePreferences("com.superduper.superwhisper",
                          {{"appFolderDirectory", "~/Documents/SW"}});
    home.write("Documents/SW/settings/settings.json", R"({"vocabulary":["Kubernetes"]})");
    // The term taken from this entry is the "with" text, "On my way", and not the shortcut "omw".
    home.writePreferences(
        ".GlobalPreferences",
        {{"NSUserDictionaryReplacementItems",
          QVariantList{QVariantMap{{"on", 1}, {"replace", "omw"}, {"with", "On my way"}}}}});
}

// Holds what the sheets borrow: the clock, the home, the vocabulary and the queue of window reads.
// A case makes a sheet with makeSheet, acts on it, checks what shows while work is pending, then
// calls m_time.runPending() and checks the result. Sheets are locals of the case, so they go
// before the members their callbacks point to.
class VocabImportSheetTest : public ::testing::Test
{
protected:
    // English is set before any sheet exists, so the sheet's texts and the L() texts they are
    // compared with do not depend on the machine's language.
    VocabImportSheetTest() { m_localisation.preferredLanguages = QStringList{"en"}; }

    // A sheet over the fixture home whose window reads answer with `reads`, in order.
    std::unique_ptr<VocabImportSheet> makeSheet(std::optional<PreviewStart> initial = {})
    {
        // openApp stays empty because no sheet made here is asked to open an application; the case
        // that does so builds its sheet without these collaborators.
        Collaborators collaborators{
            .readWindow =
                [this](App) {
                    // Each read uses up one queued outcome. With the queue empty the answer is
                    // noWindow, since takeFirst on an empty list is not allowed: after one queued
                    // Words, a second read would show the failure note.
                    Outcome next = m_reads.isEmpty() ? Outcome{WindowWordReader::Failure::noWindow}
                                                     : m_reads.takeFirst();
                    return answer(std::move(next));
                },
            .openApp = {},
        };
        // The close callback appends its count, so m_closed tells how often as well as with what
        // the sheet closed: {3} is one close after three imports, an empty list no close at all.
        // The false in Env marks a fixture home as opposed to the user's own desktop.
        return std::make_unique<VocabImportSheet>([this](int count) { m_closed << count; },
                                                  std::move(initial), Env{m_home.path(), false},
                                                  std::move(collaborators));
    }

    // Looks a row up by id, since its index depends on which sources are installed: after
    // layOutSources "aquaVoice" is 2. Gives -1 for a row that is not listed, and the cases pass
    // the result on unchecked, so they must have laid the source out and called start() first.
    int rowOf(const VocabImportSheet& sheet, const QString& id) const
    {
        for (int index = 0; index < sheet.rows().size(); ++index) {
            if (sheet.rows().at(index).id == id)
                return index;
        }
        return -1;
    }

    LocalisationHooks m_localisation;
    // Scans, file reads and window reads finish only when a case runs this clock, which is what
    // makes the loading states observable.
    VirtualTime m_time;
    FixtureHome m_home;
    // Starts empty; a case that needs known terms adds them itself.
    MemoryVocabularyTarget m_vocabulary;
    // Declared after the target it refers to, so it is destroyed first and never outlives it.
    // Swapping the two would construct it from a member that does not exist yet.
    ScopedVocabularyTarget m_vocabularyInPlace{m_vocabulary};
    // Outcomes for the coming window reads, first one next. Cases assign the list instead of
    // appending, so nothing is left over from an earlier round.
    QList<Outcome> m_reads;
    QList<int> m_closed;
};

// Calls the scan directly, with no sheet and no clock. The last argument is false throughout, and
// superwhisper then answers needsAccess even though nothing was laid out for it.
TEST_F(VocabImportSheetTest, ScanOutcomesBecomeRowStates)
{
    struct Case
    {
        const char* name;
        App app;
        std::function<void(const FixtureHome&)> layOut;
        RowState expected;
    };
    const Case cases[] = {
        {"a read source", App::aquaVoice,
         [](const FixtureHome& h) {
             h.write(kSupport + "Aqua Voice/settings.json", R"({"dictionary":["Kafka"]})");
         },
         RowState{Kind::ready,
                  [] {
                      // The expected state carries a complete scan, filled through add() in a
                      // lambda that is called on the spot because the table needs a single
                      // expression.
                      VocabImport::Scan scan;
                      scan.add("Kafka");
                      return scan;
                  }(),
                  {}}},
        {"nothing there", App::aquaVoice, [](const FixtureHome&) {}, RowState{Kind::notFound}},
        {"kept online", App::typeless, [](const FixtureHome&) {}, RowState{Kind::cloud}},
        {"willow with nothing local", App::willowVoice,
         [](const FixtureHome& h) { h.mkdir(kSupport + "com.seewillow.WillowMac"); },
         RowState{Kind::cloud}},
        {"a protected folder", App::superwhisper, [](const FixtureHome&) {},
         RowState{Kind::needsAccess}},
        {"too big", App::aquaVoice,
         [](const FixtureHome& h) {
             // One byte past the limit, all spaces. That is not JSON either, so the expected
             // reason also shows that the size is what gets reported, not a parse error.
             h.write(kSupport + "Aqua Voice/settings.json",
                     QByteArray(VocabImport::kMaxFileBytes + 1, ' '));
         },
         RowState{Kind::failed, {}, "settings file is larger than 2 MB"}},
        {"unreadable", App::aquaVoice,
         [](const FixtureHome& h) { h.write(kSupport + "Aqua Voice/settings.json", "[]"); },
         RowState{Kind::failed, {}, "settings.json is not a JSON object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home for each case: Aqua Voice's settings from one case would otherwise still be
        // there for "nothing there".
        const FixtureHome home;
        c.layOut(home);
        EXPECT_EQ(scanRowState(c.app, Env{home.path(), false}, false), c.expected);
    }
}

// The rows are built by hand and handed to statusLine and isDimmed, so neither start() nor a scan
// is needed to reach the rarer states.
TEST_F(VocabImportSheetTest, EachRowStateHasItsStatusLineAndDimming)
{
    auto sheet = makeSheet();
    VocabImport::Scan one;
    one.add("Kafka");
    VocabImport::Scan known;
    known.add("Figma");
    // A copy, so "Zed" is added to this scan and `one` keeps its single term.
    VocabImport::Scan two = one;
    two.add("Zed");
    // Makes the scan `known` count as nothing new, while `one` and `two` still count one and two.
    // The term is added after the sheet was made, so the status line has to follow the vocabulary
    // as it is when asked.
    m_vocabulary.addManual({"Figma"});
    struct Case
    {
        const char* name;
        std::optional<App> app;
        RowState state;
        QString status;
        bool dim;
    };
    // Dimmed are the rows with nothing to take: failed, not found, empty, and all in the
    // vocabulary already. A ready row's line depends on its new terms, with a wording of its own
    // for exactly one. A cloud row's line depends on the application: Typeless has a page that can
    // be read, Aqua Voice has none, and a row without an application is treated like the latter.
    const Case cases[] = {
        {"failed", App::aquaVoice, RowState{Kind::failed, {}, "x"}, L("imp.status.failed"), true},
        {"loading", App::aquaVoice, RowState{Kind::loading}, L("imp.status.reading"), false},
        {"needs access", App::superwhisper, RowState{Kind::needsAccess}, L("imp.status.tap"),
         false},
        {"no access", App::aquaVoice, RowState{Kind::noAccess}, L("imp.status.noAccess"), false},
        {"cloud, readable page", App::typeless, RowState{Kind::cloud}, L("imp.status.readPage"),
         false},
        {"cloud, no readable page", App::aquaVoice, RowState{Kind::cloud}, L("imp.status.online"),
         false},
        {"cloud without an application", std::nullopt, RowState{Kind::cloud},
         L("imp.status.online"), false},
        {"not found", App::aquaVoice, RowState{Kind::notFound}, L("imp.status.notFound"), true},
        {"empty", std::nullopt, RowState{Kind::ready}, L("imp.status.empty"), true},
        {"all in the vocabulary", App::aquaVoice, RowState{Kind::ready, known, {}},
         L("imp.status.allIn"), true},
        {"one new", App::aquaVoice, RowState{Kind::ready, one, {}}, L("imp.status.newOne"), false},
        {"two new", App::aquaVoice, RowState{Kind::ready, two, {}}, L("imp.status.new", {2}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceRow row{"row", c.app, "Name", std::nullopt, c.state};
        EXPECT_EQ(sheet->statusLine(row), c.status);
        EXPECT_EQ(sheet->isDimmed(row), c.dim);
    }
}

TEST_F(VocabImportSheetTest, TheStartListsTheInstalledSourcesThenScansThem)
{
    // Lays out three applications and one replacement. Willow Voice is not among them, so it must
    // not appear in the list of ids below.
    layOutSources(m_home);
    auto sheet = makeSheet();
    sheet->start();
    QStringList ids;
    for (const SourceRow& row : sheet->rows())
        ids << row.id;
    EXPECT_EQ(ids, (QStringList{"typeless", "superwhisper", "aquaVoice", "textReplacements"}));
    // Text replacements are read at once; the applications when the pool has run.
    EXPECT_EQ(sheet->rows().last().state.kind, Kind::ready);
    // Holds only because the clock has not run yet; after runPending the same row is ready.
    EXPECT_EQ(sheet->rows().at(2).state.kind, Kind::loading);
    m_time.runPending();
    EXPECT_EQ(sheet->rows().at(0).state.kind, Kind::cloud);
    EXPECT_EQ(sheet->rows().at(1).state.kind, Kind::needsAccess);
    EXPECT_EQ(sheet->rows().at(2).state.kind, Kind::ready);

    // A second start builds nothing again.
    sheet->start();
    // A second start that listed the sources again would show here as more than the four rows.
    EXPECT_EQ(sheet->rows().size(), 4);
}

TEST_F(VocabImportSheetTest, WithNoApplicationOnlyTheTextReplacementsRowIsListed)
{
    // Nothing is written to the home, yet the text replacements row is there: a fixture home lists
    // it even when it is empty, unlike the user's desktop in a later case.
    auto sheet = makeSheet();
    sheet->start();
    ASSERT_EQ(sheet->rows().size(), 1);
    EXPECT_EQ(sheet->rows().front().id, kTextReplacementsRow);
    EXPECT_FALSE(sheet->hasApplicationRows());
}

// States are forced with setState where the fixture's files would not lead to them; the
// application picks the row. The other rows are opened in the state their scan gave them.
TEST_F(VocabImportSheetTest, OpeningARowFollowsItsState)
{
    layOutSources(m_home);
    auto sheet = makeSheet();
    sheet->start();
    m_time.runPending();

    // Loading: nothing.
    sheet->setState(RowState{Kind::loading}, App::aquaVoice);
    sheet->open(rowOf(*sheet, "aquaVoice"), UserTap::yes);
    EXPECT_EQ(sheet->step(), Step::sources);

    // The reason stored in the state, "broken", is expected as the message's detail, next to a
    // general text that does not depend on it.
    sheet->setState(RowState{Kind::failed, {}, "broken"}, App::aquaVoice);
    sheet->open(rowOf(*sheet, "aquaVoice"), UserTap::yes);
    ASSERT_EQ(sheet->step(), Step::message);
    EXPECT_EQ(*sheet->message(), (Message{L("imp.failed.title", {"Aqua Voice"}, Values::isolated),
                                          L("imp.failed.text"), "broken", true, std::nullopt}));

    // Back to the list before the next row is opened, so the step seen afterwards comes from that
    // open and is not left over from the last one.
    sheet->backToSources();
    sheet->setState(RowState{Kind::notFound}, App::aquaVoice);
    sheet->open(rowOf(*sheet, "aquaVoice"), UserTap::yes);
    EXPECT_EQ(sheet->message()->title, L("imp.notFound.title", {"Aqua Voice"}, Values::isolated));
    EXPECT_EQ(sheet->message()->text, L("imp.notFound.text", {"Aqua Voice"}, Values::isolated));

    sheet->backToSources();
    // Typeless was scanned as kept online, so its row leads to the guide and not to a preview.
    sheet->open(rowOf(*sheet, "typeless"), UserTap::yes);
    EXPECT_EQ(sheet->step(), Step::guided);
    EXPECT_EQ(sheet->guidedApp(), App::typeless);
    // The Typeless folder exists, but a fixture home never counts the application as installed.
    EXPECT_FALSE(sheet->guidedInstalled());

    sheet->backToSources();
    sheet->open(rowOf(*sheet, kTextReplacementsRow), UserTap::yes);
    EXPECT_EQ(sheet->step(), Step::preview);
    EXPECT_EQ(sheet->previewTitle(), L("imp.from", {L("imp.textReplacements")}, Values::isolated));
    EXPECT_EQ(termsOf(sheet->prepared()), QStringList{"On my way"});
    sheet->goBack();
    EXPECT_EQ(sheet->step(), Step::sources);
}

// Opening a needsAccess row starts a second scan, this time with access: the row goes back to
// loading, and when the scan is done the row opens by itself, here into the preview. A refusal
// must end in a message, or the reopening would start scan after scan.
TEST_F(VocabImportSheetTest, TheAccessRescanReadsWithAccessAndReopensTheRowOnce)
{
    layOutSources(m_home);
    auto sheet = makeSheet();
    sheet->start();
    m_time.runPending();
    const int row = rowOf(*sheet, "superwhisper");
    ASSERT_EQ(sheet->rows().at(row).state.kind, Kind::needsAccess);
    // UserTap::no still starts the scan with access; the attempt does not depend on a tap.
    sheet->open(row, UserTap::no);
    EXPECT_EQ(sheet->rows().at(row).state.kind, Kind::loading);
    m_time.runPending();
    EXPECT_EQ(sheet->rows().at(row).state.kind, Kind::ready);
    ASSERT_EQ(sheet->step(), Step::preview);
    EXPECT_EQ(termsOf(sheet->prepared()), QStringList{"Kubernetes"});

    // Refused again after the attempt: the reopened row explains instead of trying once more.
    sheet->backToSources();
    // Stands in for a scan that was refused, since the fixture's folder can always be read.
    sheet->setState(RowState{Kind::noAccess}, App::superwhisper);
    sheet->open(row, UserTap::no);
    ASSERT_EQ(sheet->step(), Step::message);
    EXPECT_EQ(sheet->message()->text, L("imp.noAccess.text", {"Superwhisper"}, Values::isolated));
    // Another attempt would have set the row to loading, so the unchanged state shows that none
    // was begun.
    EXPECT_EQ(sheet->rows().at(row).state.kind, Kind::noAccess);
}

// Runs each start to its end and checks the step it settles on. Where that step is the preview,
// the case also checks the title, the terms and where Back leads.
TEST_F(VocabImportSheetTest, EveryStartLeadsToItsStep)
{
    layOutSources(m_home);
    // Written before the table, because the "file" case carries the path.
    const QString file = m_home.write("words.txt", "Terraform\nGrafana\n");
    struct Case
    {
        const char* name;
        std::optional<PreviewStart> initial;
        QList<Outcome> reads;
        Step step;
        QString title;
        QStringList terms;
        Step backTo;
        // The words read from the window, compared in all cases. They are kept apart from the
        // preview's terms: "guide read" has "Kafka" here and shows no preview.
        QStringList windowWords;
    };
    // Some inputs hold more than comes out. "paste" loses its "---" line, leaving Kubernetes and
    // Figma; "guide with text" loses the count "12 words" and the label "Dictionary", leaving
    // Figma. A read that fails still goes on to its preview, which is then empty.
    const Case cases[] = {
        {"none", std::nullopt, {}, Step::sources, {}, {}, Step::sources, {}},
        {"sources", ShowSources{}, {}, Step::sources, {}, {}, Step::sources, {}},
        {"open an application",
         OpenApp{App::aquaVoice},
         {},
         Step::preview,
         L("imp.from", {"Aqua Voice"}, Values::isolated),
         {"Kafka", "Zed"},
         Step::sources,
         {}},
        {"paste",
         PasteText{"Kubernetes\n---\nFigma"},
         {},
         Step::preview,
         L("imp.fromPaste"),
         {"Kubernetes", "Figma"},
         Step::paste,
         {}},
        {"file",
         ImportFile{file},
         {},
         Step::preview,
         L("imp.from", {"words.txt"}, Values::isolated),
         {"Terraform", "Grafana"},
         Step::sources,
         {}},
        {"guide without text",
         Guide{App::aquaVoice, std::nullopt},
         {},
         Step::guided,
         {},
         {},
         Step::sources,
         {}},
        {"guide with text",
         Guide{App::aquaVoice, "Figma\n12 words\nDictionary"},
         {},
         Step::preview,
         L("imp.from", {"Aqua Voice"}, Values::isolated),
         {"Figma"},
         Step::guided,
         {}},
        {"guide read",
         GuideRead{App::willowVoice, false},
         {Words{{"Kafka"}, false, false}},
         Step::guided,
         {},
         {},
         Step::sources,
         {"Kafka"}},
        {"guide read and preview",
         GuideRead{App::willowVoice, true},
         {Words{{"Kafka", "Zed"}, false, false}},
         Step::preview,
         L("imp.from", {"Willow Voice"}, Values::isolated),
         {"Kafka", "Zed"},
         Step::guided,
         {"Kafka", "Zed"}},
        {"guide read that fails, previewed",
         GuideRead{App::willowVoice, true},
         {WindowWordReader::Failure::notRunning},
         Step::preview,
         L("imp.from", {"Willow Voice"}, Values::isolated),
         {},
         Step::guided,
         {}},
        {"text replacements",
         OpenTextReplacements{},
         {},
         Step::preview,
         L("imp.from", {L("imp.textReplacements")}, Values::isolated),
         {"On my way"},
         Step::sources,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before start(), because a GuideRead start asks for its window read without
        // further action from the case.
        m_reads = c.reads;
        auto sheet = makeSheet(c.initial);
        sheet->start();
        m_time.runPending();
        EXPECT_EQ(sheet->step(), c.step);
        EXPECT_EQ(sheet->windowWords(), c.windowWords);
        // Title, terms and backTo mean something only for a preview; in the table's other rows
        // those columns are fillers and are not compared.
        if (c.step == Step::preview) {
            EXPECT_EQ(sheet->previewTitle(), c.title);
            EXPECT_EQ(termsOf(sheet->prepared()), c.terms);
            EXPECT_EQ(sheet->backTo(), c.backTo);
        }
    }
}

// An OpenApp start has to wait for the application's scan. The paste step is opened in between,
// while the scan is pending, and the finished scan still replaces it with the preview.
TEST_F(VocabImportSheetTest, AnOpenStartOpensItsRowWhateverStepShows)
{
    layOutSources(m_home);
    auto sheet = makeSheet(OpenApp{App::aquaVoice});
    sheet->start();
    sheet->openPaste(Step::sources);
    EXPECT_EQ(sheet->step(), Step::paste);
    m_time.runPending();
    EXPECT_EQ(sheet->step(), Step::preview);
    EXPECT_EQ(sheet->previewTitle(), L("imp.from", {"Aqua Voice"}, Values::isolated));
}

// Application ids are matched with their case, and an argument that is not understood falls back
// to the list of sources instead of failing.
TEST_F(VocabImportSheetTest, TheStartArgumentGrammar)
{
    // In these literals \\n is a backslash and an n, as typed on a command line. "paste:" turns
    // that into a line break but leaves \\t alone, while "guide:" converts both. The guide's text
    // begins after the colon that ends the id and may hold colons itself: "guide:aquaVoice:a:b"
    // gives "a:b". Without that colon there is no text at all, which differs from an empty one.
    const std::pair<const char*, PreviewStart> cases[] = {
        {"open:aquaVoice", OpenApp{App::aquaVoice}},
        {"open:AquaVoice", ShowSources{}},
        {"open:", ShowSources{}},
        {"text", OpenTextReplacements{}},
        {"texts", ShowSources{}},
        {"paste:Kafka\\nZed", PasteText{"Kafka\nZed"}},
        {"paste:a\\tb", PasteText{"a\\tb"}},
        {"file:/tmp/words.json", ImportFile{"/tmp/words.json"}},
        {"guide-read:typeless", GuideRead{App::typeless, false}},
        {"guide-preview:willowVoice", GuideRead{App::willowVoice, true}},
        {"guide-read:nothing", ShowSources{}},
        {"guide:aquaVoice", Guide{App::aquaVoice, std::nullopt}},
        {"guide:aquaVoice:Kafka\\nZed\\tx", Guide{App::aquaVoice, "Kafka\nZed\tx"}},
        {"guide:aquaVoice:a:b", Guide{App::aquaVoice, "a:b"}},
        {"guide:nobody:Kafka", ShowSources{}},
        {"", ShowSources{}},
        {"sources", ShowSources{}},
    };
    for (const auto& [argument, expected] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(previewStartFromArgument(QString::fromUtf8(argument)), expected);
    }
}

// The room is 300 less the terms added by hand; learned ones do not use it up. With 290 by hand
// and 10 learned the room is 10, although the vocabulary already holds 300 terms. The import takes
// the smaller of room and ticks, and the limit line shows only when the ticks exceed the room: not
// at 10 ticked, but at 11.
TEST_F(VocabImportSheetTest, TheRoomLimitsTheImportAndLearnedTermsStayOutsideIt)
{
    struct Case
    {
        const char* name;
        int manual;
        int learned;
        int ticked;
        int room;
        bool limitLine;
        QString button;
    };
    const Case cases[] = {
        {"room 5, 8 ticked", 295, 0, 8, 5, true, L("imp.importN", {5})},
        {"300 terms, 10 learned, 10 ticked", 290, 10, 10, 10, false, L("imp.importN", {10})},
        {"300 terms, 10 learned, 11 ticked", 290, 10, 11, 10, true, L("imp.importN", {10})},
        {"full", 300, 0, 3, 0, true, L("imp.importN", {0})},
        {"one ticked", 0, 0, 1, 300, false, L("imp.importOne")},
        {"none ticked", 0, 0, 0, 300, false, L("imp.importN", {0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VocabularyLists lists;
        // `terms` holds both kinds, those added by hand first. With 290 and 10 it runs from Known0
        // to Known299.
        for (int index = 0; index < c.manual + c.learned; ++index)
            lists.terms << QStringLiteral("Known%1").arg(index);
        // The learned terms are named a second time in `automatic`, which is what sets them apart:
        // Known290 to Known299 in the same example.
        for (int index = c.manual; index < c.manual + c.learned; ++index)
            lists.automatic << QStringLiteral("Known%1").arg(index);
        // Takes the place of the fixture's vocabulary for this round. The sheet is made after both
        // locals and so is destroyed before them.
        MemoryVocabularyTarget vocabulary(lists);
        const ScopedVocabularyTarget inPlace(vocabulary);
        auto sheet = makeSheet();
        QList<VocabImport::Entry> entries;
        // Twelve entries, one more than the largest number of ticks, so a first term that is not
        // imported exists in each case.
        for (int index = 0; index < 12; ++index)
            entries.append({QStringLiteral("Term%1").arg(index), std::nullopt});
        sheet->showPreview("Title", entries, 0, std::nullopt, Step::sources);
        // The argument says whether all are ticked now, so true clears the ticks. The preview
        // opens with its suggestions ticked, and toggle() flips, so without this the loop below
        // would untick them.
        sheet->toggleAll(true);
        for (int id = 0; id < c.ticked; ++id)
            sheet->toggle(id);
        EXPECT_EQ(sheet->room(), c.room);
        EXPECT_EQ(sheet->importCount(), std::min(c.room, c.ticked));
        EXPECT_EQ(sheet->limitLine().has_value(), c.limitLine);
        if (c.limitLine) {
            EXPECT_EQ(*sheet->limitLine(), L("imp.full", {300, c.room}));
        }
        EXPECT_EQ(sheet->importButtonTitle(), c.button);
        // The list is shared by all rounds and would otherwise still hold the count of the one
        // before.
        m_closed.clear();
        sheet->importSelected();
        // The sheet closes even when nothing could be added: "full" reports 0.
        EXPECT_EQ(m_closed, QList<int>{std::min(c.room, c.ticked)});
        QStringList expectedAdded;
        for (int id = 0; id < std::min(c.room, c.ticked); ++id)
            expectedAdded << QStringLiteral("Term%1").arg(id);
        // Learned terms may give way to the new ones; terms added by hand never do.
        const QStringList after = vocabulary.lists().terms;
        // New terms are at the end, in list order. For 290 by hand, 10 learned and 11 ticked these
        // are Term0 to Term9.
        EXPECT_EQ(after.mid(after.size() - expectedAdded.size()), expectedAdded);
        EXPECT_EQ(after.mid(0, c.manual), lists.terms.mid(0, c.manual));
        // The first term past the import: with room for 5 and 8 ticked, Term5 was ticked but must
        // not be added.
        EXPECT_FALSE(after.contains(QStringLiteral("Term%1").arg(expectedAdded.size())));
    }
}

// The ticks are set in the order 3, 0, 2, and the terms still arrive as 0, 2, 3: the order of
// ticking is not kept.
TEST_F(VocabImportSheetTest, TheImportTakesTheTickedTermsInListOrder)
{
    auto sheet = makeSheet();
    sheet->showPreview("Title", {{"Kafka", {}}, {"Zed", {}}, {"Figma", {}}, {"Grafana", {}}}, 0,
                       std::nullopt, Step::sources);
    sheet->toggleAll(true);
    for (int id : {3, 0, 2})
        sheet->toggle(id);
    EXPECT_EQ(sheet->previewSubtitle(), L("imp.selected", {3, 4}));
    sheet->importSelected();
    // One call with the whole list, not one call per term.
    EXPECT_EQ(m_vocabulary.addCalls(), (QList<QStringList>{{"Kafka", "Figma", "Grafana"}}));
    EXPECT_EQ(m_closed, QList<int>{3});
}

// The long phrase is a candidate but starts unticked, so the toggle first offers to select all.
// Passing allSelected() to toggleAll does what the title says: with two of three ticked it ticks
// the rest, with three it clears them.
TEST_F(VocabImportSheetTest, APreviewTicksTheSuggestedAndTheToggleSelectsAllOrNone)
{
    auto sheet = makeSheet();
    // At 54 characters it is unusual but still listed as id 1; the 61 characters of the next case
    // are left out altogether.
    const QString longPhrase = "a long phrase of many words that reads like a sentence";
    sheet->showPreview("Title", {{"Kafka", {}}, {longPhrase, {}}, {"GitHub", QString("git hub")}},
                       0, std::nullopt, Step::paste);
    EXPECT_EQ(sheet->selected(), (QSet<int>{0, 2}));
    EXPECT_EQ(sheet->selectToggleTitle(), L("imp.selectAll"));
    // The first note comes from "GitHub", which brings a replacement of its own, the second from
    // the long phrase.
    EXPECT_EQ(sheet->leftOutLines(), (QStringList{L("imp.replaceNote"), L("imp.longNote")}));
    sheet->toggleAll(sheet->allSelected());
    EXPECT_EQ(sheet->selected(), (QSet<int>{0, 1, 2}));
    EXPECT_EQ(sheet->selectToggleTitle(), L("imp.selectNone"));
    sheet->toggleAll(sheet->allSelected());
    EXPECT_TRUE(sheet->selected().isEmpty());
    EXPECT_EQ(sheet->importCount(), 0);
    // Leads to the step that was handed to showPreview, here the paste step, though that step was
    // never shown before.
    sheet->goBack();
    EXPECT_EQ(sheet->step(), Step::paste);
}

// Each entry is left out for a different reason: "Kafka" is known and the 61 characters are too
// long. The 2 is the number of snippets the source reported, which never become candidates.
TEST_F(VocabImportSheetTest, TheLeftOutLinesCountWhatThePreviewLeavesOut)
{
    m_vocabulary.addManual({"Kafka"});
    auto sheet = makeSheet();
    sheet->showPreview("Title", {{"Kafka", {}}, {QString(61, u'x'), {}}}, 2, std::nullopt,
                       Step::sources);
    EXPECT_EQ(sheet->previewSubtitle(), L("imp.nothingNew"));
    // The reasons are joined in a fixed order: already known, snippets, too long.
    const QString skipped = L("imp.skipped.already", {1}) + QString::fromUtf8(" · ") +
                            L("imp.skipped.snippets", {2}) + QString::fromUtf8(" · ") +
                            L("imp.skipped.tooLong", {1});
    EXPECT_EQ(sheet->leftOutLines(), QStringList{L("imp.skipped", {skipped})});
    // No entries and nothing skipped either, so the line speaks of an empty source instead of
    // listing zero counts.
    sheet->showPreview("Title", {}, 0, std::nullopt, Step::sources);
    EXPECT_EQ(sheet->leftOutLines(), QStringList{L("imp.emptySource")});
}

TEST_F(VocabImportSheetTest, WindowReadsAccumulateWordsAndNoteEachRead)
{
    // One word in two spellings: the accented letter as a single character, and a plain e followed
    // by the combining accent U+0301. QString's == tells them apart, so recognising the repeat
    // takes a comparison of canonical forms.
    const QString composed = QString::fromUtf8("Café");
    const QString decomposed = QString::fromUtf8("Cafe\xCC\x81");
    struct Read
    {
        Outcome outcome;
        QString note;
        QStringList words;
    };
    // The rounds build on each other: `words` is the running total, while the note counts only
    // what its own read added. The third read offers two words but the accented one is known, so
    // its note says 1, and the spelling seen first stays. A failed read changes the note and
    // leaves the words alone.
    const Read reads[] = {
        {WindowWordReader::Failure::notRunning,
         L("imp.read.notRunning", {"Typeless"}, Values::isolated),
         {}},
        {Words{{"Kafka", composed}, false, false}, L("imp.read.new", {2}), {"Kafka", composed}},
        // Canonically equivalent is the same word; case is not.
        {Words{{decomposed, "kafka"}, false, true},
         L("imp.read.new", {1}),
         {"Kafka", composed, "kafka"}},
        {Words{{"Kafka"}, false, false}, L("imp.read.new", {0}), {"Kafka", composed, "kafka"}},
        {WindowWordReader::Failure::notOnPage,
         L("imp.read.notOnPage", {"Typeless"}, Values::isolated),
         {"Kafka", composed, "kafka"}},
        {WindowWordReader::Failure::noWindow, L("imp.read.failed"), {"Kafka", composed, "kafka"}},
        {WindowWordReader::Failure::unreadable, L("imp.read.failed"), {"Kafka", composed, "kafka"}},
        {Words{{"Zed"}, true, false}, L("imp.read.ocr", {1}), {"Kafka", composed, "kafka", "Zed"}},
    };
    // One sheet for all rounds, made outside the loop; a new one each time would start without
    // words.
    auto sheet = makeSheet();
    sheet->startGuide(App::typeless);
    for (const Read& read : reads) {
        SCOPED_TRACE(read.note.toStdString());
        m_reads = {read.outcome};
        sheet->readWindow(App::typeless);
        EXPECT_TRUE(sheet->readingWindow());
        // The note of the round before is gone as soon as the next read begins, so it cannot be
        // taken for the new result.
        EXPECT_FALSE(sheet->readNote());
        m_time.runPending();
        EXPECT_FALSE(sheet->readingWindow());
        EXPECT_EQ(sheet->readNote(), read.note);
        EXPECT_EQ(sheet->windowWords(), read.words);
    }
}

TEST_F(VocabImportSheetTest, TheGuidedPreviewPutsWindowWordsFirstAndFiltersOnlyThePaste)
{
    auto sheet = makeSheet();
    sheet->startGuide(App::willowVoice);
    EXPECT_TRUE(sheet->guidedIsEmpty());
    // Set after startGuide, because beginning the guide for another application clears the paste
    // text.
    sheet->setPasteText("Figma\n12 words\nDictionary\n5 → Five");
    m_reads = {Words{{"Kubernetes", "Figma", "12 words"}, false, false}};
    sheet->readWindow(App::willowVoice);
    m_time.runPending();
    sheet->previewGuide(App::willowVoice);
    EXPECT_EQ(sheet->step(), Step::preview);
    EXPECT_EQ(sheet->backTo(), Step::guided);
    // The window's own "12 words" stays (the reader filtered it already); the pasted count line
    // and label go; the pair stays though its term looks like a count; the second Figma repeats.
    EXPECT_EQ(termsOf(sheet->prepared()), (QStringList{"Kubernetes", "Figma", "12 words", "Five"}));

    sheet->goBack();
    EXPECT_EQ(sheet->step(), Step::guided);
    EXPECT_EQ(sheet->windowWords().size(), 3);
    // Starting the guide again for the same application keeps its words; starting it for another
    // drops both the words and the pasted text, so they are not credited to the wrong source.
    sheet->startGuide(App::willowVoice);
    EXPECT_EQ(sheet->windowWords().size(), 3);
    sheet->startGuide(App::typeless);
    EXPECT_TRUE(sheet->windowWords().isEmpty());
    EXPECT_TRUE(sheet->pasteText().isEmpty());
}

// On the user's own desktop the application's installed entry enables Open, which opens it.
TEST_F(VocabImportSheetTest, AnInstalledApplicationsGuideOpensIt)
{
    platform::sim::SimForeignApplications desktop;
    const platform::ScopedForeignApplications scoped(desktop);
    // The file exists in the fixture home, and its path is what the simulated desktop reports for
    // the application and later records as opened.
    const QString entry = m_home.write("applications/willow.desktop", "[Desktop Entry]\n");
    desktop.setApplicationPaths("com.seewillow.WillowMac", {entry});
    // Built without collaborators and with true in Env, so opening goes through the platform's
    // applications, which the scope above replaced with the simulated desktop.
    VocabImportSheet real([](int) {}, std::nullopt, Env{m_home.path(), true});
    real.startGuide(App::willowVoice);
    EXPECT_TRUE(real.guidedInstalled());
    real.openApp(App::willowVoice);
    EXPECT_EQ(desktop.opened(), QStringList{entry});
    // Not installed, or a fixture home: nothing to open.
    real.startGuide(App::typeless);
    EXPECT_FALSE(real.guidedInstalled());
    real.openApp(App::typeless);
    auto fixture = makeSheet();
    fixture->startGuide(App::willowVoice);
    EXPECT_FALSE(fixture->guidedInstalled());
    // Still the single entry from the first openApp: neither the application that is not installed
    // nor the fixture sheet added one.
    EXPECT_EQ(desktop.opened(), QStringList{entry});
}

// The user's desktop offers text replacements only where it keeps some: a Linux desktop has
// none, and the sheet lists no source that cannot hold a word.
TEST_F(VocabImportSheetTest, TheUsersDesktopListsTextReplacementsOnlyWhereItKeepsSome)
{
    platform::sim::SimForeignApplications desktop;
    const platform::ScopedForeignApplications scoped(desktop);
    // Makes a new sheet for each call, because start() lists the sources just once per sheet. Ids
    // and step are returned by value, since the sheet ends with the lambda. No clock is run: text
    // replacements are read during start().
    const auto listed = [this] {
        VocabImportSheet real([](int) {}, OpenTextReplacements{}, Env{m_home.path(), true});
        real.start();
        QStringList ids;
        for (const SourceRow& row : real.rows())
            ids.append(row.id);
        return std::pair{ids, real.step()};
    };
    const auto [without, stepWithout] = listed();
    EXPECT_FALSE(without.contains(kTextReplacementsRow));
    EXPECT_EQ(stepWithout, Step::sources) << "nothing to open";
    // Changes the desktop between the two calls; the OpenTextReplacements start is the same in
    // both and has a row to open only now.
    desktop.setTextReplacements({{QStringLiteral("omw"), QStringLiteral("On my way")}});
    const auto [with, stepWith] = listed();
    EXPECT_TRUE(with.contains(kTextReplacementsRow));
    EXPECT_NE(stepWith, Step::sources) << "the replacements opened";
}

// The paste step and an application's guide use the same text field, but the text stays with
// whoever it was typed for. "Kafka" survives leaving and reopening the paste step, while "Zed",
// typed in the guide, is gone when the paste step opens.
TEST_F(VocabImportSheetTest, ThePasteTextBelongsToItsOwner)
{
    auto sheet = makeSheet();
    sheet->openPaste(Step::sources);
    EXPECT_TRUE(sheet->pasteIsEmpty());
    sheet->setPasteText(" \n\t ");
    EXPECT_TRUE(sheet->pasteIsEmpty());
    sheet->setPasteText("Kafka");
    sheet->backToSources();
    sheet->openPaste(Step::sources);
    EXPECT_EQ(sheet->pasteText(), "Kafka");
    sheet->startGuide(App::aquaVoice);
    sheet->setPasteText("Zed");
    // The argument is the step to return to, here the message that offered pasting.
    sheet->openPaste(Step::message);
    EXPECT_TRUE(sheet->pasteText().isEmpty());
    EXPECT_EQ(sheet->backTo(), Step::message);

    // Only punctuation: a preview with nothing in it.
    sheet->setPasteText("---\n• •\n");
    sheet->previewPasted();
    EXPECT_TRUE(sheet->prepared().candidates.isEmpty());
    sheet->goBack();
    EXPECT_EQ(sheet->step(), Step::paste);
    // The text comes back exactly as typed; the preview filters a reading of it, not the text
    // itself.
    EXPECT_EQ(sheet->pasteText(), "---\n• •\n");
}

TEST_F(VocabImportSheetTest, FileOutcomesLeadToThePreviewOrAMessage)
{
    struct Case
    {
        const char* name;
        QString file;
        QByteArray bytes;
        Step step;
        std::optional<Message> message;
    };
    // "Kafka\n" is 6 bytes, so with kMaxFileBytes - 6 spaces the file is exactly as large as
    // allowed. The next case adds one more byte and must fail.
    const QByteArray limit = "Kafka\n" + QByteArray(VocabImport::kMaxFileBytes - 6, ' ');
    // A file with snippets alone still reaches the preview, which can say what was left out; a
    // file with nothing in it ends in a message.
    const Case cases[] = {
        {"three terms", "terms.json", R"(["Kafka","Zed","Figma"])", Step::preview, std::nullopt},
        {"exactly the limit", "limit.txt", limit, Step::preview, std::nullopt},
        {"one byte over", "over.txt", limit + ' ', Step::message,
         Message{L("imp.fileFailed.title"), L("imp.tooBig.text", {2}), std::nullopt, true,
                 std::nullopt}},
        {"snippets only", "snippets.json", R"({"snippets":["my address"]})", Step::preview,
         std::nullopt},
        {"empty", "empty.txt", "", Step::message,
         Message{L("imp.fileFailed.title"), L("imp.fileFailed.text"), "no words found", true,
                 std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_home.write(c.file, c.bytes);
        auto sheet = makeSheet();
        sheet->importFile(path);
        // Until the clock runs, the sheet shows a message for the read in progress. Its title has
        // the bare file name and not the full path, and pasting is not offered yet.
        ASSERT_EQ(sheet->step(), Step::message);
        EXPECT_EQ(sheet->message()->title, L("imp.from", {c.file}, Values::isolated));
        EXPECT_EQ(sheet->message()->text, L("imp.status.reading"));
        EXPECT_FALSE(sheet->message()->offerPaste);
        EXPECT_TRUE(sheet->message()->reading);
        m_time.runPending();
        EXPECT_EQ(sheet->step(), c.step);
        if (c.message)
            EXPECT_EQ(sheet->message(), c.message);
        else
            EXPECT_EQ(sheet->backTo(), Step::sources);
    }

    auto sheet = makeSheet();
    // file() only forms the path here and nothing is written, so the read itself has to fail.
    sheet->importFile(m_home.file("missing.json"));
    m_time.runPending();
    // The reader's own text names the file it could not open.
    EXPECT_EQ(sheet->message()->title, L("imp.fileFailed.title"));
    EXPECT_TRUE(sheet->message()->detail.value_or("").contains("missing.json"));
}

// A file's outcome counts only for the import whose message is showing. Starting a second import
// or going back to the sources makes an earlier one stale.
TEST_F(VocabImportSheetTest, AFileOutcomeIsTakenOnlyWhileItsMessageShows)
{
    const QString first = m_home.write("first.txt", "Kafka\n");
    const QString second = m_home.write("second.txt", "Zed\n");
    auto sheet = makeSheet();
    sheet->importFile(first);
    // Begun while the first read is pending, so two outcomes arrive when the clock runs, and the
    // preview must hold the second file's term alone.
    sheet->importFile(second);
    m_time.runPending();
    EXPECT_EQ(termsOf(sheet->prepared()), QStringList{"Zed"});

    auto backed = makeSheet();
    backed->importFile(first);
    // Leaves the message before the read is done; its outcome must neither change the step nor
    // fill the preview.
    backed->backToSources();
    m_time.runPending();
    EXPECT_EQ(backed->step(), Step::sources);
    EXPECT_TRUE(backed->prepared().candidates.isEmpty());
}

// Leaves source scans, a file read and a window read pending together, then destroys the sheet.
// Their results arrive later and must not touch the object that is gone.
TEST_F(VocabImportSheetTest, ResultsArrivingAfterTheSheetIsGoneAreDropped)
{
    layOutSources(m_home);
    auto sheet = makeSheet();
    sheet->start();
    sheet->importFile(m_home.write("words.txt", "Kafka\n"));
    m_reads = {Words{{"Kafka"}, false, false}};
    sheet->readWindow(App::typeless);
    // Has to come before runPending; the other way round the results would reach a sheet that
    // still exists and the case would check nothing.
    sheet.reset();
    m_time.runPending();
    EXPECT_TRUE(m_closed.isEmpty());
}

} // namespace
} // namespace quillon::ui
