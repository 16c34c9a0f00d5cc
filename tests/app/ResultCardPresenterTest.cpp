// The result card's panel beside the pill: where it stands for each dock, how long an unvisited
// card stays open, and what the correction learner is handed of the user's edits when the card
// closes, in virtual time with the pointer moved by hand.

#include "app/ResultCardPresenter.h"

#include "app/PillAdapter.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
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
    double at = 0; // virtual seconds
    bool operator==(const Lesson& other) const
    {
        return before == other.before && after == other.after && chunks == other.chunks;
    }
};

void PrintTo(const Lesson& lesson, std::ostream* out)
{
    *out << "before " << lesson.before.toStdString() << " | after " << lesson.after.toStdString()
         << " | chunks " << lesson.chunks.join(u'|').toStdString();
}

// Changes the text of the card's speech unit at `index`.
void editUnit(ResultDraft& draft, std::size_t index, const QString& text)
{
    std::vector<ResultDraft::Unit> units = draft.units();
    units.at(index).text = text;
    draft.setUnits(std::move(units));
}

class ResultCardPanel : public ::testing::Test
{
protected:
    ResultCardPanel()
    {
        localisation.folders = QStringList();
        ResultCardPresenter::Hooks hooks;
        hooks.factory = [](const QString& text, const QString& folder, ui::ResultCardHost host) {
            return ui::makeResultCard(text, folder, std::move(host));
        };
        hooks.pillFrame = [this] { return pillFrame(); };
        hooks.pillDock = [this] { return dock; };
        hooks.closed = [this] { ++closedByItself; };
        hooks.learnFromEdit = [this](const QString& before, const QString& after,
                                     const QStringList& chunks) {
            lessons.push_back({before, after, chunks, time.now()});
            savedAtLesson = readSession();
        };
        presenter = std::make_unique<ResultCardPresenter>(std::move(hooks));
    }

