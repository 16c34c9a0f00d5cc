// The sidebar's bottom row and the test build's keys tag: the feedback button opens the feedback
// window; the tag follows the production build while the sidebar shows, and its link asks the
// production build to quit.
#include "ui/main/Sidebar.h"
#include "core/VirtualTime.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScreenPixels.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/support/WorkspaceOnTime.h"
#include "tests/ui/looks/PaintRecorder.h"
#include "ui/components/PageLayout.h"
#include "ui/feedback/FeedbackWindow.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Palette.h"
#include "ui/main/TestBuildKeysTag.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using quillon::testing::ScopedEnvironment;

namespace {

// The fixture's hooks and navigation outlive the sidebars, which the test bodies create and
// destroy. The workspace is built from the virtual time, so m_time has to stay declared before it.
class SidebarScene : public test::SandboxTest
{
protected:
    // With the language fixed, the texts and their widths do not follow the machine's settings.
    SidebarScene() { m_localisation.preferredLanguages = QStringList{QStringLiteral("en")}; }

    void launch(const char* bundleId, qint64 pid) { m_workspace.launch(bundleId, pid); }
    void terminate(qint64 pid) { m_workspace.terminate(pid); }

    VirtualTime m_time;
    LocalisationHooks m_localisation;
    quillon::testing::WorkspaceOnTime m_workspace{m_time};
    TestBuildHooks m_build;
    MainNav m_nav;
};

// The colour of a mark's line: its most frequent opaque colour other than the brand's dot.
QColor lineColour(BrandMark& mark)
{
    // The mark is drawn on a clear image without its window background, so every opaque pixel
    // counted below was painted by the mark itself.
    QImage shown(mark.size(), QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    mark.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    std::map<QRgb, int> counts;
    // Smoothed edge pixels are not fully opaque and drop out, so the blends along the line cannot
    // outnumber its true colour. The brand colour is left out because the dot would otherwise
    // compete with the line.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (const QRgb pixel = shown.pixel(x, y);
                qAlpha(pixel) == 255 && pixel != palette::brand().rgba())
                ++counts[pixel];
    // An invalid colour equals no real one, so a mark that painted nothing fails the caller's
    // comparison instead of crashing on an empty map.
    if (counts.empty())
        return {};
    return QColor::fromRgba(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
}

// A page's mark draws its line in the faint ink; the sidebar's logo in the ink of its name. The
// mark is a drawing, not a text: the darker tertiary ink texts take for their contrast is not
// its colour.
TEST_F(SidebarScene, TheLogosLineIsInkAndAPagesMarkFaint)
{
    // The appearance is never set on the window: only the palette's window colour differs between
    // the rows, and the widgets have to tell light from dark by it. The appearance in the row
    // serves to look up the expected ink.
    const struct
    {
        Appearance appearance;
        QRgb window;
        QRgb faint;
    } cases[] = {
        {Appearance::light, 0xEEEBE5, 0x8F8B83},
        {Appearance::dark, 0x0B0B0C, 0x7E7A73},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance == Appearance::dark ? "dark" : "light");
        QWidget window;
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, QColor(c.window));
        window.setPalette(colours);
        auto* sidebar = new Sidebar(m_nav, &window);
        auto* page = new BrandMark(40, &window);
        window.show();
        QCoreApplication::processEvents();
        BrandMark* logo = nullptr;
        // The search stays inside the sidebar, so the page's mark, a child of the window, is not
        // found. dynamic_cast finds the class whether or not it has a Qt meta-object of its own.
        for (QWidget* child : sidebar->findChildren<QWidget*>())
            if (auto* mark = dynamic_cast<BrandMark*>(child))
                logo = mark;
        ASSERT_TRUE(logo && !logo->empty());
        EXPECT_EQ(lineColour(*logo), palette::kInk.resolve(c.appearance));
        // The constants carry no alpha byte. QColor's constructor from a QRgb ignores alpha and
        // makes the colour opaque, so the comparison with an opaque pixel holds.
        EXPECT_EQ(lineColour(*page), QColor(c.faint));
    }
}

