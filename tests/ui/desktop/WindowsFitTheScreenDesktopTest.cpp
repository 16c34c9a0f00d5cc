// The program's windows open on the headless desktop's screen, whatever its size and scale (the
// suite runs on 1920 by 1080 pixels at scales 1, 1.5 and 2, and on a 1024 by 600 screen): each
// frame, window manager's decorations included, lies wholly on the screen's available area, the
// window's minimum fits that area, and on a screen with room the window keeps its designed size.

#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/ui/MainWindowServices.h"
#include "tests/ui/OwnChild.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/feedback/FeedbackWindow.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Sidebar.h"
#include "ui/settings/GeneralPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

std::string described(const QRect& rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "+" +
           std::to_string(rect.x()) + "+" + std::to_string(rect.y());
}

class WindowsFitTheScreen : public test::SandboxTest
{
protected:
    // Waits until the window manager has framed the shown window and the frame lies on the
    // screen's available area; says whether it did.
    static bool framedOnTheScreen(const QWidget& window)
    {
        return testing::waitUntil([&] {
            const QRect room = window.screen()->availableGeometry();
            return window.windowHandle() && window.windowHandle()->isExposed() &&
                   window.frameGeometry() != window.geometry() &&
                   room.contains(window.frameGeometry());
        });
    }

    static void expectFits(const QWidget& window, QSize designed, QSize designedMinimum)
    {
        const QRect room = window.screen()->availableGeometry();
        SCOPED_TRACE("available " + described(room));
        EXPECT_TRUE(framedOnTheScreen(window)) << "frame " << described(window.frameGeometry());
        const QSize decorations = window.frameGeometry().size() - window.size();
        const QSize roomInside = room.size() - decorations;
        EXPECT_LE(window.minimumWidth(), roomInside.width());
        EXPECT_LE(window.minimumHeight(), roomInside.height());
        // The designed size wherever the screen has room for it.
        EXPECT_EQ(window.size(), designed.boundedTo(roomInside));
        EXPECT_EQ(window.minimumSize(), designedMinimum.boundedTo(roomInside));
    }

    test::MainWindowServices m_services;
};

TEST_F(WindowsFitTheScreen, TheMainWindow)
{
    MainWindow owner;
    owner.show(MainPage::home);
    QWidget* window = owner.window();
    ASSERT_NE(window, nullptr);
    expectFits(*window, {MainWindow::kWidth, MainWindow::kHeight},
               {MainWindow::kMinimumWidth, MainWindow::kMinimumHeight});
}

// The part of the window, across, in which the widget can be seen: every widget holding it
// clips it to its own rectangle.
std::pair<int, int> seenAcross(const QWidget& widget)
{
    const QWidget* window = widget.window();
    int left = 0;
    int right = window->width();
    for (const QWidget* holder = widget.parentWidget(); holder && holder != window;
         holder = holder->parentWidget()) {
        const int x = holder->mapTo(window, QPoint()).x();
        left = std::max(left, x);
        right = std::min(right, x + holder->width());
    }
    return {left, right};
}

int longestWord(const PaletteText& text)
{
    const QFontMetrics metrics(text.shownFont());
    int longest = 0;
    for (const QString& word : text.text().split(QRegularExpression(QStringLiteral("\\s+")),
                                                 Qt::SkipEmptyParts))
        longest = std::max(longest, metrics.horizontalAdvance(word));
    return longest;
}

