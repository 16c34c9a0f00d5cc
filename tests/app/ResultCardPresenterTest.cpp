// The result card's panel beside the pill: where it stands for each dock, and how long an
// unvisited card stays open, in virtual time with the pointer moved by hand.

#include "app/ResultCardPresenter.h"

#include "core/VirtualTime.h"
#include "pill/PillWindow.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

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
        presenter = std::make_unique<ResultCardPresenter>(std::move(hooks));
    }

    QRect visible() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QRect pillFrame() const { return pill::dockFrame(dock, QRectF(visible())).toRect(); }
    void open()
    {
        presenter->show(QStringLiteral("One paragraph."), folder.path());
        ASSERT_NE(presenter->panel(), nullptr);
    }
    void pointerFarAway() { QCursor::setPos(visible().topLeft()); }

    QTemporaryDir folder;
    LocalisationHooks localisation;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    VirtualTime time;
    pill::PillDock dock = pill::PillDock::bottom;
    int closedByItself = 0;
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

} // namespace
} // namespace quillon::app