TEST_F(SidebarScene, TheBottomRowIsCommunityFeedbackHelpAndFeedbackOpensItsWindow)
{
    Sidebar sidebar(m_nav);
    SideIcon* feedback = sidebar.feedbackButton();
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->shownIcon(), Icon::feedback);
    EXPECT_EQ(feedback->toolTip(), L(QStringLiteral("main.sidebar.feedback")));
    EXPECT_EQ(feedback->accessibleName(), feedback->toolTip());

    std::vector<QString> row;
    QHBoxLayout* links = nullptr;
    // Nested layouts are children of the layout that holds them, so the bottom row can be found as
    // the one that directly contains the feedback button, without the sidebar having to expose it.
    for (auto* layout : sidebar.layout()->findChildren<QHBoxLayout*>())
        if (layout->indexOf(feedback) >= 0)
            links = layout;
    ASSERT_TRUE(links);
    // Layout order is the order seen on screen. A spacer has no widget, so its cast gives null and
    // it is skipped.
    for (int i = 0; i < links->count(); ++i)
        if (auto* button = dynamic_cast<SideIcon*>(links->itemAt(i)->widget()))
            row.push_back(button->toolTip());
    EXPECT_EQ(row, (std::vector<QString>{L(QStringLiteral("main.sidebar.communityHelp")),
                                         L(QStringLiteral("main.sidebar.feedback")),
                                         L(QStringLiteral("main.sidebar.help"))}));

    // The feedback window is shared by the whole process. One left open by an earlier test would
    // make the checks after the click pass without the click doing anything.
    ASSERT_EQ(FeedbackWindow::shared().window(), nullptr);
    feedback->click();
    ASSERT_NE(FeedbackWindow::shared().window(), nullptr);
    EXPECT_TRUE(FeedbackWindow::shared().window()->isVisible());
    FeedbackWindow::shared().close();
    // Widgets given to deleteLater are destroyed when an event loop runs, and none does here.
    // Sending the deferred deletions by hand keeps a closed window from lingering into the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a button draws on nothing.
QImage drawnAlone(QWidget& button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The window background is left out, so the places the button does not paint keep alpha 0. The
    // checks for a clear or partly covered fill read that alpha.
    button.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The bottom row's icons: a 38 × 34 frame, the glyph inked, a fill at 70 % under the pointer
// only, and like the page buttons drawn at 98 % while held.
TEST_F(SidebarScene, TheBottomIconsLightAFaintFillUnderThePointerAndShrinkWhileHeld)
{
    quillon::testing::ReducedMotion still;
    QWidget window;
    auto* sidebar = new Sidebar(m_nav, &window);
    window.show();
    SideIcon& icon = *sidebar->feedbackButton();
    EXPECT_EQ(icon.size(), QSize(38, 34));
    const QPoint corner(6, 3);
    // Alpha 0 here also shows that the glyph does not reach this point, so what appears under the
    // pointer can only be the fill.
    EXPECT_EQ(drawnAlone(icon).pixelColor(corner).alpha(), 0) << "clear while the pointer is away";
    // The enter event is made by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(&icon, &enter);
    const QColor lit = drawnAlone(icon).pixelColor(corner);
    const QColor fill = palette::kFill.in(icon);
    // The fill's strength is read from alpha and its colour separately on the next line:
    // pixelColor undoes the premultiplication, so the colour comes back as if it were opaque.
    EXPECT_NEAR(lit.alphaF(), 0.7, 0.02);
    EXPECT_TRUE(quillon::testing::nearColour(lit, fill)) << lit.name().toStdString();
    QColor ink;
    const QImage drawn = drawnAlone(icon);
    // Looks for the darkest opaque pixel, which in the light appearance is the core of the glyph's
    // strokes. The fill, at 70 %, is not opaque and is passed over. Lightness ends at 255, so the
    // starting value of 256 lets the first opaque pixel in.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (const QColor pixel = drawn.pixelColor(x, y);
                pixel.lightness() < (ink.isValid() ? ink.lightness() : 256) && pixel.alpha() == 255)
                ink = pixel;
    EXPECT_TRUE(quillon::testing::nearColour(ink, palette::kInk.in(icon), 12))
        << ink.name().toStdString();
    // The two buttons have different types; the casts give the list the single element type it
    // needs.
    for (PaintedButton* button : {static_cast<PaintedButton*>(&icon),
                                  static_cast<PaintedButton*>(sidebar->settingsButton())}) {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(button, &press);
        EXPECT_DOUBLE_EQ(button->scale(), 0.98) << button->accessibleName().toStdString();
        // Let go off the button: held is all this looks at, and a click would open its window.
        const QPointF off(-20, -20);
        QMouseEvent release(QEvent::MouseButtonRelease, off, button->mapToGlobal(off),
                            Qt::LeftButton, {}, {});
        QApplication::sendEvent(button, &release);
    }
}

