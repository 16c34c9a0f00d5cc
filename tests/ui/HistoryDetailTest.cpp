// The sheet of one recording: its units cut into screenshot grids, chips and paragraphs from the
// session file on disk, the raw picker only where the texts differ, the player only for a
// recording with a video (restarted anew each time it is shown), the copy that says so only when
// it copied, and a retranscription that asks first over an edited result and shows its failure.

#include "ui/main/HistoryDetail.h"
#include "ui/looks/Reveal.h"
#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "paste/PasteController.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimMediaDuration.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/HostileSessionTexts.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/OwnChild.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/components/Buttons.h"
#include "ui/components/PagedText.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/HistoryList.h"
#include "ui/main/RecordingPlayer.h"
#include "ui/resultcard/Retranscribe.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

using Kind = ResultDraft::Kind;

// Each unit gets an id of its own, while the image path is the same for all: the grouping test
// asks only whether there is one.
ResultDraft::Unit unit(Kind kind, bool withImage)
{
    ResultDraft::Unit made;
    made.id = QUuid::createUuid();
    made.kind = kind;
    if (withImage)
        made.image = QStringLiteral("/s/1.jpg");
    return made;
}

TEST(DetailGroups, ScreenshotRunsShareAGridAndEverythingElseStandsAlone)
{
    const ResultDraft::Unit shot = unit(Kind::action, true);
    const ResultDraft::Unit line = unit(Kind::action, false);
    const ResultDraft::Unit speech = unit(Kind::speech, false);
    const struct
    {
        const char* name;
        std::vector<ResultDraft::Unit> units;
        // The lengths of the groups in order. Two shots, speech and another shot give 2, 1, 1: the
        // speech ends the first grid, and the last shot opens a new one.
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"nothing", {}, {}},
        {"a run of shots", {shot, shot, shot}, {3}},
        {"speech splits two runs", {shot, shot, speech, shot}, {2, 1, 1}},
        {"a line without a shot splits them too", {shot, line, shot, shot}, {1, 1, 2}},
        {"text stands alone", {speech, speech, line}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> sizes;
        for (const auto& group : detailGroups(c.units))
            sizes.push_back(group.size());
        EXPECT_EQ(sizes, c.sizes);
    }
}

// Gives each test a session folder in a sandbox, settings in memory, simulated media durations and
// replaced retranscription steps, so that no speech model or outside service is needed. A test
// writes the files with recording, opens a sheet on the returned item and then acts on the sheet.
class HistoryDetailSheet : public ::testing::Test
{
protected:
    HistoryDetailSheet()
    {
        QDir().mkpath(m_folder);
        m_defaults->setBool(QStringLiteral("polishTranscript"), false);
        // The failure is read when a run starts, not when the fixture is built, so a test can let
        // one run fail and the next succeed by changing m_failure in between.
        m_steps.transcribe = [this](QString, std::vector<InputEvent>) {
            return recognise(m_failure);
        };
        m_steps.releaseModel = [] {};
        m_steps.polish = [](TranscriptOutput output, QString, std::optional<QString>,
                            std::optional<Tone::Value>,
                            std::optional<QString>) -> Task<TranscriptPolisher::Polished> {
            // Hands the transcript back unchanged, so the words from the recognition step are the
            // words a test finds in the sheet.
            co_return TranscriptPolisher::Polished{.transcript = std::move(output)};
        };
    }

    // Takes the failure by value: a coroutine keeps its own copy of such a parameter, so changing
    // m_failure during a run cannot reach into it.
    static Task<retranscribe::Recognition> recognise(std::optional<QString> failure)
    {
        retranscribe::Recognition recognition;
        recognition.failure = failure;
        if (!failure)
            recognition.output.segments.push_back(SpeechSegment{0, 1, "New words."});
        co_return recognition;
    }

    void write(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(writeAtomically(m_folder + u'/' + name, bytes));
    }
    QString shot(int number) const { return m_folder + u'/' + QString::number(number) + ".jpg"; }

