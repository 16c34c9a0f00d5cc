// The onboarding by the keyboard alone, on a real (headless) X display: the keys are typed
// through XTest and reach the window as a keyboard's do. Tab lands on the page's controls in
// reading order and then on the footer's buttons, and each control it lands on shows a ring on
// the screen; Return presses the page's main button; Space presses the control Tab reached (the
// sign-in button asks the controller for the browser, which records the address here instead);
// the interface-language picker keeps the focus while Down walks the languages, though every
// choice builds the page anew in the new language, and a chip keeps it when Space toggles it.
#include "onboarding/ImproveRow.h"
#include "onboarding/LanguageStep.h"
#include "onboarding/Onboarding.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingFrame.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/OnboardingView.h"
#include "pointing/PointerColor.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "ui/components/Buttons.h"
#include "ui/components/Popover.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SignInButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

// Xlib last: its macros would break the Qt headers.
#include "tests/ui/desktop/XTestTyping.h"

#include <X11/keysym.h>

namespace {

using namespace quillon;
using namespace quillon::onboarding;
using quillon::testing::kDeadlineMs;
using quillon::testing::runEventLoopFor;
using quillon::testing::typeChord;
using quillon::testing::waitUntil;

const QStringList kStepMarkers = {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                                  "onboardingStepV5", "onboardingStepV6"};

// Pixels of the screen within this distance of the ring's colour count as the ring.
constexpr int kColourTolerance = 40;

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <=
           kColourTolerance;
}

class OnboardingKeys : public ::testing::Test
{
protected:
    OnboardingKeys()
    {
        for (const QString& marker : kStepMarkers)
            scene.defaults->setBool(marker, true);
        scene.defaults->setStringArray("spokenLanguages", {"en"});
    }
    ~OnboardingKeys() override
    {
        setUILanguage(QStringLiteral("en"));
        controller.reset();
        QApplication::processEvents();
    }

    // The window at the step, shown and active, with the keyboard's focus in it.
    void open(Step step, bool signedIn = true)
    {
        scene.account().setSignedIn(signedIn);
        scene.defaults->setInteger("onboardingStep", rawValue(step));
        controller = std::make_unique<Onboarding>(scene.account());
        controller->neighbours.showMainWindow = [] {};
        controller->neighbours.openURL = [this](const QUrl& url) { opened.append(url); };
        controller->show();
        QWidget* window = controller->window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kDeadlineMs));
        runEventLoopFor(200);
    }

    OnboardingView& view() { return *controller->view(); }
    Footer& footer() { return *view().footer(); }

    // Types the keys as a keyboard does and lets the window take them.
    void type(std::initializer_list<KeySym> keys)
    {
        ASSERT_TRUE(typeChord(keys));
        runEventLoopFor(150);
        scene.time.runPending();
        QApplication::processEvents();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // How many pixels on the screen, in the band a few pixels around the control, are of the
    // ring's colour: read back from the X server, as the user sees it.
    int ringPixels(const QWidget& control)
    {
        const QColor ring = palette::kBlue.in(control);
        const QRect inner(control.mapToGlobal(QPoint(0, 0)), control.size());
        const QRect outer = inner.adjusted(-5, -5, 5, 5);
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, outer.x(), outer.y(), outer.width(),
                                             outer.height())
                                .toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!inner.contains(outer.topLeft() + QPoint(x, y)) &&
                    near(shot.pixelColor(x, y), ring))
                    ++count;
        return count;
    }

    // The control has a ring around most of its edge.
    void expectRing(const QWidget& control, const std::string& name)
    {
        const int edge = control.width() + control.height();
        EXPECT_GT(ringPixels(control), edge) << name << " shows no ring";
    }

    test::AccountScene scene;
    std::unique_ptr<Onboarding> controller;
    QList<QUrl> opened;
};

QString nameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(nothing)");
    if (const auto* button = dynamic_cast<const QAbstractButton*>(widget))
        return button->text();
    return widget->accessibleName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->accessibleName();
}

