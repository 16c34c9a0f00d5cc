#include "ui/resultcard/ResultCard.h"

#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "paste/PasteController.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimMediaDuration.h"
#include "services/SessionFiles.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/looks/Glide.h"
#include "ui/resultcard/EditablePanel.h"
#include "ui/resultcard/ResultCardRows.h"
#include "ui/resultcard/ResultCardView.h"
#include "ui/resultcard/Retranscribe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using Unit = ResultDraft::Unit;
using HeaderAction = ResultCardView::HeaderAction;

namespace {

class ResultCardTest : public ::testing::Test
{
protected:
    // Members are initialised before this body runs, so m_folder already points into the temporary
    // root. mkpath also makes the level above it.
    ResultCardTest() { QDir().mkpath(m_folder); }
    // The posted deletions are carried out here, while the clock, the settings and the temporary
    // folder still exist. The members are destroyed only after this body.
    ~ResultCardTest() override
    {
        // Rows and editors go with deleteLater.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes a picture of one colour, named by its number, so the same number replaces the earlier
    // file. JPEG is lossy even at quality 95, which is why tests check colours by range instead of
    // equality.
    QString shot(int number, QColor colour, QSize size = {200, 100}) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_folder + u'/' + QString::number(number) + ".jpg";
        EXPECT_TRUE(image.save(path, "JPG", 95));
        return path;
    }
    // Builds the line the session's markdown uses for an action with a picture: "Clicked" and
    // "/x/1.jpg" give "> Clicked (00:12, `/x/1.jpg`)".
    QString action(const QString& what, const QString& image) const
    {
        return "> " + what + " (00:12, `" + image + "`)";
    }
    // A file that cannot be opened reads as an empty string, just like an empty one, so an empty
    // result does not prove that the file exists.
    QString read(const QString& name) const
    {
        QFile file(m_folder + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A card as the pill hosts it, in its panel, or a still render.
    std::unique_ptr<HostedResultCard> card(const QString& markdown, ResultCardOptions options = {})
    {
        // The session file is on disk before the card is built, so a test can tell an edit's later
        // save from the starting text.
        EXPECT_TRUE(writeAtomically(m_folder + "/session.md", markdown.toUtf8()));
        auto made = makeResultCard(
            markdown, m_folder,
            {.close = [this] { ++m_closed; },
             .resized = [this](QSize size) { m_sizes.push_back(size); },
             .retranscribed = [this](const QString& text) { m_retranscribed.push_back(text); }},
            options);
        // makeResultCard gives null for text without units, so the pointer is tested first. Still
        // renders get no panel, and their tests show the widget themselves.
        if (made && options.interactive) {
            m_panel = std::make_unique<EditablePanel>(made->widget());
            m_panel->show();
            settle();
        }
        return made;
    }
    // The cast is unchecked and relies on makeResultCard handing out a ResultCardView as its
    // widget.
    static ResultCardView& view(HostedResultCard& hosted)
    {
        return *static_cast<ResultCardView*>(hosted.widget());
    }
    // Runs the work already due in both queues. A Qt event can schedule a task on m_time and a
    // task can post an event, so one round might leave a follow-up waiting. The delayed saves
    // still need m_time.advance().
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            m_time.runPending();
        }
    }
    static std::vector<QString> texts(const ResultDraft& draft)
    {
        std::vector<QString> texts;
        for (const Unit& unit : draft.units())
            texts.push_back(unit.text);
        return texts;
    }