    // A recording whose folder holds what a retranscription needs.
    HistoryItem recording(const QString& speech, const QString& raw, bool withVideo)
    {
        // The polished text is written to disk and also put in the item; the raw text exists only
        // in the item. All calls share one folder and overwrite its files, but a video from an
        // earlier call stays there, so hasVideo in the item tells the cases apart.
        write(SessionFiles::kSession, speech.toUtf8());
        write(SessionFiles::kRawEvents, "[]");
        write(SessionFiles::kMeta, "{}");
        write(SessionFiles::kEvents, "");
        if (withVideo)
            write(SessionFiles::kVideo, "not really a video");
        // The video's bytes cannot be played, so its length of 4 seconds comes from the simulated
        // source.
        m_durations.setSeconds(m_folder + "/rec.mp4", 4);
        HistoryItem item;
        item.id = QStringLiteral("abcd");
        item.dir = m_folder;
        item.speech = speech;
        item.raw = raw;
        item.hasVideo = withVideo;
        return item;
    }

    // Looks the button up by the text it shows now. A button that changes its label, such as the
    // one for the video, must be asked for under its current key. Returns null when there is none.
    template<typename Button> Button* button(const HistoryDetail& sheet, const char* key) const
    {
        for (Button* found : quillon::testing::ownChildren<Button>(sheet))
            if (found->text() == L(QString::fromLatin1(key)))
                return found;
        return nullptr;
    }

    // The order matters: the sandbox and the folder below take their paths from this directory,
    // and each scoped override follows the object it puts in place.
    QTemporaryDir m_root;
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
    platform::sim::SimMediaDuration m_durations;
    platform::ScopedMediaDuration m_useDurations{m_durations};
    retranscribe::Steps m_steps = retranscribe::Steps::programs();
    ScopedOverride<retranscribe::Steps> m_useSteps{m_steps};
    // The paste controller a copy goes through, on the general pasteboard.
    ScopedBuiltOnUse<PasteController> m_pasteController;
    const QString m_folder = m_root.path() + QStringLiteral("/.quillon/abcd");
    std::optional<QString> m_failure;
};

TEST_F(HistoryDetailSheet, TheBodyIsTheSessionFilesUnitsAndTheRawTextOnlyWhenItDiffers)
{
    // Two quoted action lines with screenshots stand between two paragraphs. That makes four units
    // but three groups: speech, one grid of two shots, speech.
    const QString markdown = "Before.\n\n> Clicked Save (00:12, `" + shot(1) +
                             "`)\n> Clicked Open (00:14, `" + shot(2) + "`)\n\nAfter.\n";
    for (const bool differs : {false, true}) {
        SCOPED_TRACE(differs ? "raw differs" : "raw is the same");
        const HistoryItem item = recording(markdown, differs ? "before after" : markdown, false);
        HistoryDetail sheet(item, HistoryDetail::Video::hidden);
        ASSERT_EQ(detailGroups(sheet.units()).size(), 3u) << "the two shots share one grid";
        EXPECT_EQ(sheet.findChild<QWidget*>("detail.raw") != nullptr, differs);
        if (!differs)
            continue;
        EXPECT_FALSE(sheet.showsRaw()) << "it opens on the polished text";
        sheet.findChild<QPushButton*>("detail.raw")->click();
        EXPECT_TRUE(sheet.showsRaw());
    }
    const HistoryItem item = recording(markdown, markdown, false);
    // The item still carries the full text, so the empty view shows that the polished units come
    // from the file and not from the item.
    ASSERT_TRUE(QFile::remove(m_folder + u'/' + SessionFiles::kSession));
    HistoryDetail missing(item, HistoryDetail::Video::hidden);
    EXPECT_TRUE(missing.units().empty()) << "no session file gives an empty polished view";
}

