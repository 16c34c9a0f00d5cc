// The start checklist's rows: the 18-point markers, the whole row as the step's button with its
// hover inking the "go" label, and the label's chevron pointing the way the language reads.
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"
#include "ui/main/StartRow.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

// A row on a card-coloured window, as the checklist shows it.
class StartRows : public test::SandboxTest
{
protected:
    // The window replaces the one from the call before, and the window owns the row. The returned
    // reference is therefore good until the next call or the end of the test, and a loop must
    // fetch it anew in each round.
    StartRow& show(StartStep step, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(direction);
        m_window->setAutoFillBackground(true);
        QPalette colours = m_window->palette();
        // The window fills itself with the card colour, so a grab of a child has a known ground:
        // the marker test expects exactly this colour inside the ring.
        colours.setColor(QPalette::Window, palette::kCard.in(*m_window));
        m_window->setPalette(colours);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* row = new StartRow(std::move(step), m_window.get());
        layout->addWidget(row);
        m_window->resize(272, row->sizeHint().height());
        m_window->show();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a method
        // returning a reference can't do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *row;
    }
    // Without withAction the action stays an empty function, the case of a step that leads
    // nowhere. With it, the action captures the fixture and counts its runs in m_taken.
    StartStep step(bool done, bool withAction)
    {
        StartStep made{QStringLiteral("point"), QStringLiteral("Point while you talk"), done, {}};
        if (withAction)
            made.action = [this] { ++m_taken; };
        return made;
    }

    std::unique_ptr<QWidget> m_window;
    // Shared by all rows a test shows, so a test that shows several has to reset it before each.
    int m_taken = 0;
};

TEST_F(StartRows, TheMarkerIsABrandDiscWithAWhiteCheckOnceDoneAndAFaintRingBefore)
{
    const quillon::testing::ReducedMotion reduced;
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done ? "done" : "to do");
        StartRow& row = show(step(done, true));
        auto* marker = row.findChild<StartMarker*>();
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->size(), QSize(18, 18));
        const QImage drawn = marker->grab().toImage();
        const QColor card = palette::kCard.in(*marker);
        if (done) {
            // The point (3, 9) is 6 pixels left of the centre: well inside the disc of radius 9,
            // yet clear of its softened edge and of the check.
            EXPECT_TRUE(quillon::testing::nearColour(drawn.pixelColor(3, 9), palette::brand(), 4));
            // Counts nearly white pixels instead of comparing a shape, so the check may be
            // redrawn. The tolerance of 31 lets in pixels that smoothing has tinted slightly.
            int white = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    white +=
                        quillon::testing::nearColour(drawn.pixelColor(x, y), Qt::white, 31) ? 1 : 0;
            EXPECT_GT(white, 8) << "the white check";
        } else {
            // The ring is looked for where it meets the marker's left edge, at middle height. Its
            // colour is expected 70 % of the way from the card to the tertiary ink, with a wide
            // tolerance since an edge pixel is only partly covered.
            QColor ring = palette::kInkTertiary.in(*marker);
            EXPECT_TRUE(
                quillon::testing::nearColour(drawn.pixelColor(0, 9), blend(card, ring, 0.7), 26))
                << drawn.pixelColor(0, 9).name().toStdString();
            EXPECT_TRUE(quillon::testing::nearColour(drawn.pixelColor(9, 9), card, 4))
                << "a ring, not a disc";
        }
    }
}

TEST_F(StartRows, TheWholeRowTakesTheStepOnlyWhileItIsToDoAndHasAnAction)
{
    const struct
    {
        bool done;
        bool withAction;
        // Serves two checks: how often one click runs the action, and, being above zero, whether
        // the row has a "go" label at all. A done step has neither, even with an action.
        int taken;
    } cases[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.done << c.withAction);
        // The count outlives each row: without the reset, the 1 of the first case would fail the 0
        // of the second.
        m_taken = 0;
        StartRow& row = show(step(c.done, c.withAction));
        EXPECT_EQ(row.go() != nullptr, c.taken > 0) << "\"go\" only where the row leads";
        // On the text, far from the label.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(60, row.height() / 2));
        EXPECT_EQ(m_taken, c.taken);
    }
}

TEST_F(StartRows, HoverInksTheGoLabelOver120Milliseconds)
{
    StartRow& row = show(step(false, true));
    ASSERT_TRUE(row.go());
    const QColor rest = palette::kInkSecondary.in(row);
    const QColor inked = palette::kInk.in(row);
    EXPECT_TRUE(quillon::testing::nearColour(row.go()->ink(), rest, 2));
    // Set up before the enter event, so that the fade the event starts is played on virtual time
    // and the frames don't depend on the machine's speed.
    quillon::testing::VirtualAnimationClock clock;
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.hovered()) << "the state switches at once";
    // The curve is an ease-out: at half the time, 60 of 120 ms, the colour is already 1 - 0.5 *
    // 0.5 = 0.75 of the way from the resting ink to the full one.
    clock.play({{0, 0}, {60, 0.75}, {120, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_TRUE(
            quillon::testing::nearColour(row.go()->ink(), blend(rest, inked, frame.amount), 5))
            << row.go()->ink().name().toStdString();
    });
}

// Right to left, the chevron is the left-to-right one mirrored, at the label's other end.
TEST_F(StartRows, TheChevronPointsTheWayTheLanguageReads)
{
    const quillon::testing::ReducedMotion reduced;
    const auto chevron = [&](Qt::LayoutDirection direction) {
        StartRow& row = show(step(false, true), direction);
        const QImage label = row.go()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int side = int(GoLabel::kChevronSize);
        // The chevron stands at the label's trailing end: the last columns left to right, the
        // first ones right to left. Only that square is kept, so the word can't be taken for the
        // tip.
        const int x = direction == Qt::LeftToRight ? label.width() - side : 0;
        return label.copy(x, 0, side, label.height());
    };
    // The chevron's tip: the darkest point of its middle row.
    const auto tip = [](const QImage& image) {
        // In a chevron the two strokes meet at middle height, so the darkest point of that row is
        // the tip. Of equally dark points the leftmost wins.
        const int y = image.height() / 2;
        int darkest = 0;
        for (int x = 1; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < image.pixelColor(darkest, y).lightness())
                darkest = x;
        return darkest;
    };
    const QImage english = chevron(Qt::LeftToRight);
    const QImage hebrew = chevron(Qt::RightToLeft);
    // Both crops have this width, which makes their columns comparable. Mirroring maps column t to
    // side - 1 - t: in a crop 10 wide, a tip at 6 would be expected at 3, give or take one pixel
    // for smoothing.
    const int side = english.width();
    EXPECT_GE(tip(english), side / 2) << "pointing right";
    EXPECT_LT(tip(hebrew), side / 2) << "pointing left";
    EXPECT_LE(std::abs(tip(hebrew) - (side - 1 - tip(english))), 1) << "mirrored";
}

} // namespace