    // The sandbox and m_folder below are built from this path, so it has to stay declared before
    // them; it is also removed last.
    QTemporaryDir m_root;
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
    // Declared ahead of the paste controller and the panel, so the clock outlives them when the
    // fixture is torn down.
    VirtualTime m_time;
    // The paste controller a copy goes through, on the general pasteboard.
    ScopedBuiltOnUse<PasteController> m_pasteController;
    const QString m_folder = m_root.path() + QStringLiteral("/.quillon/abcd");
    std::unique_ptr<EditablePanel> m_panel;
    int m_closed = 0;
    std::vector<QSize> m_sizes;
    std::vector<QString> m_retranscribed;
};

// Pictures and chips are both of kind action and differ only in having an image, so the kind alone
// cannot decide the grouping. A chip ends a run: image, image, chip, image gives groups of 2, 1
// and 1.
TEST(CardGroups, ConsecutiveImagesShareAGroupAndEverythingElseStandsAlone)
{
    const auto unit = [](ResultDraft::Kind kind, bool image) {
        return Unit{.id = QUuid::createUuid(),
                    .kind = kind,
                    .image = image ? std::optional<QString>("/s/1.jpg") : std::nullopt};
    };
    const Unit speech = unit(ResultDraft::Kind::speech, false);
    const Unit chip = unit(ResultDraft::Kind::action, false);
    const Unit image = unit(ResultDraft::Kind::action, true);
    struct Case
    {
        const char* name;
        std::vector<Unit> units;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"nothing", {}, {}},
        {"three images", {image, image, image}, {3}},
        {"image, speech, image", {image, speech, image}, {1, 1, 1}},
        {"chip between images", {image, image, chip, image}, {2, 1, 1}},
        {"speech and chips stand alone", {speech, speech, chip, chip}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> sizes;
        for (const auto& group : cardGroups(c.units))
            sizes.push_back(group.size());
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST_F(ResultCardTest, AStillRenderIsDrawnAtOnceWithItsRowsAndTiles)
{
    const QString markdown = "Hello there, this is the result.\n\n" +
                             action("Clicked Save", shot(1, Qt::red)) + "\n\n" +
                             action("Clicked Open", shot(2, Qt::blue));
    auto hosted = card(markdown, {.interactive = false});
    ResultCardView& card = view(*hosted);
    card.show();
    settle();
    // A still render has no scroll area, because all rows must be in the one picture that is
    // taken.
    EXPECT_EQ(card.findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(card.width(), ResultCardView::kWidth + 2 * ResultCardView::kPadding);
    ASSERT_FALSE(m_sizes.empty());
    EXPECT_EQ(m_sizes.back(), card.size());

    const QImage image = card.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // With this variable set to a folder, the render is kept there to be looked at. The test's
    // result does not depend on it.
    if (const QByteArray keep = qgetenv("QUILLON_KEEP_RENDERS"); !keep.isEmpty())
        image.save(QString::fromLocal8Bit(keep) + "/card.png");
    EXPECT_EQ(image.size(), card.size() * image.devicePixelRatio());
    // The padding's corner is clear; the body is the window's surface; the check is green.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    const QColor surface = card.palette().color(QPalette::Window);
    EXPECT_EQ(QColor(image.pixel(20 + 300, 20 + 4)), surface);
    const QColor check(image.pixel(20 + 16 + 7, 20 + 14 + 7));
    EXPECT_GT(check.green(), 150);
    EXPECT_LT(check.red(), 120);
    // The two screenshots share one grid line: red on the left, blue on the right.
    CardRow* left = card.rows()->row(hosted->draft().units()[1].id);
    // Unit 0 is the paragraph, so the two screenshots are units 1 and 2. Rows are looked up by the
    // unit's id.
    CardRow* right = card.rows()->row(hosted->draft().units()[2].id);
    ASSERT_TRUE(left && right);
    // The centres are mapped into the card's coordinates because the pixels are read from a grab
    // of the whole card.
    const QPoint leftCentre = left->mapTo(&card, left->rect().center());
    const QPoint rightCentre = right->mapTo(&card, right->rect().center());
    EXPECT_EQ(leftCentre.y(), rightCentre.y());
    const QColor red(image.pixel(leftCentre));
    const QColor blue(image.pixel(rightCentre));
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.blue(), 60);
    EXPECT_GT(blue.blue(), 200);
    EXPECT_LT(blue.red(), 60);
    // A 200 by 100 screenshot keeps its proportions in its column.
    EXPECT_NEAR(left->height(), left->width() / 2, 1);
}

// A desktop whose windows composite, where a card can fade.
struct ComposingDisplays : platform::sim::SimDisplays
{
    bool composited() override { return true; }
};

// A live card grows from 92 % of its size about its bottom edge while it fades in.
TEST_F(ResultCardTest, ALiveCardGrowsFromItsBottomEdgeAsItFadesIn)
{
    // The replaced displays and the clock are declared before the card, so they are in force while
    // it is built and still there when it is destroyed.
    ComposingDisplays displays;
    platform::ScopedDisplays useDisplays{displays};
    quillon::testing::VirtualAnimationClock clock;
    auto hosted = card("One.\n\nTwo.\n");
    ResultCardView& card = view(*hosted);
    ASSERT_NE(card.appearance(), nullptr);
    // Ease-out (cubic) over 0.34 s: a quarter of the way in time is 58 % of the way.
    clock.play({{0, 0}, {85, 0.578}, {170, 0.875}, {340, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(card.appearance()->amount(), frame.amount, 0.03);
        // The scale follows the fade: at 85 of 340 ms the amount is 1 - 0.75³ = 0.578, which makes
        // the scale 0.92 + 0.08 * 0.578 = 0.966.
        EXPECT_NEAR(card.appearance()->scale(), 0.92 + 0.08 * frame.amount, 0.003);
    });
}

TEST_F(ResultCardTest, WithReducedMotionALiveCardIsInPlaceAtOnce)
{
    ComposingDisplays displays;
    platform::ScopedDisplays useDisplays{displays};
    quillon::testing::ReducedMotion reduced;
    auto hosted = card("One.\n\nTwo.\n");
    ResultCardView& card = view(*hosted);
    ASSERT_NE(card.appearance(), nullptr);
    EXPECT_DOUBLE_EQ(card.appearance()->amount(), 1);
    EXPECT_DOUBLE_EQ(card.appearance()->scale(), 1);
    card.remove(hosted->draft().units()[0].id);
    // The draft is read again after the removal, so index 0 is now the paragraph that was second.
    CardRow* two = card.rows()->row(hosted->draft().units()[0].id);
    ASSERT_TRUE(two);
    // No clock is stepped after the removal, so any displacement left here would mean that a glide
    // had started.
    EXPECT_EQ(glide::displacement(*two), QPoint()) << "closing up at once";
}

// A removal and a move let the rows that stay glide to their new places over 0.15 s, ease in
// and out.
TEST_F(ResultCardTest, RowsThatStayGlideToTheirNewPlacesAfterARemovalOrAMove)
{
    enum class Change { removeFirst, dragFirstOverLast };
    const struct
    {
        const char* name;
        Change change;
        int watched; // the unit watched, by its place before the change
    } cases[] = {
        {"the second closes up after the first goes", Change::removeFirst, 1},
        {"the third moves up as the first is dragged over it", Change::dragFirstOverLast, 2},
        {"the first moves down over the third", Change::dragFirstOverLast, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quillon::testing::VirtualAnimationClock clock;
        auto hosted = card("First.\n\nSecond.\n\nThird.\n");
        ResultCardView& card = view(*hosted);
        // Goes past the 340 ms a card's entrance can take, so that only the glide is moving when
        // positions are measured.
        clock.step(std::chrono::milliseconds(400));
        // A copy from before the change: indices in the draft shift with a removal or a move,
        // while the ids taken from here still name the same rows.
        const std::vector<Unit> units = hosted->draft().units();
        CardRow* watched = card.rows()->row(units[c.watched].id);
        ASSERT_TRUE(watched);
        const QPoint before = watched->mapTo(card.rows(), QPoint());
        if (c.change == Change::removeFirst) {
            card.remove(units[0].id);
        } else {
            // Entering the third row moves the first behind it, giving Second, Third, First. The
            // third row therefore goes up and the first goes down.
            card.dragStarted(units[0].id, true);
            card.dragEntered(units[2].id);
            card.dropped();
        }
        // The layout puts the row at its new place at once. The glide is only an offset in how it
        // is drawn, so this is already the final position.
        const QPoint after = watched->mapTo(card.rows(), QPoint());
        ASSERT_NE(before, after) << "the row has a new place";
        clock.play({{0, 0}, {75, 0.5}, {150, 1}}, [&](const auto& frame) {
            SCOPED_TRACE(frame.atMs);
            const QPoint drawn = after + glide::displacement(*watched);
            // A row going from y 40 to 0 is drawn at 20 after 75 of the 150 ms: its place is 0 and
            // its displacement is 20 by then.
            EXPECT_NEAR(drawn.y(), before.y() + (after.y() - before.y()) * frame.amount, 1.5);
        });
        // The panel around the card's widget is dropped while the card still exists, and the next
        // round makes its own.
        m_panel.reset();
    }
}

TEST_F(ResultCardTest, TheRowsAreaGrowsWithTheResultUpToItsMaximum)
{
    QStringList paragraphs;
    // The same sixty paragraphs serve two cases, so only the height limit differs between them:
    // the body stops at 460 in one and at 250 in the other.
    for (int i = 0; i < 60; ++i)
        paragraphs.append(QStringLiteral("Paragraph %1 of a long result.").arg(i));
    struct Case
    {
        const char* name;
        QString markdown;
        double maxBodyHeight;
        bool scrolls;
    } cases[] = {
        {"one short line", "Hi.", 460, false},
        {"a long result", paragraphs.join("\n\n"), 460, true},
        {"a long result in a lower card", paragraphs.join("\n\n"), 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hosted = card(c.markdown, {.maxBodyHeight = c.maxBodyHeight});
        ResultCardView& card = view(*hosted);
        const int content = card.rows()->heightForWidth(ResultCardView::kWidth);
        // The body is as high as its rows, but at least the minimum and at most the limit. The
        // limit is applied last, so it would win over a larger minimum.
        EXPECT_EQ(
            card.bodyHeight(),
            std::min(int(c.maxBodyHeight), std::max(ResultCardView::kMinimumBodyHeight, content)));
        // Reaching the limit exactly is taken as the sign of scrolling, so the short line has to
        // stay below 460.
        EXPECT_EQ(card.bodyHeight() == int(c.maxBodyHeight), c.scrolls);
        auto* scroll = card.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->height(), card.bodyHeight());
        EXPECT_EQ(m_sizes.back(), card.size());
        m_panel.reset();
    }
}

TEST_F(ResultCardTest, AClickEditsAParagraphWhichSavesAndReturnEndsTheEdit)
{
    auto hosted = card("First paragraph.\n\nSecond paragraph.\n");
    ResultCardView& card = view(*hosted);
    const QUuid first = hosted->draft().units()[0].id;
    // The cast gives null for a row of another kind, and the assertion below then ends the test
    // before the row is used.
    auto* row = dynamic_cast<SpeechRow*>(card.rows()->row(first));
    ASSERT_NE(row, nullptr);
    // Which window has the keyboard is the real desktop's to show (tests/app).
    EXPECT_FALSE(hosted->touched());

    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    settle();
    EXPECT_EQ(card.editing(), first);
    EXPECT_TRUE(hosted->touched());
    ASSERT_NE(row->editor(), nullptr);
    // Asks the panel which of its widgets holds the focus. That has an answer even when the
    // desktop has not made the window active.
    EXPECT_EQ(m_panel->focusWidget(), row->editor());

    // The typed text ends up after the paragraph's own words, so the editor has to open with its
    // cursor at the end.
    QTest::keyClicks(row->editor(), " Amended");
    // Edits are saved 0.4 s after typing: at 0.39 the file still has the old text, and at 0.41 it
    // has the new one. The untouched text is kept beside it in session.orig.md.
    m_time.advance(0.39);
    EXPECT_EQ(read("session.md"), "First paragraph.\n\nSecond paragraph.\n");
    m_time.advance(0.02);
    EXPECT_EQ(read("session.md"), "First paragraph. Amended\n\nSecond paragraph.\n");
    EXPECT_EQ(read("session.orig.md"), "First paragraph.\n\nSecond paragraph.\n");
    EXPECT_EQ(card.headerAction(), HeaderAction::revert);

    // Return ends the edit and adds no line break. The row itself stays and shows the new text in
    // its label again.
    QTest::keyClick(row->editor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(card.editing(), std::nullopt);
    EXPECT_EQ(row->editor(), nullptr);
    EXPECT_EQ(row->label()->text(), "First paragraph. Amended");
}

// The card shows the words the paste has: the session file's escapes stay in the file.
TEST_F(ResultCardTest, AParagraphShowsAndEditsWithoutTheFilesEscapes)
{
    // The doubled backslash is C++ notation: the file holds one backslash before the colon. It is
    // absent from the label and the editor, and it has to be back in the file after the save.
    auto hosted = card("Lunch moved to (12\\:30) on Friday\n");
    ResultCardView& card = view(*hosted);
    auto* row = dynamic_cast<SpeechRow*>(card.rows()->row(hosted->draft().units()[0].id));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label()->text(), "Lunch moved to (12:30) on Friday");

    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    settle();
    ASSERT_NE(row->editor(), nullptr);
    EXPECT_EQ(row->editor()->toPlainText(), "Lunch moved to (12:30) on Friday");
    QTest::keyClicks(row->editor(), "!");
    m_time.advance(0.41);
    EXPECT_EQ(read("session.md"), "Lunch moved to (12\\:30) on Friday!\n");
}

TEST_F(ResultCardTest, EndingAnEditOfABlankParagraphRemovesIt)
{
    auto hosted = card("Keep me.\n\nEmpty me.\n");
    ResultCardView& card = view(*hosted);
    const QUuid second = hosted->draft().units()[1].id;
    card.beginEditing(second);
    settle();
    // Spaces and a line break count as blank, so the paragraph goes even though its text is not
    // empty.
    card.setText(second, "  \n  ");
    card.finishEditing();
    // The draft loses the unit as soon as the edit ends, and the file follows after the usual 0.4
    // s.
    EXPECT_EQ(texts(hosted->draft()), std::vector<QString>{"Keep me."});
    m_time.advance(0.4);
    EXPECT_EQ(read("session.md"), "Keep me.\n");
}

TEST_F(ResultCardTest, EscapeEndsTheEditFirstAndClosesTheCardSecond)
{
    auto hosted = card("Some words.\n");
    ResultCardView& card = view(*hosted);
    card.beginEditing(hosted->draft().units()[0].id);
    settle();
    // The row is looked up and its editor checked after settle(), since the key press below needs
    // the editor to exist.
    auto* row = dynamic_cast<SpeechRow*>(card.rows()->row(hosted->draft().units()[0].id));
    ASSERT_TRUE(row && row->editor());
    QTest::keyClick(row->editor(), Qt::Key_Escape);
    EXPECT_EQ(card.editing(), std::nullopt);
    EXPECT_EQ(m_closed, 0);
    // The second Escape goes to the card itself, as the editor is gone, and it reaches the close
    // callback that counts in m_closed.
    QTest::keyClick(&card, Qt::Key_Escape);
    EXPECT_EQ(m_closed, 1);
}

TEST_F(ResultCardTest, ADragMovesItsUnitAsItEntersAnotherRowAndTheDropOnlyEndsIt)
{
    struct Case
    {
        const char* name;
        // The dragged unit takes the place of the row it enters. A over C lands at index 2 and
        // gives B, C, A, D; D over B lands at index 1 and gives A, D, B, C.
        int dragged;
        int over;
        std::vector<QString> order;
    } cases[] = {
        {"first over third", 0, 2, {"B", "C", "A", "D"}},
        {"fourth over second", 3, 1, {"A", "D", "B", "C"}},
        {"over its own row", 1, 1, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hosted = card("A\n\nB\n\nC\n\nD\n");
        ResultCardView& card = view(*hosted);
        // The ids are copied before the drag, because the move changes which unit each index in
        // the draft refers to.
        const std::vector<Unit> units = hosted->draft().units();
        card.dragStarted(units[c.dragged].id, true);
        EXPECT_EQ(card.dragging(), units[c.dragged].id);
        card.dragEntered(units[c.over].id);
        EXPECT_EQ(texts(hosted->draft()), c.order) << "moved on entering, before any drop";
        // After the move the dragged row itself can lie under the pointer. Entering it must change
        // nothing, or the order would shift again before the drop.
        card.dragEntered(units[c.dragged].id);
        card.dropped();
        EXPECT_EQ(card.dragging(), std::nullopt);
        EXPECT_EQ(texts(hosted->draft()), c.order);
        m_panel.reset();
    }
}

TEST_F(ResultCardTest, ADragFromTheParagraphBeingEditedMovesNothing)
{
    auto hosted = card("A\n\nB\n\nC\n");
    ResultCardView& card = view(*hosted);
    const std::vector<Unit> units = hosted->draft().units();
    card.beginEditing(units[0].id);
    settle();
    // The row being edited is no drag source of the card's own.
    card.dragStarted(units[0].id, false);
    // The false passed above marks a drag that is not the card's own, so no unit counts as dragged
    // and entering another row has nothing to move.
    card.dragEntered(units[2].id);
    EXPECT_EQ(card.dragging(), std::nullopt);
    EXPECT_EQ(texts(hosted->draft()), (std::vector<QString>{"A", "B", "C"}));
    // A drag that ends outside the rows leaves nothing dragged behind it.
    card.dragStarted(units[1].id, true);
    // Ends the drag without a drop, as when it leaves the rows. If the dragged unit were kept, the
    // next row entered would move it.
    card.dragEnded();
    card.dragEntered(units[2].id);
    EXPECT_EQ(texts(hosted->draft()), (std::vector<QString>{"A", "B", "C"}));
}

TEST_F(ResultCardTest, ADraggedTileIsDrawnFaint)
{
    auto hosted = card(action("Clicked", shot(1, Qt::black)) + "\n", {.interactive = false});
    ResultCardView& card = view(*hosted);
    card.show();
    settle();
    CardRow* tile = card.rows()->row(hosted->draft().units()[0].id);
    ASSERT_NE(tile, nullptr);
    const QPoint centre = tile->mapTo(&card, tile->rect().center());
    const int before = QColor(card.grab().toImage().pixel(centre)).lightness();
    card.dragStarted(hosted->draft().units()[0].id, true);
    // Black at 0.4 over a surface of lightness 240 leaves about 0.6 * 240 = 144. The bound of 100
    // above the first reading therefore presumes a light window colour.
    const int during = QColor(card.grab().toImage().pixel(centre)).lightness();
    EXPECT_LT(before, 20);
    EXPECT_GT(during, before + 100) << "at 0.4 the surface shows through the black picture";
}

TEST_F(ResultCardTest, RevertBringsBackTheOriginalUnitsAndTheHeaderFollows)
{
    auto hosted = card("One.\n\nTwo.\n");
    ResultCardView& card = view(*hosted);
    auto* button = card.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    // Nothing has been edited and the session has no recording files, so the header has neither a
    // revert nor a retranscription to offer and its button is hidden.
    EXPECT_EQ(card.headerAction(), HeaderAction::none);
    EXPECT_FALSE(button->isVisible());

    card.remove(hosted->draft().units()[0].id);
    EXPECT_EQ(card.headerAction(), HeaderAction::revert);
    EXPECT_TRUE(button->isVisible());
    m_time.advance(0.4);
    EXPECT_EQ(read("session.md"), "Two.\n");

    // The one header button does whatever headerAction() says at the moment, which is a revert
    // here.
    button->click();
    EXPECT_EQ(hosted->draft().units(), hosted->draft().original());
    EXPECT_EQ(card.headerAction(), HeaderAction::none);
    // A revert is written with the same delay as an edit, so the file still holds the shortened
    // text until the clock moves.
    m_time.advance(0.4);
    EXPECT_EQ(read("session.md"), "One.\n\nTwo.\n");
}

// Recognition for the card's retranscriptions: the text, or a failure, after a second.
Task<retranscribe::Recognition> recognised(std::optional<QString> failure)
{
    // The failure is a parameter taken by value and so lives in the coroutine. Resetting the
    // test's own variable during this wait would not change a recognition already under way.
    co_await after(Seconds(1));
    retranscribe::Recognition recognition{.failure = failure};
    // Only a success carries a segment. With a failure the output keeps its default contents.
    if (!failure)
        recognition.output.segments.push_back(SpeechSegment{0, 1, "Heard again."});
    co_return recognition;
}

TEST_F(ResultCardTest, RetranscribingShowsItsProgressItsFailureAndItsNewResult)
{
    m_defaults->setBool(QStringLiteral("polishTranscript"), false);
    // Retranscription is offered only if the session's files are there, and the card looks at them
    // when it is made, so they are written first.
    for (const char* name : {"rec.mp4", ".meta.json"})
        ASSERT_TRUE(writeAtomically(m_folder + '/' + name, "x"));
    ASSERT_TRUE(writeAtomically(m_folder + "/.raw-events.json", "[]"));
    ASSERT_TRUE(writeAtomically(m_folder + "/events.jsonl", ""));
    std::optional<QString> failure = QStringLiteral("no model here");
    retranscribe::Steps steps = retranscribe::Steps::programs();
    // Captures the variable by reference, so each click reads its current value: the first attempt
    // fails, and after the reset the next one succeeds with no new steps installed.
    steps.transcribe = [&failure](QString, std::vector<InputEvent>) { return recognised(failure); };
    steps.releaseModel = [] {};
    ScopedOverride<retranscribe::Steps> useSteps(steps);
    platform::sim::SimMediaDuration durations;
    platform::ScopedMediaDuration useDurations(durations);

    auto hosted = card("Heard once.\n");
    ResultCardView& card = view(*hosted);
    auto* button = card.findChild<QPushButton*>();
    ASSERT_EQ(card.headerAction(), HeaderAction::retranscribe);
    EXPECT_EQ(button->text(), "Transcribe again");

    button->click();
    // Checked before the clock moves, while the recognition is still waiting out its second. The
    // disabled button keeps a second run from being started meanwhile.
    EXPECT_TRUE(card.retranscribing());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), "Transcribing…");
    // One second lets the recognition finish, and settle() then runs what follows from it before
    // the card is checked.
    m_time.advance(1);
    settle();
    EXPECT_FALSE(card.retranscribing());
    EXPECT_TRUE(button->isEnabled());
    ASSERT_TRUE(card.retranscribeError());
    EXPECT_TRUE(card.retranscribeError()->contains("no model here"));
    // A failure is shown on the card alone; the host's callback is for new results.
    EXPECT_TRUE(m_retranscribed.empty());

    failure.reset();
    button->click();
    EXPECT_EQ(card.retranscribeError(), std::nullopt) << "a new attempt clears the old failure";
    m_time.advance(1);
    settle();
    ASSERT_EQ(m_retranscribed.size(), 1);
    EXPECT_TRUE(m_retranscribed.front().startsWith("Heard again"))
        << m_retranscribed.front().toStdString();
    // The callback and the file must carry the same text, so the host and the session on disk do
    // not drift apart.
    EXPECT_EQ(read("session.md"), m_retranscribed.front());
}

TEST_F(ResultCardTest, AnEditedSessionIsNotOfferedRetranscription)
{
    // These are the files that made retranscription available in the test above, plus
    // session.orig.md. That extra file marks an earlier edit and is enough to withdraw the offer,
    // although this card itself has no changes.
    for (const char* name :
         {"rec.mp4", ".meta.json", ".raw-events.json", "events.jsonl", "session.orig.md"})
        ASSERT_TRUE(writeAtomically(m_folder + '/' + name, "x"));
    auto hosted = card("Edited before.\n");
    EXPECT_EQ(view(*hosted).headerAction(), HeaderAction::none);
}

TEST_F(ResultCardTest, AResultWithoutUnitsMakesNoCard)
{
    // Blank lines hold no units, and the result is a null pointer, not an empty card. Callers have
    // to test for it, as the fixture's card() does.
    EXPECT_EQ(makeResultCard("\n\n", m_folder, {}), nullptr);
}

} // namespace