// However narrow the screen leaves the window, its pages stand whole across it: every title and
// row label at least as wide as its longest word and every text and control within what holds
// it, with nothing to scroll sideways.
TEST_F(WindowsFitTheScreen, TheMainWindowsPagesStandWholeAcrossIt)
{
    MainWindow owner;
    owner.show(MainPage::home);
    QWidget* window = owner.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(framedOnTheScreen(*window));
    for (MainPage page : {MainPage::home, MainPage::general, MainPage::recording,
                          MainPage::privacy, MainPage::about}) {
        SCOPED_TRACE(rawValue(page).toStdString());
        owner.nav().setPage(page);
        testing::runEventLoopFor(300);
        for (QScrollArea* scroll : window->findChildren<QScrollArea*>()) {
            if (scroll->isVisible()) {
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
                    << "a sideways scroll of " << scroll->horizontalScrollBar()->maximum();
            }
        }
        for (QWidget* shown : window->findChildren<QWidget*>()) {
            const auto* text = dynamic_cast<const PaletteText*>(shown);
            const bool control =
                qobject_cast<QAbstractButton*>(shown) || qobject_cast<QComboBox*>(shown);
            if (!shown->isVisible() || (!text && !control))
                continue;
            const std::string name =
                text ? text->text().toStdString() : shown->accessibleName().toStdString();
            const auto [left, right] = seenAcross(*shown);
            const int x = shown->mapTo(window, QPoint()).x();
            EXPECT_GE(x, left) << name << " is cut at its start";
            EXPECT_LE(x + shown->width(), right) << name << " is cut at its end";
            if (text) {
                EXPECT_GE(text->width(), longestWord(*text)) << name << " is squeezed";
            }
        }
    }
}

// The scroll area that holds the widget, if one does.
QScrollArea* scrolling(const QWidget& widget)
{
    for (QWidget* holder = widget.parentWidget(); holder; holder = holder->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(holder))
            return scroll;
    return nullptr;
}

// However short the screen leaves the window, the sidebar's bottom stays whole in it: the
// settings button and every icon of the bottom row lie within the window, and each page button
// can be brought into view above them.
TEST_F(WindowsFitTheScreen, TheSidebarsBottomStaysInTheWindow)
{
    MainWindow owner;
    owner.show(MainPage::home);
    QWidget* window = owner.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(framedOnTheScreen(*window));
    QApplication::processEvents();
    auto* sidebar = testing::ownChild<Sidebar>(*window);
    ASSERT_NE(sidebar, nullptr);
    const auto inWindow = [window](const QWidget& widget) {
        return QRect(widget.mapTo(window, QPoint()), widget.size());
    };
    SCOPED_TRACE("window " + described(window->rect()));
    const QRect settings = inWindow(*sidebar->settingsButton());
    EXPECT_TRUE(window->rect().contains(settings)) << "settings at " << described(settings);
    const QList<SideIcon*> icons = testing::ownChildren<SideIcon>(*sidebar);
    ASSERT_EQ(icons.size(), 3);
    for (const SideIcon* icon : icons) {
        const QRect shown = inWindow(*icon);
        EXPECT_TRUE(icon->isVisible() && window->rect().contains(shown))
            << icon->accessibleName().toStdString() << " at " << described(shown);
    }
    for (MainPage page : {MainPage::home, MainPage::insights, MainPage::style,
                          MainPage::dictionary}) {
        SCOPED_TRACE(rawValue(page).toStdString());
        SideButton* button = sidebar->buttonFor(page);
        ASSERT_NE(button, nullptr);
        QScrollArea* scroll = scrolling(*button);
        if (scroll)
            scroll->ensureWidgetVisible(button, 0, 0);
        QApplication::processEvents();
        const QRect shown = inWindow(*button);
        const QRect seen = scroll ? inWindow(*scroll->viewport()) : window->rect();
        EXPECT_TRUE(seen.contains(shown)) << "at " << described(shown);
        EXPECT_LE(shown.bottom(), settings.top()) << "above the settings button";
    }
}

TEST_F(WindowsFitTheScreen, TheSpokenLanguagesSheet)
{
    SpokenLanguagesSheet sheet(m_services.prefs);
    sheet.show();
    const QSize designed(SpokenLanguagesSheet::kWidth, SpokenLanguagesSheet::kHeight);
    expectFits(sheet, designed, designed);
    // Its list scrolls; the done button stays whole in the sheet.
    QAbstractButton* done = nullptr;
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>())
        if (button->text() == L(QStringLiteral("vocab.done")))
            done = button;
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(sheet.rect().contains(QRect(done->mapTo(&sheet, QPoint()), done->size())));
    sheet.close();
}

TEST_F(WindowsFitTheScreen, TheFeedbackWindow)
{
    FeedbackWindow feedback;
    feedback.show();
    FeedbackView* view = feedback.view();
    ASSERT_NE(view, nullptr);
    const QSize designed(FeedbackView::kWidth, FeedbackView::kHeight);
    expectFits(*view->window(), designed, designed);
    feedback.close();
}

} // namespace
} // namespace quillon::ui
