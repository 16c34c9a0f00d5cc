// The result card's panel beside the pill: where it stands for each dock, how long an unvisited
// card stays open, and what the correction learner is handed of the user's edits when the card
// closes, in virtual time with the pointer moved by hand.

#include "app/ResultCardPresenter.h"

#include "app/PillAdapter.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "paste/PasteController.h"
#include "pill/PillWindow.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "services/L.h"
#include "services/SessionFiles.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

// What the learner was handed of one closed card.
struct Lesson
{
    QString before;
    QString after;
    QStringList chunks;
    // Left out of operator== and of the printed form: a lesson is compared by its content, and the
    // tests check its time by itself, exactly or within a tolerance.
    double at = 0; // virtual seconds
    bool operator==(const Lesson& other) const
    {
        return before == other.before && after == other.after && chunks == other.chunks;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Lesson; without it a failed comparison would print the raw bytes of the object.
void PrintTo(const Lesson& lesson, std::ostream* out)
{
    *out << "before " << lesson.before.toStdString() << " | after " << lesson.after.toStdString()
         << " | chunks " << lesson.chunks.join(u'|').toStdString();
}

// Changes the text of the card's speech unit at `index`.
void editUnit(ResultDraft& draft, std::size_t index, const QString& text)
{
    // The whole list is read, changed and set again. The index is a place in the current order,
    // not an id, so edits by index have to come before any move in the same case; at() throws when
    // the index is past the end.
    std::vector<ResultDraft::Unit> units = draft.units();
    units.at(index).text = text;
    draft.setUnits(std::move(units));
}

// Drives a presenter through hooks that answer from the fixture's own fields. Time passes only
// through m_time and clicks come only from m_clicks, while the pointer is the real cursor, which a
// test has to place itself when the card's life matters.
class ResultCardPanel : public ::testing::Test
{
protected:
    ResultCardPanel()
    {
        m_localisation.folders = QStringList();
        ResultCardPresenter::Hooks hooks;
        hooks.factory = [](const QString& text, const QString& folder, ui::ResultCardHost host) {
            return ui::makeResultCard(text, folder, std::move(host));
        };
        // Both hooks are asked afresh at each call, so a test docks the pill elsewhere by setting
        // m_dock alone.
        hooks.pillFrame = [this] { return pillFrame(); };
        hooks.pillDock = [this] { return m_dock; };
        hooks.closed = [this] { ++m_closedByItself; };
        hooks.learnFromEdit = [this](const QString& before, const QString& after,
                                     const QStringList& chunks) {
            m_lessons.push_back({before, after, chunks, m_time.now()});
            // Read inside the hook, at the moment of the lesson: a save that came only afterwards
            // would be missing here, which is how the order of the two is tested.
            m_savedAtLesson = readSession();
        };
        m_presenter = std::make_unique<ResultCardPresenter>(std::move(hooks));
    }

    QRect visible() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QRect pillFrame() const { return pill::dockFrame(m_dock, QRectF(visible())).toRect(); }
    void open()
    {
        m_presenter->show(QStringLiteral("One paragraph."), m_folder.path());
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_NE(m_presenter->panel(), nullptr);
    }
    void open(const QString& text)
    {
        m_presenter->show(text, m_folder.path());
        ASSERT_NE(m_presenter->card(), nullptr);
    }
    // The tests that use this keep the bottom dock, where the card stands low on the screen, so
    // the top left corner is well out of its reach.
    void pointerFarAway() { QCursor::setPos(visible().topLeft()); }
    void clickAt(QPoint at, int button = mousebutton::kLeft,
                 platform::PointerEvent::Over over = platform::PointerEvent::Over::otherApplication)
    {
        // Only the press is posted, with no release after it: the press alone has to close the
        // card.
        m_clicks.postPointer({.type = platform::PointerEvent::Type::buttonDown,
                              .button = button,
                              .position = QPointF(at),
                              .over = over});
    }
    QString readSession() const
    {
        QFile file(QDir(m_folder.path()).filePath(SessionFiles::kSession));
        // A session file that is not there, or cannot be opened, reads as an empty string instead
        // of failing the test.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_folder;
    LocalisationHooks m_localisation;
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimInputEvents m_clicks;
    // Holds a reference to m_clicks and so is declared after it; members end in reverse order,
    // which takes the override away before its target.
    ScopedOverride<platform::InputEvents> m_useClicks{m_clicks};
    VirtualTime m_time;
    // The paste controller a copy goes through, on the general pasteboard.
    ScopedBuiltOnUse<PasteController> m_pasteController;
    pill::PillDock m_dock = pill::PillDock::bottom;
    int m_closedByItself = 0;
    std::vector<Lesson> m_lessons;
    QString m_savedAtLesson;
    // Declared last so that it is destroyed first: its hooks capture the fixture and use the dock,
    // the lessons and the clock, all of which must still be there if the presenter calls them
    // while it ends.
    std::unique_ptr<ResultCardPresenter> m_presenter;
};

TEST_F(ResultCardPanel, StandsBesideThePillForEachDock)
{
    // The card of one round is still open when the next begins, so each later dock also tests that
    // show() puts a replaced card in the right place.
    for (const pill::PillDock each :
         {pill::PillDock::bottom, pill::PillDock::left, pill::PillDock::right}) {
        SCOPED_TRACE(pill::dockName(each).toStdString());
        m_dock = each;
        open();
        const QRect frame = m_presenter->panel()->geometry();
        // The panel's own size goes into the expected frame, so the comparison is of the position
        // alone, rounded to whole points.
        const QRectF expected = pill::resultCardFrame(each, QRectF(pillFrame()), QRectF(visible()),
                                                      QSizeF(frame.size()));
        EXPECT_EQ(frame.topLeft(), expected.topLeft().toPoint());
        if (each == pill::PillDock::bottom)
            EXPECT_LT(frame.bottom(), pillFrame().bottom());
        else
            EXPECT_TRUE(QRectF(visible()).contains(QRectF(frame)));
    }
}

TEST_F(ResultCardPanel, MovesAlongWhenThePillIsDockedElsewhere)
{
    open();
    const QPoint atBottom = m_presenter->panel()->pos();
    m_dock = pill::PillDock::left;
    // Nothing tells the presenter that the dock changed; one tick has to be enough for it to ask
    // the hooks again and move the panel.
    m_time.advance(pill::kTickInterval);
    EXPECT_NE(m_presenter->panel()->pos(), atBottom);
    EXPECT_EQ(m_presenter->panel()->x(), visible().left() + 44);
}

TEST_F(ResultCardPanel, AnUnvisitedCardClosesAfterFiveSeconds)
{
    // Moved before the card opens: the cursor stays where an earlier test left it, and a pointer
    // near the card would keep it open.
    pointerFarAway();
    open();
    // The two steps bracket the limit: still open at 4.9 seconds, gone at 5.1.
    m_time.advance(4.9);
    EXPECT_NE(m_presenter->card(), nullptr);
    m_time.advance(0.2);
    EXPECT_EQ(m_presenter->card(), nullptr);
    EXPECT_EQ(m_closedByItself, 1);
}

TEST_F(ResultCardPanel, ThePointerNearTheCardKeepsItAndTheLifeRunsFromItsLastVisit)
{
    open();
    const QRect frame = m_presenter->panel()->frameGeometry();
    // Within 8 points of the card's edge.
    QCursor::setPos(frame.right() + 6, frame.center().y());
    // More than twice the unvisited life, so only the pointer can have kept the card open.
    m_time.advance(12);
    ASSERT_NE(m_presenter->card(), nullptr);
    pointerFarAway();
    // Counted from the last visit and not from the opening: the card is 16.9 seconds old here and
    // still open, and closes by 17.1.
    m_time.advance(4.9);
    EXPECT_NE(m_presenter->card(), nullptr);
    m_time.advance(0.2);
    EXPECT_EQ(m_presenter->card(), nullptr);
}

TEST_F(ResultCardPanel, AnEditedCardStays)
{
    pointerFarAway();
    open();
    // The mark is enough without any change of text; the 30 seconds that follow are six times the
    // life of an unvisited card.
    m_presenter->card()->draft().markTouched();
    m_time.advance(30);
    EXPECT_NE(m_presenter->card(), nullptr);
    EXPECT_EQ(m_closedByItself, 0);
}

// The speech paragraphs whose text changed, first versions and edits each joined by a blank line,
// the first versions' lines as chunks; nothing for a card whose speech reads as it did.
TEST_F(ResultCardPanel, ClosingHandsTheChangedParagraphsToTheLearnerOnce)
{
    // Three speech units: a blank line parts them, while a single line break stays within one.
    // Index 0 is the two Alpha lines, 1 is Beta and 2 is Gamma.
    const QString text = QStringLiteral("Alpha one.\nAlpha two.\n\nBeta.\n\nGamma.");
    struct Case
    {
        const char* name;
        std::function<void(ResultDraft&)> edit;
        // Empty where closing must hand over nothing at all, as opposed to a lesson with empty
        // texts.
        std::optional<Lesson> handed;
    };
    const std::vector<Case> cases = {
        {"untouched", [](ResultDraft&) {}, std::nullopt},
        {"one paragraph", [](ResultDraft& draft) { editUnit(draft, 1, QStringLiteral("Betta.")); },
         Lesson{"Beta.", "Betta.", {"Beta."}}},
        {"two paragraphs, in their first order, the lines of a paragraph as chunks",
         [](ResultDraft& draft) {
             // Both edits go by index and so come before the move, which changes the order. The
             // lesson still has Alpha before Gamma, as in the first text, and leaves out the
             // unchanged Beta. Its chunks are the lines of the joined first versions, so the blank
             // line between the paragraphs gives the empty third chunk.
             editUnit(draft, 2, QStringLiteral("Gama."));
             editUnit(draft, 0, QStringLiteral("Alpha 1.\nAlpha two."));
             draft.moveUnit(draft.units()[2].id, draft.units()[0].id);
         },
         Lesson{"Alpha one.\nAlpha two.\n\nGamma.",
                "Alpha 1.\nAlpha two.\n\nGama.",
                {"Alpha one.", "Alpha two.", "", "Gamma."}}},
        {"moved only",
         [](ResultDraft& draft) { draft.moveUnit(draft.units()[2].id, draft.units()[0].id); },
         std::nullopt},
        {"deleted only", [](ResultDraft& draft) { draft.deleteUnit(draft.units()[1].id); },
         std::nullopt},
        {"changed and changed back",
         [](ResultDraft& draft) {
             // The text at closing is what counts, compared with the first version: an edit that
             // was undone teaches nothing, although the draft was changed twice.
             editUnit(draft, 1, QStringLiteral("Betta."));
             editUnit(draft, 1, QStringLiteral("Beta."));
         },
         std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // All cases share one fixture, so the lesson of the case before has to go first.
        m_lessons.clear();
        open(text);
        each.edit(m_presenter->card()->draft());
        m_presenter->close();
        // The second close finds no card and must not repeat the lesson; the count of one below
        // would catch it.
        m_presenter->close();
        if (!each.handed) {
            EXPECT_TRUE(m_lessons.empty());
            continue;
        }
        ASSERT_EQ(m_lessons.size(), 1u);
        EXPECT_EQ(m_lessons[0], *each.handed);
        // Exact equality holds because virtual time stands still between the close and this line.
        EXPECT_EQ(m_lessons[0].at, m_time.now()) << "learnt at once";
    }
}

TEST_F(ResultCardPanel, AnEditStillWaitingForItsSaveIsSavedBeforeTheLearnerHearsOfIt)
{
    open(QStringLiteral("Beta."));
    // No time passes between this edit and the close, so a save that waits on a timer cannot have
    // run by itself: closing has to write it out before the hook is called.
    editUnit(m_presenter->card()->draft(), 0, QStringLiteral("Betta."));
    m_presenter->close();
    ASSERT_EQ(m_lessons.size(), 1u);
    EXPECT_EQ(m_savedAtLesson, "Betta.\n");
}

TEST_F(ResultCardPanel, ADelayedLessonComesAfterItsDelayAndOutlivesTheCard)
{
    open(QStringLiteral("Beta."));
    editUnit(m_presenter->card()->draft(), 0, QStringLiteral("Betta."));
    const double closedAt = m_time.now();
    m_presenter->close(Seconds(1.0));
    // Replaces the card while its lesson is still waiting; the lesson must keep the text of the
    // closed card and not take up that of the new one.
    open(QStringLiteral("Another result."));
    m_time.advance(0.99);
    EXPECT_TRUE(m_lessons.empty());
    m_time.advance(0.02);
    ASSERT_EQ(m_lessons.size(), 1u);
    // The extra parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(m_lessons[0], (Lesson{"Beta.", "Betta.", {"Beta."}}));
    // The lesson came after 0.99 and by 1.01 seconds, so it is at most 0.01 from the second; the
    // tolerance adds a little for rounding.
    EXPECT_NEAR(m_lessons[0].at - closedAt, 1.0, 0.011);
}

// A left or right click elsewhere closes an edited card and teaches at once; a click on the card
// or a middle click does neither, and once the card is closed its clicks monitor is gone.
TEST_F(ResultCardPanel, AClickOutsideAnEditedCardClosesItAndTeachesAtOnce)
{
    for (const int button : {mousebutton::kLeft, mousebutton::kRight}) {
        SCOPED_TRACE(button);
        m_closedByItself = 0;
        m_lessons.clear();
        pointerFarAway();
        open(QStringLiteral("Beta."));
        editUnit(m_presenter->card()->draft(), 0, QStringLiteral("Betta."));
        // Shows that the edited card outlasts its unvisited life, so that its end further down can
        // only come from the click.
        m_time.advance(30);
        const QRect frame = m_presenter->panel()->frameGeometry();
        const QPoint outside = frame.bottomRight() + QPoint(40, 40);
        // The two clicks that must do nothing differ from the closing one in a single respect
        // each: this one in its place, the next in its button.
        clickAt(frame.center(), button);
        clickAt(outside, mousebutton::kMiddle);
        EXPECT_NE(m_presenter->card(), nullptr);
        clickAt(outside, button);
        EXPECT_EQ(m_presenter->card(), nullptr);
        EXPECT_EQ(m_closedByItself, 1);
        ASSERT_EQ(m_lessons.size(), 1u);
        // With the card already closed, the same click must not be counted as another close.
        clickAt(outside, button);
        EXPECT_EQ(m_closedByItself, 1);
    }
}

// A click on another of the program's own windows (the pill's Start, a notice's action) is no
// click outside: the card stays.
TEST_F(ResultCardPanel, AClickOnTheProgramsOwnWindowsLeavesTheCardOpen)
{
    pointerFarAway();
    open(QStringLiteral("Beta."));
    const QPoint outside = m_presenter->panel()->frameGeometry().bottomRight() + QPoint(40, 40);
    // The place and button would close the card if the click were over another application; only
    // the window it fell on differs.
    clickAt(outside, mousebutton::kLeft, platform::PointerEvent::Over::thisProcess);
    EXPECT_NE(m_presenter->card(), nullptr);
    EXPECT_EQ(m_closedByItself, 0);
}

// The learner of the application's ports as the pill's adapter reaches it.
class RecordingLearner : public LearnerPort
{
public:
    void settle(bool, const std::optional<QString>&) override {}
    void startWatching(const QString&, const QString&) override {}
    void settleAllAtQuit() override {}
    void learnFromEdit(const QString& before, const QString& after,
                       const QStringList& chunks) override
    {
        // Stamped from the current clock, which is the fixture's virtual one here, so the tests
        // can compare it with m_time.now().
        lessons.push_back({before, after, chunks, currentClock().uptime()});
    }
    std::vector<Lesson> lessons;
};

// Goes through the adapter, which has a presenter of its own: the base's m_presenter opens no card
// here, and lessons arrive in m_learner instead of m_lessons. The adapter is a member of the
// derived class and so ends before the base's clock, settings and click overrides.
class ResultCardLearning : public ResultCardPanel
{
protected:
    void openEdited()
    {
        m_adapter->showResultCard(QStringLiteral("Beta."), m_folder.path());
        ASSERT_NE(m_adapter->resultCard().card(), nullptr);
        editUnit(m_adapter->resultCard().card()->draft(), 0, QStringLiteral("Betta."));
    }
    std::shared_ptr<pill::PillController> m_pill = pill::PillController::make();
    std::shared_ptr<RecordingLearner> m_learner = std::make_shared<RecordingLearner>();
    std::shared_ptr<PillAdapter> m_adapter = std::make_shared<PillAdapter>(m_pill, m_learner);
};

// A dictation start closes the card and teaches a second later; a drag of the pill, the paste
// that landed after all and a new card teach at once.
TEST_F(ResultCardLearning, TheDictationStartDelaysTheLessonBySecondTheOtherClosesDoNot)
{
    openEdited();
    const double startedAt = m_time.now();
    m_adapter->setPhase(PillPhase::starting);
    EXPECT_EQ(m_adapter->resultCard().card(), nullptr);
    m_time.advance(0.99);
    EXPECT_TRUE(m_learner->lessons.empty());
    m_time.advance(0.02);
    ASSERT_EQ(m_learner->lessons.size(), 1u);
    EXPECT_NEAR(m_learner->lessons[0].at - startedAt, 1.0, 0.011);
    EXPECT_EQ(m_learner->lessons[0], (Lesson{"Beta.", "Betta.", {"Beta."}}));
    // Leaves the starting phase again, so that the closes below are tested without a dictation
    // under way.
    m_adapter->setPhase(PillPhase::idle);

    const std::vector<std::pair<const char*, std::function<void()>>> closes = {
        {"drag", [&] { m_pill->beginDrag(); }},
        {"paste landed", [&] { m_adapter->closeResultCard(m_folder.path()); }},
        {"new card", [&] { m_adapter->showResultCard(QStringLiteral("Next."), m_folder.path()); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        m_learner->lessons.clear();
        openEdited();
        close();
        ASSERT_EQ(m_learner->lessons.size(), 1u);
        // No time was advanced since the close, so a lesson that waited even briefly would be
        // missing from the count above.
        EXPECT_EQ(m_learner->lessons[0].at, m_time.now());
        // Runs after each case but matters for the drag, which would otherwise still be going on
        // when the next card opens.
        m_pill->endDrag(std::nullopt);
    }
}

// A result with nothing to show opens no card: the one before it closes (and teaches) and the
// pill counts no card as open.
TEST_F(ResultCardLearning, AResultWithNothingToShowLeavesNoCardOpen)
{
    openEdited();
    ASSERT_TRUE(m_adapter->resultCardVisible());
    // The empty text still has to replace the edited card: its lesson is handed over though no new
    // card takes its place.
    m_adapter->showResultCard(QString(), m_folder.path());
    EXPECT_EQ(m_adapter->resultCard().card(), nullptr);
    EXPECT_FALSE(m_adapter->resultCardVisible());
    EXPECT_EQ(m_learner->lessons.size(), 1u);
}

} // namespace
} // namespace quillon::app