// The texts the sheet's body holds, front to back.
QStringList bodyTexts(const HistoryDetail& sheet)
{
    QStringList texts;
    for (const QLabel* label : sheet.findChild<QScrollArea*>()->widget()->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Leaves out captions and units of other kinds, so the result can be compared with the texts of
// the paged paragraphs.
QString speechOf(const HistoryDetail& sheet)
{
    QString speech;
    for (const ResultDraft::Unit& unit : sheet.units()) {
        if (unit.kind == Kind::speech)
            speech += unit.text;
    }
    return speech;
}

// A label lays out its whole text at every resize, and an unbroken run costs the square of its
// length: opening the sheet of such a session held the main thread for minutes.
TEST_F(HistoryDetailSheet, ALongTextIsLaidOutInPiecesAsTheReaderScrollsOnToItsEnd)
{
    QFile fixture(QStringLiteral(QUILLON_FIXTURES "/sessions/long-run/session.md"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString longRun = QString::fromUtf8(fixture.readAll());
    const struct
    {
        const char* name;
        QString markdown;
        // Two cases of about two million characters check only the first layout. Reading them to
        // the end would mean laying out the whole text.
        bool readToTheEnd;
    } cases[] = {
        {"the fixture's run of 200 000 letters", longRun, true},
        {"one run of 2 000 000 letters", "Before.\n\n" + QString(2'000'000, u'b') + "\n", false},
        {"2 MB of ordinary words", QStringLiteral("words and more ").repeated(140'000), false},
        {"faces outside the basic plane", QStringLiteral(u"\U0001F600").repeated(30'000), true},
    };
    constexpr qsizetype kLaidOutAtOnce = PagedText::kPieceCharacters * PagedText::kPiecesAtOnce;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryItem item = recording(c.markdown, c.markdown, false);
        HistoryDetail sheet(item, HistoryDetail::Video::hidden);
        const QString speech = speechOf(sheet);
        // Makes sure the long text did reach the sheet. Without this the limits below would also
        // hold for a sheet that lost it.
        ASSERT_GT(speech.size(), 50'000);
        QStringList texts = bodyTexts(sheet);
        // Checked before anything is laid out: the whole of it would take minutes.
        ASSERT_LE(texts.join(QString()).size(), kLaidOutAtOnce + 100);
        for (const QString& text : texts) {
            // The one extra character leaves room for a surrogate pair at the limit to stay whole.
            // Each face takes two UTF-16 units, so a cut between them would leave a high surrogate
            // at the end, which the next check refuses.
            ASSERT_LE(text.size(), PagedText::kPieceCharacters + 1);
            EXPECT_FALSE(!text.isEmpty() && text.back().isHighSurrogate());
        }
        sheet.show();
        if (!c.readToTheEnd)
            continue;
        QApplication::processEvents();
        const int width = sheet.findChild<QScrollArea*>()->viewport()->width();
        for (const QLabel* label :
             sheet.findChild<QScrollArea*>()->widget()->findChildren<QLabel*>())
            EXPECT_LE(label->minimumSizeHint().width(), width) << "a line cut off at the edge";
        // Scrolling to the end of what is shown lays out more.
        QScrollBar* scrollBar = sheet.findChild<QScrollArea*>()->verticalScrollBar();
        // More text arrives as more labels, so their number shows whether scrolling to the end
        // added a piece.
        const qsizetype shownAtFirst = bodyTexts(sheet).size();
        scrollBar->setValue(scrollBar->maximum());
        QApplication::processEvents();
        EXPECT_GT(bodyTexts(sheet).size(), shownAtFirst);
        // And so on to the end.
        for (PagedText* text : sheet.findChildren<PagedText*>()) {
            // Asks for the remaining pieces directly, as repeated scrolling would be needed
            // otherwise. The loop relies on each call bringing the text closer to complete.
            while (!text->complete())
                text->showMore();
        }
        texts = bodyTexts(sheet);
        const QString read = texts.join(QString());
        EXPECT_EQ(read.size(), speech.size());
        // The texts are compared inside a plain truth check, so a mismatch does not print two
        // texts of up to 200 000 letters. The lengths above give the readable hint.
        EXPECT_TRUE(read == speech) << "the reader reaches the whole text";
    }
}

// A line of the session file is a unit of the sheet, and a unit's caption laid out whole (one
// long line, which the layout breaks anywhere at a cost that grows with the square of its
// length) held the main thread for minutes: each text of the sheet lays out a bounded part.
TEST_F(HistoryDetailSheet, AHostileSessionFileIsLaidOutOnlyToABoundedLength)
{
    for (const quillon::testing::HostileSessionText& hostile :
         quillon::testing::hostileSessionTexts()) {
        SCOPED_TRACE(hostile.name);
        const QString markdown = QString::fromUtf8(hostile.markdown);
        const HistoryItem item = recording(markdown, markdown, false);
        HistoryDetail sheet(item, HistoryDetail::Video::hidden);
        // A long line may end up as speech or as a caption, depending on how it is read, so both
        // are counted.
        qsizetype held = 0;
        for (const ResultDraft::Unit& unit : sheet.units())
            held += unit.text.size() + unit.caption.size();
        EXPECT_GT(held, 50'000) << "the hostile line reached the sheet";
        for (const QWidget* widget : sheet.findChildren<QWidget*>()) {
            // findChildren goes by Qt's meta-object, while the cast goes by the C++ type. Going
            // through all widgets this way finds the labels by their real class.
            const auto* text = dynamic_cast<const PaletteText*>(widget);
            if (!text)
                continue;
            ASSERT_LE(text->laidOutText().size(), PaletteText::kLaidOutCharacters + 1)
                << "checked before anything is laid out: the whole would take minutes";
            // What is laid out must be the beginning of the text. The last character is left out
            // of the comparison because a shortened text may end in a mark that is not part of it;
            // a short text is laid out whole.
            EXPECT_TRUE(text->text().startsWith(text->laidOutText().chopped(1)) ||
                        text->laidOutText() == text->text());
        }
        for (const QString& text : bodyTexts(sheet))
            ASSERT_LE(text.size(), PagedText::kPieceCharacters + 1);
        sheet.show();
        QApplication::processEvents();
    }
}

TEST_F(HistoryDetailSheet, ThePlayerShowsOnlyForAVideoAndStartsAnewEachTime)
{
    // Asks for the video to be shown, but the item has none: neither a player nor its button may
    // appear.
    HistoryDetail silent(recording("Hello.\n", "Hello.\n", false), HistoryDetail::Video::shown);
    EXPECT_FALSE(silent.playing());
    EXPECT_FALSE(silent.player());
    EXPECT_FALSE(button<SoftButton>(silent, "main.action.playVideo"));

    HistoryDetail clicked(recording("Hello.\n", "Hello.\n", true), HistoryDetail::Video::hidden);
    EXPECT_FALSE(clicked.player());
    HistoryDetail played(recording("Hello.\n", "Hello.\n", true), HistoryDetail::Video::shown);
    ASSERT_TRUE(played.player());
    const int first = played.playID();
    SoftButton* video = button<SoftButton>(played, "main.action.hideVideo");
    ASSERT_TRUE(video);
    video->click();
    EXPECT_FALSE(played.player());
    // The same button now offers the opposite action, so the pointer stays valid while a lookup
    // under the old key would find nothing.
    EXPECT_EQ(video->text(), L(QStringLiteral("main.action.playVideo")));
    video->click();
    ASSERT_TRUE(played.player());
    // The number goes up by one for a new showing, which tells a player that starts afresh from
    // one that was merely hidden and shown again.
    EXPECT_EQ(played.playID(), first + 1) << "shown again, the video starts from the beginning";
}

// Started from the footer, the player fades in over 0.18 s on the ease-out curve.
TEST_F(HistoryDetailSheet, AStartedPlayerFadesIn)
{
    quillon::testing::VirtualAnimationClock clock;
    HistoryDetail sheet(recording("Hello.\n", "Hello.\n", true), HistoryDetail::Video::hidden);
    sheet.resize(520, 420);
    sheet.show();
    // A step of no length lets what the show started take its first frame, so that the fade is
    // timed from the click.
    clock.step(std::chrono::milliseconds(0));
    button<SoftButton>(sheet, "main.action.playVideo")->click();
    ASSERT_TRUE(sheet.player());
    const Reveal* fade = nullptr;
    for (QObject* child : sheet.player()->children())
        if (auto* reveal = dynamic_cast<Reveal*>(child))
            fade = reveal;
    ASSERT_TRUE(fade) << "the player fades in";
    // 90 of 180 ms is half the time, and the curve gives 1 - (1 - 0.5)² = 0.75. The next step
    // brings the total to 190 ms, past the end, where the amount must be exactly 1.
    clock.step(std::chrono::milliseconds(90));
    // Half the time on the ease-out curve: three quarters of the way in.
    EXPECT_NEAR(fade->amount(), 0.75, 0.02);
    clock.step(std::chrono::milliseconds(100));
    EXPECT_EQ(fade->amount(), 1);
}

// Hidden from the footer, the player fades out over 0.18 s on the ease-out curve, still in place
// mid-fade; once gone, the body is built without it.
TEST_F(HistoryDetailSheet, AHiddenPlayerFadesOut)
{
    quillon::testing::VirtualAnimationClock clock;
    HistoryDetail sheet(recording("Hello.\n", "Hello.\n", true), HistoryDetail::Video::shown);
    sheet.resize(520, 420);
    sheet.show();
    clock.step(std::chrono::milliseconds(0));
    // The sheet stops reporting the player as soon as it is hidden, while the widget lives on for
    // the fade. This pointer turns null when the widget is deleted, so it can follow it to its
    // end.
    const QPointer<RecordingPlayer> leaving = sheet.player();
    ASSERT_TRUE(leaving);
    button<SoftButton>(sheet, "main.action.hideVideo")->click();
    EXPECT_FALSE(sheet.player()) << "nothing plays";
    ASSERT_TRUE(leaving) << "the player fades rather than vanishes";
    const Reveal* fade = nullptr;
    for (QObject* child : leaving->children())
        if (auto* reveal = dynamic_cast<Reveal*>(child))
            fade = reveal;
    ASSERT_TRUE(fade);
    clock.step(std::chrono::milliseconds(90));
    // Half the time on the ease-out curve: three quarters of the way out.
    EXPECT_NEAR(fade->amount(), 0.25, 0.02);
    EXPECT_TRUE(leaving->isVisible()) << "mid-fade the player still shows";
    clock.step(std::chrono::milliseconds(100));
    // The widget is removed through the event loop after the fade has ended, so its end is awaited
    // rather than checked at once.
    EXPECT_TRUE(quillon::testing::waitUntil([&] { return leaving.isNull(); }))
        << "the body is built without it";
}

// The more menu offers to play the video only while it does not play already.
TEST_F(HistoryDetailSheet, TheMoreMenuOffersPlayVideoOnlyWhileNothingPlays)
{
    HistoryDetail sheet(recording("Hello.\n", "Hello.\n", true), HistoryDetail::Video::shown);
    auto* more = sheet.findChild<MoreMenu*>();
    ASSERT_TRUE(more);
    QAction* play = nullptr;
    // The entry stays in the menu and only its visibility changes, which is why it can be found
    // while the video plays.
    for (QAction* action : more->findChild<QMenu*>()->actions())
        if (action->text() == L(QStringLiteral("main.action.playVideo")))
            play = action;
    ASSERT_TRUE(play);
    EXPECT_FALSE(play->isVisible()) << "the video plays";
    SoftButton* video = button<SoftButton>(sheet, "main.action.hideVideo");
    ASSERT_TRUE(video);
    video->click();
    EXPECT_TRUE(play->isVisible());
    // The menu entry has to start the same player as the footer's button and then hide itself
    // again.
    play->trigger();
    EXPECT_TRUE(sheet.player());
    EXPECT_FALSE(play->isVisible());
}

// Starting the video glides the sheet up to the player at its top over 0.2 s, ease-out;
// hiding it scrolls nowhere; with reduced motion the sheet is at its top at once.
TEST_F(HistoryDetailSheet, StartingTheVideoGlidesTheSheetUpToThePlayer)
{
    // Eighty paragraphs make the body much taller than the sheet. The range is asserted below
    // because a scroll bar clamps its value, and a start below 400 would spoil the expected
    // positions.
    const QString longText = QStringLiteral("A line of the recording's words.\n\n").repeated(80);
    quillon::testing::forEachMotion([&](bool reduced) {
        quillon::testing::VirtualAnimationClock clock;
        HistoryDetail sheet(recording(longText, longText, true), HistoryDetail::Video::hidden);
        sheet.resize(520, 420);
        sheet.show();
        clock.step(std::chrono::milliseconds(0));
        QScrollBar* bar = sheet.findChild<QScrollArea*>()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 400);
        bar->setValue(400);
        button<SoftButton>(sheet, "main.action.playVideo")->click();
        ASSERT_TRUE(sheet.player());
        if (reduced) {
            // Reduced motion gets no time at all: the sheet must be at its top after a step of
            // zero length.
            clock.step(std::chrono::milliseconds(0));
            EXPECT_EQ(bar->value(), 0);
            return;
        }
        // From 400, three quarters of the way at 100 ms leaves the bar at 400 * 0.25 = 100, and at
        // 200 ms it is at 0. Two units of tolerance cover rounding to whole scroll positions.
        clock.play({{0, 0}, {100, 0.75}, {200, 1}}, [&](const auto& frame) {
            SCOPED_TRACE(frame.atMs);
            EXPECT_NEAR(bar->value(), 400 * (1 - frame.amount), 2);
        });
        bar->setValue(300);
        button<SoftButton>(sheet, "main.action.hideVideo")->click();
        clock.step(std::chrono::milliseconds(0));
        // As long as the whole upward glide takes, so a scroll wrongly started by hiding would
        // have moved the bar by now.
        clock.step(std::chrono::milliseconds(200));
        EXPECT_EQ(bar->value(), 300) << "hiding the video scrolls nowhere";
    });
}

TEST_F(HistoryDetailSheet, CopySaysCopiedOnlyWhenSomethingWasCopied)
{
    const HistoryItem item = recording("Hello.\n", "Hello.\n", false);
    HistoryDetail sheet(item, HistoryDetail::Video::hidden);
    // Removed after the sheet has read it, so the words are still on screen while the copy finds
    // nothing to take. The label must then stay as it was, and change only once the file is back.
    ASSERT_TRUE(QFile::remove(m_folder + u'/' + SessionFiles::kSession));
    InkButton* copy = button<InkButton>(sheet, "main.action.copy");
    ASSERT_TRUE(copy);
    copy->click();
    EXPECT_EQ(copy->text(), L(QStringLiteral("main.action.copy")));
    write(SessionFiles::kSession, "Hello.\n");
    copy->click();
    EXPECT_EQ(copy->text(), L(QStringLiteral("main.action.copied")));
}

TEST_F(HistoryDetailSheet, AnEditedResultAsksFirstAndCancellingChangesNothing)
{
    HistoryDetail sheet(recording("Old words.\n", "Old words.\n", true),
                        HistoryDetail::Video::hidden);
    // The presence of this file marks the result as edited. It is written after the sheet was
    // opened, so the check has to happen when the retranscription is requested.
    write(SessionFiles::kSessionBeforeFirstEdit, "Older words.\n");
    bool asked = false;
    // The question blocks the request below in an event loop of its own, so the answer is queued
    // beforehand and runs inside that loop. If no box appears, the list of buttons is empty and
    // asked stays false.
    QTimer::singleShot(0, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        asked = box != nullptr;
        for (QAbstractButton* choice : box ? box->buttons() : QList<QAbstractButton*>())
            if (choice->text() == L(QStringLiteral("main.cancel")))
                choice->click();
    });
    sheet.requestRetranscription();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(sheet.retranscribing());
    // A file that cannot be read gives an empty text and fails the comparison, so a lost session
    // is noticed as well as a changed one.
    EXPECT_EQ(readRegularFile(m_folder + "/session.md", 1 << 20).valueOr({}), "Old words.\n");
}

TEST_F(HistoryDetailSheet, AFailedRunShowsItsTextAndASuccessfulOneTheNewText)
{
    HistoryDetail sheet(recording("Old words.\n", "old words", true), HistoryDetail::Video::hidden);
    // Starts on the raw text, so that the return to the polished text after the successful run can
    // be seen as a change.
    sheet.setShowRaw(true);
    m_failure = QStringLiteral("no speech");
    sheet.requestRetranscription();
    // The request returns while the run is still going; the rest happens in the event loop, which
    // is why the end is awaited.
    EXPECT_TRUE(sheet.retranscribing());
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return !sheet.retranscribing(); }));
    ASSERT_TRUE(sheet.retranscribeError());
    EXPECT_TRUE(sheet.retranscribeError()->contains(QStringLiteral("no speech")));

    m_failure.reset();
    // No file marks this result as edited, so neither run stops to ask. The old failure must be
    // gone at once, before the new outcome is known.
    sheet.requestRetranscription();
    EXPECT_FALSE(sheet.retranscribeError()) << "starting again clears the failure";
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return !sheet.retranscribing(); }));
    EXPECT_FALSE(sheet.retranscribeError());
    EXPECT_FALSE(sheet.showsRaw()) << "the new text is shown polished";
    ASSERT_FALSE(sheet.units().empty());
    EXPECT_TRUE(sheet.units().front().text.startsWith(QStringLiteral("New words")));
}

} // namespace