TEST_F(SidebarScene, TheKeysTagShowsOnlyWhileTheTestBuildHasYieldedItsKeysOrWhenForced)
{
    struct Case
    {
        const char* label;
        bool testBuild;
        bool productionRuns;
        std::optional<QByteArray> forced;
        bool shown;
    };
    // The first three rows show that both conditions are needed: being the test build and the
    // production build running. The last two show that the environment variable overrides them,
    // but only with the value 1.
    const std::vector<Case> cases = {
        {"test build, production running", true, true, std::nullopt, true},
        {"test build alone", true, false, std::nullopt, false},
        {"production build beside another", false, true, std::nullopt, false},
        {"forced for a preview", false, false, "1", true},
        {"forced by another value", false, false, "true", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // These hooks take the place of the fixture's for one round and go at its end, so no row
        // sees the bundle or the processes of the one before.
        TestBuildHooks build;
        build.bundleId =
            c.testBuild ? TestBuild::testBundleId() : TestBuild::productionBundleId();
        platform::sim::SimWorkspace workspace;
        // Declared after the workspace it puts in force, so it is destroyed first and the
        // workspace is not in use when it goes.
        platform::ScopedWorkspace scoped(workspace);
        if (c.productionRuns)
            workspace.launch({.bundleId = "quillon.mac", .pid = 41});
        // The production build is launched before the observation begins, so this covers one that
        // is already running. The next test covers one that starts later.
        TestBuild::observeProductionApp();
        ScopedEnvironment forced("QUILLON_PREVIEW_TESTTAG", c.forced);
        QWidget window;
        auto* sidebar = new Sidebar(m_nav, &window);
        window.show();
        EXPECT_EQ(sidebar->keysTag()->isVisible(), c.shown);
    }
}

TEST_F(SidebarScene, TheTagFollowsTheProductionBuildAndItsLinkAsksItToQuit)
{
    // The bundle has to be set before the observation starts and the sidebar is built, since the
    // tag concerns the test build alone.
    m_build.bundleId = TestBuild::testBundleId();
    TestBuild::observeProductionApp();
    QWidget window;
    auto* sidebar = new Sidebar(m_nav, &window);
    window.show();
    TestBuildKeysTag* tag = sidebar->keysTag();
    EXPECT_FALSE(tag->isVisible());

    launch("quillon.mac", 41);
    ASSERT_TRUE(tag->isVisible()) << "the tag appears when the production build starts";
    EXPECT_EQ(tag->toolTip(), L(QStringLiteral("test.keysYielded")));
    EXPECT_EQ(tag->quitButton()->text(), L(QStringLiteral("test.quitShort")));
    tag->quitButton()->click();
    // The click leaves one request, for the process launched as 41. The simulated process does not
    // end by itself: the test ends it below, as the production build would when it complies.
    EXPECT_EQ(m_workspace.terminateRequests(), (std::vector<qint64>{41}));

    terminate(41);
    EXPECT_FALSE(tag->isVisible()) << "and goes with it";
}

TEST_F(SidebarScene, ALongLineShrinksToFourFifthsBeforeItIsCut)
{
    // The tag is forced on, so its text can be measured without simulating a running production
    // build.
    ScopedEnvironment forced("QUILLON_PREVIEW_TESTTAG", "1");
    const int full = systemFont(TestBuildKeysTag::kTextSize).pixelSize();
    struct Case
    {
        const char* label;
        int width;
        int smallest;
        int largest;
    };
    // The smallest size is rounded up, so the text never falls below the allowed share. At a
    // shrink of four fifths a full size of 11 would give 8.8 and so 9.
    const std::vector<Case> cases = {
        {"room enough", 600, full, full},
        {"far too short", 90, int(std::ceil(full * TestBuildKeysTag::kTextShrink)),
         int(std::ceil(full * TestBuildKeysTag::kTextShrink))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestBuildKeysTag tag;
        tag.resize(c.width, TestBuildKeysTag::kHeight);
        tag.show();
        // The resize and show events have to be handled before the font is read, because it
        // depends on the width.
        QCoreApplication::processEvents();
        const int size = tag.lineFont().pixelSize();
        EXPECT_GE(size, c.smallest);
        EXPECT_LE(size, c.largest);
    }
}

// A page title a little too long for its button shrinks only as far as it must and is drawn whole;
// one too long even at three quarters of its size is cut at that size.
TEST_F(SidebarScene, APageTitleShrinksOnlyAsFarAsItMustBeforeItIsCut)
{
    const QString title = QStringLiteral("Wörterbuch und Vokabeln");
    const QFont full = systemFont(SideButton::kTitleSize);
    // The case that still fits is built from the title's measured width at 14 pixels, so it holds
    // whatever font the machine supplies.
    const double room14 = QFontMetricsF(resized(full, 14)).horizontalAdvance(title);
    // The title's room: the button less its insets, the icon's frame and the gap after it.
    const int chrome = 2 * SideButton::kPadding + int(SideButton::kIconFrame) + SideButton::kSpacing;
    const int least = int(std::lround(SideButton::kTitleSize * SideButton::kTitleShrink));
    struct Case
    {
        const char* label;
        int width;
        bool whole;
    };
    // The first width leaves the title its width at 14 pixels, rounded up, and one pixel more, so
    // 14 surely fits. The second leaves it 90 pixels, meant to be too few even at the smallest
    // size.
    const std::vector<Case> cases = {
        {"a little too long", chrome + int(std::ceil(room14)) + 1, true},
        {"far too long", chrome + 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SideButton button(Icon::dictionary, title);
        button.resize(c.width, SideButton::kHeight);
        // The recorder keeps the text and font size that were really painted, so a title cut short
        // is seen as a different string.
        test::PaintRecorder recorder(button.size());
        button.render(&recorder);
        ASSERT_EQ(recorder.texts().size(), 1u);
        const test::PaintedText& drawn = recorder.texts().front();
        const double room = c.width - chrome;
        const int size = int(std::lround(drawn.pixelSize));
        if (c.whole) {
            EXPECT_EQ(drawn.text, title) << "cut";
            // Fitting at this size and not at one pixel more proves it the largest whole size that
            // fits. If 14 fits and 15 does not, 14 is the one accepted answer.
            EXPECT_LE(QFontMetricsF(resized(full, size)).horizontalAdvance(title), room);
            EXPECT_GT(QFontMetricsF(resized(full, size + 1)).horizontalAdvance(title), room)
                << "smaller than it must be: " << size;
        } else {
            // The shrinking has to stop at the limit first; only then may the text lose letters.
            EXPECT_EQ(size, least);
            EXPECT_NE(drawn.text, title);
        }
    }
}

} // namespace

namespace {

// A sidebar too short for its page buttons fades the one it cuts into the column's colour at the
// cut, so that it reads as going on; scrolled to its end, or by the keyboard's focus, the list
// shows the button whole.
TEST_F(SidebarScene, AShortSidebarFadesTheButtonItCutsAndScrollsItInForTheKeyboard)
{
    QWidget window;
    applyAppearance(window, Appearance::light);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sidebar = new Sidebar(m_nav, &window);
    layout->addWidget(sidebar);
    // Selecting the page gives its button a fill, and the fade is measured as that fill passing
    // into the column's colour.
    m_nav.setPage(MainPage::dictionary);
    window.show();
    SideButton* cut = sidebar->buttonFor(MainPage::dictionary);
    ASSERT_TRUE(cut);
    QScrollArea* scroll = nullptr;
    // The climb from the button through its parents ends at the first scroll area, or at null if
    // there is none.
    for (QWidget* holder = cut->parentWidget(); holder && !scroll; holder = holder->parentWidget())
        scroll = qobject_cast<QScrollArea*>(holder);
    ASSERT_TRUE(scroll) << "the page buttons scroll";
    // The button and the viewport have different parents, so both are mapped into the window to be
    // compared. QRect::bottom() is the last row inside, not the one after it.
    const auto inWindow = [&window](const QWidget& widget) {
        return QRect(widget.mapTo(&window, QPoint()), widget.size());
    };
    // The window's height at which the list's bottom edge cuts the selected button well below
    // its top.
    constexpr int kShownOfIt = 30;
    bool found = false;
    // The height is searched for because the position of the button depends on the sizes above it.
    // For a button from row 300 to 339, an edge from 330 to 336 is accepted: at least 30 rows down
    // and clear of its end.
    for (int height = 200; height < 500 && !found; ++height) {
        window.resize(Sidebar::kWidth, height);
        QApplication::processEvents();
        const QRect button = inWindow(*cut);
        const int edge = inWindow(*scroll->viewport()).bottom();
        found = edge >= button.top() + kShownOfIt && edge < button.bottom() - 2;
    }
    ASSERT_TRUE(found);
    const QColor column = palette::kSidebar.in(*sidebar);
    const QColor fill = palette::kFill.in(*sidebar);
    // If the two colours were nearly alike, the checks of the fade would pass whether or not it
    // was drawn.
    ASSERT_FALSE(quillon::testing::nearColour(column, fill, 4));
    const QRect button = inWindow(*cut);
    const int x = button.left() + 8; // on the selection's fill, short of the icon
    const int edge = inWindow(*scroll->viewport()).bottom();
    QImage shown = window.grab().toImage();
    // The last visible row must be the column's colour, while four rows below the button's top the
    // fill is untouched: the fade belongs to the cut and does not dim the whole button.
    EXPECT_TRUE(quillon::testing::nearColour(shown.pixelColor(x, edge), column, 6))
        << "at the cut: " << shown.pixelColor(x, edge).name().toStdString();
    EXPECT_TRUE(quillon::testing::nearColour(shown.pixelColor(x, button.top() + 4), fill, 2))
        << "above the fade: " << shown.pixelColor(x, button.top() + 4).name().toStdString();

    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect scrolled = inWindow(*cut);
    // The next pixel is read from the grabbed window, so it means something only if the button's
    // lower end is in view.
    ASSERT_LE(scrolled.bottom(), inWindow(*scroll->viewport()).bottom());
    shown = window.grab().toImage();
    const QPoint low(x, scrolled.bottom() - 3);
    EXPECT_TRUE(quillon::testing::nearColour(shown.pixelColor(low), fill, 2))
        << "at its end the list fades nothing: " << shown.pixelColor(low).name().toStdString();

    // Back at the top, the keyboard's focus brings the cut button into view with its ring.
    scroll->verticalScrollBar()->setValue(0);
    // A widget receives the keyboard focus only in an active window, so the focus is set after the
    // wait.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    cut->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Merely bringing the button into view could stop short of the end; reaching the maximum
    // leaves room for the focus ring as well.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    EXPECT_LE(inWindow(*cut).bottom(), inWindow(*scroll->viewport()).bottom());
}

} // namespace