    QRect visible() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QRect pillFrame() const { return pill::dockFrame(dock, QRectF(visible())).toRect(); }
    void open()
    {
        presenter->show(QStringLiteral("One paragraph."), folder.path());
        ASSERT_NE(presenter->panel(), nullptr);
    }
    void open(const QString& text)
    {
        presenter->show(text, folder.path());
        ASSERT_NE(presenter->card(), nullptr);
    }
    void pointerFarAway() { QCursor::setPos(visible().topLeft()); }
    void clickAt(QPoint at, int button = mousebutton::kLeft)
    {
        clicks.postPointer({.type = platform::PointerEvent::Type::buttonDown,
                            .button = button,
                            .position = QPointF(at)});
    }
    QString readSession() const
    {
        QFile file(QDir(folder.path()).filePath(SessionFiles::kSession));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder;
    LocalisationHooks localisation;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimInputEvents clicks;
    ScopedOverride<platform::InputEvents> useClicks{clicks};
    VirtualTime time;
    pill::PillDock dock = pill::PillDock::bottom;
    int closedByItself = 0;
    std::vector<Lesson> lessons;
    QString savedAtLesson;
    std::unique_ptr<ResultCardPresenter> presenter;
};

TEST_F(ResultCardPanel, StandsBesideThePillForEachDock)
{
    for (const pill::PillDock each :
         {pill::PillDock::bottom, pill::PillDock::left, pill::PillDock::right}) {
        SCOPED_TRACE(pill::dockName(each).toStdString());
        dock = each;
        open();
        const QRect frame = presenter->panel()->geometry();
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
    const QPoint atBottom = presenter->panel()->pos();
    dock = pill::PillDock::left;
    time.advance(pill::kTickInterval);
    EXPECT_NE(presenter->panel()->pos(), atBottom);
    EXPECT_EQ(presenter->panel()->x(), visible().left() + 44);
}

TEST_F(ResultCardPanel, AnUnvisitedCardClosesAfterFiveSeconds)
{
    pointerFarAway();
    open();
    time.advance(4.9);
    EXPECT_NE(presenter->card(), nullptr);
    time.advance(0.2);
    EXPECT_EQ(presenter->card(), nullptr);
    EXPECT_EQ(closedByItself, 1);
}

TEST_F(ResultCardPanel, ThePointerNearTheCardKeepsItAndTheLifeRunsFromItsLastVisit)
{
    open();
    const QRect frame = presenter->panel()->frameGeometry();
    // Within 8 points of the card's edge.
    QCursor::setPos(frame.right() + 6, frame.center().y());
    time.advance(12);
    ASSERT_NE(presenter->card(), nullptr);
    pointerFarAway();
    time.advance(4.9);
    EXPECT_NE(presenter->card(), nullptr);
    time.advance(0.2);
    EXPECT_EQ(presenter->card(), nullptr);
}

TEST_F(ResultCardPanel, AnEditedCardStays)
{
    pointerFarAway();
    open();
    presenter->card()->draft().markTouched();
    time.advance(30);
    EXPECT_NE(presenter->card(), nullptr);
    EXPECT_EQ(closedByItself, 0);
}

// The speech paragraphs whose text changed, first versions and edits each joined by a blank line,
// the first versions' lines as chunks; nothing for a card whose speech reads as it did.
TEST_F(ResultCardPanel, ClosingHandsTheChangedParagraphsToTheLearnerOnce)
{
    const QString text = QStringLiteral("Alpha one.\nAlpha two.\n\nBeta.\n\nGamma.");
    struct Case
    {
        const char* name;
        std::function<void(ResultDraft&)> edit;
        std::optional<Lesson> handed;
    };
    const std::vector<Case> cases = {
        {"untouched", [](ResultDraft&) {}, std::nullopt},
        {"one paragraph", [](ResultDraft& draft) { editUnit(draft, 1, QStringLiteral("Betta.")); },
         Lesson{"Beta.", "Betta.", {"Beta."}}},
        {"two paragraphs, in their first order, the lines of a paragraph as chunks",
         [](ResultDraft& draft) {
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
             editUnit(draft, 1, QStringLiteral("Betta."));
             editUnit(draft, 1, QStringLiteral("Beta."));
         },
         std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        lessons.clear();
        open(text);
        each.edit(presenter->card()->draft());
        presenter->close();
        presenter->close();
        if (!each.handed) {
            EXPECT_TRUE(lessons.empty());
            continue;
        }
        ASSERT_EQ(lessons.size(), 1u);
        EXPECT_EQ(lessons[0], *each.handed);
        EXPECT_EQ(lessons[0].at, time.now()) << "learnt at once";
    }
}

TEST_F(ResultCardPanel, AnEditStillWaitingForItsSaveIsSavedBeforeTheLearnerHearsOfIt)
{
    open(QStringLiteral("Beta."));
    editUnit(presenter->card()->draft(), 0, QStringLiteral("Betta."));
    presenter->close();
    ASSERT_EQ(lessons.size(), 1u);
    EXPECT_EQ(savedAtLesson, "Betta.\n");
}

TEST_F(ResultCardPanel, ADelayedLessonComesAfterItsDelayAndOutlivesTheCard)
{
    open(QStringLiteral("Beta."));
    editUnit(presenter->card()->draft(), 0, QStringLiteral("Betta."));
    const double closedAt = time.now();
    presenter->close(Seconds(1.0));
    open(QStringLiteral("Another result."));
    time.advance(0.99);
    EXPECT_TRUE(lessons.empty());
    time.advance(0.02);
    ASSERT_EQ(lessons.size(), 1u);
    EXPECT_EQ(lessons[0], (Lesson{"Beta.", "Betta.", {"Beta."}}));
    EXPECT_NEAR(lessons[0].at - closedAt, 1.0, 0.011);
}

// A left or right click elsewhere closes an edited card and teaches at once; a click on the card
// or a middle click does neither, and once the card is closed its clicks monitor is gone.
TEST_F(ResultCardPanel, AClickOutsideAnEditedCardClosesItAndTeachesAtOnce)
{
    for (const int button : {mousebutton::kLeft, mousebutton::kRight}) {
        SCOPED_TRACE(button);
        closedByItself = 0;
        lessons.clear();
        pointerFarAway();
        open(QStringLiteral("Beta."));
        editUnit(presenter->card()->draft(), 0, QStringLiteral("Betta."));
        time.advance(30);
        const QRect frame = presenter->panel()->frameGeometry();
        const QPoint outside = frame.bottomRight() + QPoint(40, 40);
        clickAt(frame.center(), button);
        clickAt(outside, mousebutton::kMiddle);
        EXPECT_NE(presenter->card(), nullptr);
        clickAt(outside, button);
        EXPECT_EQ(presenter->card(), nullptr);
        EXPECT_EQ(closedByItself, 1);
        ASSERT_EQ(lessons.size(), 1u);
        clickAt(outside, button);
        EXPECT_EQ(closedByItself, 1);
    }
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
        lessons.push_back({before, after, chunks, currentClock().uptime()});
    }
    std::vector<Lesson> lessons;
};

class ResultCardLearning : public ResultCardPanel
{
protected:
    void openEdited()
    {
        adapter->showResultCard(QStringLiteral("Beta."), folder.path());
        ASSERT_NE(adapter->resultCard().card(), nullptr);
        editUnit(adapter->resultCard().card()->draft(), 0, QStringLiteral("Betta."));
    }
    std::shared_ptr<pill::PillController> pill = pill::PillController::make();
    std::shared_ptr<RecordingLearner> learner = std::make_shared<RecordingLearner>();
    std::shared_ptr<PillAdapter> adapter = std::make_shared<PillAdapter>(pill, learner);
};

// A dictation start closes the card and teaches a second later; a drag of the pill, the paste
// that landed after all and a new card teach at once.
TEST_F(ResultCardLearning, TheDictationStartDelaysTheLessonBySecondTheOtherClosesDoNot)
{
    openEdited();
    const double startedAt = time.now();
    adapter->setPhase(PillPhase::starting);
    EXPECT_EQ(adapter->resultCard().card(), nullptr);
    time.advance(0.99);
    EXPECT_TRUE(learner->lessons.empty());
    time.advance(0.02);
    ASSERT_EQ(learner->lessons.size(), 1u);
    EXPECT_NEAR(learner->lessons[0].at - startedAt, 1.0, 0.011);
    EXPECT_EQ(learner->lessons[0], (Lesson{"Beta.", "Betta.", {"Beta."}}));
    adapter->setPhase(PillPhase::idle);

    const std::vector<std::pair<const char*, std::function<void()>>> closes = {
        {"drag", [&] { pill->beginDrag(); }},
        {"paste landed", [&] { adapter->closeResultCard(folder.path()); }},
        {"new card", [&] { adapter->showResultCard(QStringLiteral("Next."), folder.path()); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        learner->lessons.clear();
        openEdited();
        close();
        ASSERT_EQ(learner->lessons.size(), 1u);
        EXPECT_EQ(learner->lessons[0].at, time.now());
        pill->endDrag(std::nullopt);
    }
}

// A result with nothing to show opens no card: the one before it closes (and teaches) and the
// pill counts no card as open.
TEST_F(ResultCardLearning, AResultWithNothingToShowLeavesNoCardOpen)
{
    openEdited();
    ASSERT_TRUE(adapter->resultCardVisible());
    adapter->showResultCard(QString(), folder.path());
    EXPECT_EQ(adapter->resultCard().card(), nullptr);
    EXPECT_FALSE(adapter->resultCardVisible());
    EXPECT_EQ(learner->lessons.size(), 1u);
}

} // namespace
} // namespace quillon::app
