// The result card's panel on the headless desktop, with and without a compositing manager: a
// click on the card reaches the card; one on its clear margin, where only its soft shadow is
// drawn, reaches the window below, as the window below is what the user sees there.

#include "core/Files.h"
#include "tests/support/CompositingVariants.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"
#include "ui/resultcard/EditablePanel.h"
#include "ui/resultcard/ResultCard.h"
#include "ui/resultcard/ResultCardView.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quillon::ui {
namespace {

// Counts the presses the window server gives a window: each reaches its window on screen once,
// before Qt hands it to the widget under the pointer and on to its parents.
class PressesOf : public QObject
{
public:
    explicit PressesOf(const QWidget& window)
        : m_window(window.windowHandle())
    {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched == m_window)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    const QWindow* m_window;
};

class PanelClicksDesktop : public testing::CompositingDesktop
{
protected:
    void SetUp() override
    {
        CompositingDesktop::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(m_hand, nullptr);
        ASSERT_TRUE(coverTheScreen(m_behind));
        // The cover is left alone by the window manager, so it would stay above the managed panel.
        m_behind.lower();
        const QString markdown = QStringLiteral("Move the meeting to Friday at noon.\n");
        ASSERT_TRUE(
            writeAtomically(m_folder.filePath(QStringLiteral("session.md")), markdown.toUtf8()));
        m_card = makeResultCard(markdown, m_folder.path(), {}, {.interactive = false});
        ASSERT_TRUE(m_card);
        m_panel = std::make_unique<EditablePanel>(m_card->widget());
        m_panel->adjustSize();
        m_panel->move(QGuiApplication::primaryScreen()->availableGeometry().center() -
                      m_panel->rect().center());
        m_panel->show();
        ASSERT_TRUE(testing::waitUntil([&] {
            return m_behind.windowHandle()->isExposed() && m_panel->windowHandle()->isExposed();
        }));
        // The shape follows the first painting.
        testing::runEventLoopFor(300);
    }
    void TearDown() override
    {
        if (m_hand)
            XCloseDisplay(m_hand);
    }

    // The innermost window the server has the pointer in.
    Window pointerWindow() const
    {
        Window innermost = None;
        Window under = DefaultRootWindow(m_hand);
        while (under != None) {
            innermost = under;
            Window root = None;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int buttons = 0;
            if (!XQueryPointer(m_hand, innermost, &root, &under, &rootX, &rootY, &x, &y, &buttons))
                return None;
        }
        return innermost;
    }

    // A click of the first button on the screen's pixel that holds the point, from another
    // client, once the server has the pointer there in `window`: the panel's shape, and the
    // window manager's frame shaped after it, take effect some turns later on a loaded machine,
    // and a click before went to neither window.
    void click(const QPointF& point, const QWidget& window)
    {
        const QPoint at = testing::pixelOf(point);
        XTestFakeMotionEvent(m_hand, -1, at.x(), at.y(), CurrentTime);
        XSync(m_hand, False);
        testing::waitUntil([&] { return pointerWindow() == Window(window.winId()); });
        XTestFakeButtonEvent(m_hand, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_hand, 1, False, CurrentTime);
        XFlush(m_hand);
    }

    Display* m_hand = XOpenDisplay(nullptr);
    QWidget m_behind;
    QTemporaryDir m_folder;
    std::unique_ptr<HostedResultCard> m_card;
    std::unique_ptr<EditablePanel> m_panel;
};

TEST_P(PanelClicksDesktop, TheCardTakesClicksOnItselfAndItsClearMarginPassesThemBelow)
{
    const QRectF panel(m_panel->geometry());
    const double padding = ResultCardView::kPadding;
    struct Case
    {
        const char* label;
        QPointF at;
        bool reachesTheCard;
    };
    const Case cases[] = {
        {"on the card, just inside its top edge",
         {panel.center().x(), panel.top() + padding + 4},
         true},
        {"on the clear margin left of the card",
         {panel.left() + padding / 2, panel.center().y()},
         false},
        {"on the clear margin below the card",
         {panel.center().x(), panel.bottom() - padding / 2},
         false},
    };
    PressesOf card(*m_panel);
    PressesOf below(m_behind);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int onCard = card.count, onBelow = below.count;
        click(c.at, c.reachesTheCard ? static_cast<const QWidget&>(*m_panel) : m_behind);
        ASSERT_TRUE(testing::waitUntil([&] { return card.count + below.count > onCard + onBelow; }))
            << "the click reached neither window";
        EXPECT_EQ(card.count - onCard, c.reachesTheCard ? 1 : 0);
        EXPECT_EQ(below.count - onBelow, c.reachesTheCard ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Compositing, PanelClicksDesktop, testing::eachCompositing(),
                         testing::compositingName);

} // namespace
} // namespace quillon::ui