TEST_F(OnboardingKeys, TabGoesDownThePageThenAlongTheFooterAndRingsEachControl)
{
    ASSERT_NO_FATAL_FAILURE(open(Step::languages));
    // The page's controls in reading order: the picker, then the chips row by row.
    QList<QWidget*> controls;
    for (QWidget* widget : controller->window()->findChildren<QWidget*>()) {
        if (dynamic_cast<LanguageChip*>(widget) || dynamic_cast<QComboBox*>(widget))
            controls.append(widget);
    }
    std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0));
        const QPoint pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    ASSERT_GT(controls.size(), 4);
    controls << footer().backButton() << footer().mainButton();

    // Round to the picker, whatever held the focus first; from there Tab walks the page.
    for (int tabs = 0; focused() != controls.first() && tabs < 3 * controls.size(); ++tabs)
        ASSERT_NO_FATAL_FAILURE(type({XK_Tab}));
    for (qsizetype i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(nameOf(controls.at(i)).toStdString());
        ASSERT_EQ(focused(), controls.at(i)) << "Tab reached " << nameOf(focused()).toStdString();
        expectRing(*controls.at(i), nameOf(controls.at(i)).toStdString());
        ASSERT_NO_FATAL_FAILURE(type({XK_Tab}));
    }
    // Shift+Tab goes back the same way.
    ASSERT_NO_FATAL_FAILURE(type({XK_Shift_L, XK_Tab}));
    EXPECT_EQ(focused(), controls.last()) << nameOf(focused()).toStdString();
}

TEST_F(OnboardingKeys, ReturnPressesTheMainButtonAndSpaceTheOneTabReached)
{
    ASSERT_NO_FATAL_FAILURE(open(Step::welcome));
    ASSERT_NO_FATAL_FAILURE(type({XK_Return}));
    EXPECT_EQ(controller->model().step(), Step::signIn) << "Return pressed Start";
    ASSERT_NO_FATAL_FAILURE(type({XK_Return}));
    EXPECT_EQ(controller->model().step(), Step::microphone) << "Return pressed Continue";

    // Signed out, Continue waits for the sign-in: Return does nothing, and Space presses the
    // provider button Tab reached.
    controller.reset();
    ASSERT_NO_FATAL_FAILURE(open(Step::signIn, /*signedIn=*/false));
    ASSERT_NO_FATAL_FAILURE(type({XK_Return}));
    EXPECT_EQ(controller->model().step(), Step::signIn);
    EXPECT_TRUE(opened.isEmpty());
    const auto providers = controller->window()->findChildren<QWidget*>();
    QWidget* google = nullptr;
    for (QWidget* widget : providers)
        if (auto* button = dynamic_cast<ui::ProviderButton*>(widget); button && !google)
            google = button;
    ASSERT_TRUE(google);
    for (int tabs = 0; focused() != google && tabs < 10; ++tabs)
        ASSERT_NO_FATAL_FAILURE(type({XK_Tab}));
    ASSERT_EQ(focused(), google) << nameOf(focused()).toStdString();
    expectRing(*google, "the first provider button");
    ASSERT_NO_FATAL_FAILURE(type({XK_space}));
    EXPECT_EQ(opened.size(), 1) << "Space pressed the button the ring showed";
}

TEST_F(OnboardingKeys, ThePickerKeepsTheFocusWhileDownWalksTheLanguages)
{
    ASSERT_NO_FATAL_FAILURE(open(Step::languages));
    const auto picker = [this]() -> QComboBox* {
        const auto pickers = controller->window()->findChildren<QComboBox*>();
        for (QComboBox* found : pickers)
            if (found->isVisible())
                return found;
        return nullptr;
    };
    ASSERT_TRUE(picker());
    for (int tabs = 0; focused() != picker() && tabs < 30; ++tabs)
        ASSERT_NO_FATAL_FAILURE(type({XK_Tab}));
    ASSERT_EQ(focused(), picker());
    const int start = picker()->currentIndex();
    constexpr int kPresses = 4;
    for (int i = 1; i <= kPresses; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(type({XK_Down}));
        ASSERT_TRUE(waitUntil([&] { return picker() && focused() == picker(); }))
            << "the focus is on " << nameOf(focused()).toStdString();
        EXPECT_EQ(picker()->currentIndex(), start + i);
    }
    EXPECT_EQ(scene.defaults->string("uiLanguage"),
              picker()->itemData(start + kPresses).toString());
    expectRing(*picker(), "the picker");
}

TEST_F(OnboardingKeys, SpaceTogglesAChipAndTheFocusStaysOnIt)
{
    ASSERT_NO_FATAL_FAILURE(open(Step::languages));
    const auto chip = [this](const QString& code) -> LanguageChip* {
        for (QWidget* widget : controller->window()->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<LanguageChip*>(widget);
                found && found->isVisible() && found->code() == code)
                return found;
        return nullptr;
    };
    ASSERT_TRUE(chip("de"));
    for (int tabs = 0; focused() != chip("de") && tabs < 40; ++tabs)
        ASSERT_NO_FATAL_FAILURE(type({XK_Tab}));
    ASSERT_EQ(focused(), chip("de"));
    ASSERT_NO_FATAL_FAILURE(type({XK_space}));
    EXPECT_TRUE(scene.defaults->stringArray("spokenLanguages")->contains("de"));
    ASSERT_TRUE(waitUntil([&] { return chip("de") && focused() == chip("de"); }))
        << "the focus is on " << nameOf(focused()).toStdString();
    EXPECT_TRUE(chip("de")->isChecked());
    expectRing(*chip("de"), "the chip");
}

TEST_F(OnboardingKeys, TheSensitivitySliderStoresWhatTheKeysSet)
{
    scene.defaults->setDouble("pointerSensitivity2", 0.5);
    ASSERT_NO_FATAL_FAILURE(open(Step::learn));
    QSlider* slider = nullptr;
    for (QSlider* found : controller->window()->findChildren<QSlider*>())
        if (found->isVisible() && found->accessibleName() == L("sensitivity.title"))
            slider = found;
    ASSERT_TRUE(slider) << "the pointing page has its sensitivity slider";
    for (int tabs = 0; focused() != slider && tabs < 30; ++tabs)
        ASSERT_NO_FATAL_FAILURE(type({XK_Tab}));
    ASSERT_EQ(focused(), slider) << nameOf(focused()).toStdString();
    expectRing(*slider, "the slider");
    const auto caption = [this] {
        for (QLabel* label : controller->window()->findChildren<QLabel*>())
            if (label->isVisible() && label->accessibleName().startsWith(L("sensitivity.title")))
                return label->accessibleName();
        return QString();
    };
    ASSERT_NO_FATAL_FAILURE(type({XK_End}));
    EXPECT_EQ(scene.defaults->doubleValue("pointerSensitivity2"), 1.0);
    EXPECT_EQ(caption(), L("sensitivity.title") + QStringLiteral(" · ") + sensitivityHint(1.0));
    ASSERT_NO_FATAL_FAILURE(type({XK_Home}));
    EXPECT_EQ(scene.defaults->doubleValue("pointerSensitivity2"), 0.0);
    ASSERT_NO_FATAL_FAILURE(type({XK_Right}));
    EXPECT_GT(scene.defaults->doubleValue("pointerSensitivity2"), 0.0) << "an arrow moves it too";
    EXPECT_EQ(caption(), L("sensitivity.title") + QStringLiteral(" · ") +
                             sensitivityHint(scene.defaults->doubleValue("pointerSensitivity2")));
}

// The details that the contribution sentence opens go at Escape, typed as a keyboard does, and
// the keyboard is back in the window that opened them.
TEST_F(OnboardingKeys, EscapeClosesTheDetailsPopup)
{
    ASSERT_NO_FATAL_FAILURE(open(Step::welcome));
    QWidget* window = controller->window();
    auto* content = new QWidget;
    content->setFixedSize(200, 120);
    ui::Popover popup(content, ui::Popover::ArrowEdge::top,
                      {.fill = palette::kCard, .border = palette::kLine});
    popup.showAt(*footer().mainButton(), 4);
    ASSERT_TRUE(waitUntil([&] { return popup.isVisible(); }));
    runEventLoopFor(200);
    ASSERT_NO_FATAL_FAILURE(type({XK_Escape}));
    EXPECT_TRUE(waitUntil([&] { return !popup.isVisible(); })) << "Escape closes it";
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
}

// The contribution sentence's "What is shared" link, reached by Tab, opens the details at Space.
TEST_F(OnboardingKeys, SpaceOnTheFocusedDetailsLinkOpensTheDetails)
{
    OnboardingModel model{OnboardingModel::Hooks{}};
    ui::Prefs prefs;
    QWidget window;
    auto* row = new ImproveRow(model, prefs, &window);
    row->setFixedWidth(360);
    window.resize(400, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kDeadlineMs));
    row->toggle()->setFocus(Qt::TabFocusReason);
    ASSERT_NO_FATAL_FAILURE(type({XK_Tab}));
    ASSERT_TRUE(waitUntil([&] { return row->sentence()->hasFocus(); }))
        << "Tab from the switch reaches the link";
    ASSERT_NO_FATAL_FAILURE(type({XK_space}));
    EXPECT_TRUE(waitUntil([&] { return row->details() != nullptr; }));
    if (row->details())
        row->details()->hide();
}

} // namespace
