// The onboarding's controller and window on the simulated desktop, offscreen: the launch
// decision, the sign-in reopening and the end of a sign-in-only visit, the footer's rules and
// buttons, the sign-in step's states and the language chips, clicked as a user clicks them.
#include "onboarding/DemoShot.h"
#include "onboarding/LanguageStep.h"
#include "onboarding/LearnPointVisual.h"
#include "onboarding/ListeningBars.h"
#include "onboarding/Onboarding.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingFrame.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PasteLineDemo.h"
#include "onboarding/PracticeField.h"
#include "onboarding/SignInStep.h"
#include "services/L.h"
#include "tests/account/AccountTestSupport.h"
#include "ui/PointerTryArea.h"
#include "ui/ResultCard.h"
#include "ui/SignInButtons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

// The widgets of a kind in the window (the onboarding's widgets carry no meta-object of their
// own, so findChildren cannot tell them apart).
template<typename T> QList<T*> widgetsIn(QWidget* window)
{
    QList<T*> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (auto* typed = dynamic_cast<T*>(widget))
            found.append(typed);
    }
    return found;
}

const QStringList kStepMarkers = {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                                  "onboardingStepV5", "onboardingStepV6"};

class OnboardingScene : public ::testing::Test
{
protected:
    OnboardingScene()
    {
        for (const QString& marker : kStepMarkers)
            scene.defaults->setBool(marker, true);
    }
    ~OnboardingScene() override
    {
        controller.reset();
        QApplication::processEvents();
    }

    Onboarding& onboarding()
    {
        if (!controller) {
            controller = std::make_unique<Onboarding>(scene.account());
            controller->neighbours.showMainWindow = [this] { ++mainWindowShown; };
            controller->neighbours.openURL = [this](const QUrl& url) { opened.append(url); };
        }
        return *controller;
    }

    // The footer's main button, as the user sees it.
    OnboardingButton* mainButton() { return onboarding().view()->footer()->mainButton(); }

    void settle()
    {
        scene.time.advance(0.1);
        QApplication::processEvents();
    }

    test::AccountScene scene;
    std::unique_ptr<Onboarding> controller;
    int mainWindowShown = 0;
    QList<QUrl> opened;
};

TEST_F(OnboardingScene, TheLaunchDecision)
{
    struct Case
    {
        const char* label;
        bool featureAccount;
        bool signedIn;
        bool done;
        bool open;
        std::optional<Step> stored;
        bool shows;
        Step step;
        bool signInOnly;
    };
    const Case cases[] = {
        {"first launch signed out: welcome, no sign-in-only visit", true, false, false, false,
         std::nullopt, true, Step::welcome, false},
        {"first launch with the account off", false, false, false, false, std::nullopt, true,
         Step::welcome, false},
        {"done, closed, signed in: nothing", true, true, true, false, Step::tryIt, false,
         Step::tryIt, false},
        {"done and open at quit: reopens there", true, true, true, true, Step::languages, true,
         Step::languages, false},
        {"quit mid-way: reopens at the stored step", false, false, false, true, Step::screen, true,
         Step::screen, false},
        {"done and signed out: a sign-in-only visit", true, false, true, false, Step::tryIt, true,
         Step::signIn, true},
        {"mid-way and signed out: sign-in, then back", true, false, false, true, Step::dictate,
         true, Step::signIn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        controller.reset();
        scene.defaults->setBool("featureAccount", c.featureAccount);
        scene.defaults->setBool("onboardingDone", c.done);
        scene.defaults->setBool("onboardingOpen", c.open);
        scene.defaults->remove("onboardingResume");
        scene.defaults->setInteger("onboardingStep", c.stored ? rawValue(*c.stored) : 0);
        scene.account().setSignedIn(c.signedIn);
        onboarding().launch();
        EXPECT_EQ(onboarding().windowVisible(), c.shows);
        EXPECT_EQ(onboarding().model().step(), c.step);
        EXPECT_EQ(onboarding().model().signInOnly(), c.signInOnly);
        EXPECT_EQ(scene.defaults->boolValue("onboardingOpen"), c.shows || c.open);
    }
}

TEST_F(OnboardingScene, ASignInOnlyVisitEndsWithTheSignInAndClosesTheWindow)
{
    scene.defaults->setBool("onboardingDone", true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().promptSignIn();
    ASSERT_TRUE(onboarding().windowVisible());
    EXPECT_FALSE(mainButton()->isEnabled()) << "Continue waits for the sign-in";
    EXPECT_FALSE(onboarding().view()->footer()->backButton()->isVisible());

    scene.account().setSignedIn(true);
    EXPECT_TRUE(mainButton()->isEnabled());
    mainButton()->click();
    settle();
    EXPECT_FALSE(onboarding().windowVisible());
    EXPECT_EQ(onboarding().model().step(), Step::tryIt) << "the stored step is the resume point";
    EXPECT_FALSE(scene.defaults->contains("onboardingResume"));
    EXPECT_FALSE(scene.defaults->boolValue("onboardingOpen"));
    EXPECT_EQ(mainWindowShown, 0);
}

TEST_F(OnboardingScene, ClosingASignInOnlyVisitForgetsItAndTheNextLaunchDoesNotResume)
{
    scene.defaults->setBool("onboardingDone", true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::learn));
    onboarding().promptSignIn();
    ASSERT_TRUE(onboarding().model().signInOnly());
    onboarding().window()->close();
    settle();
    EXPECT_FALSE(onboarding().model().signInOnly());
    EXPECT_FALSE(scene.defaults->contains("onboardingResume"));
    EXPECT_FALSE(scene.defaults->boolValue("onboardingOpen"));
}

TEST_F(OnboardingScene, APromptWhileTheWindowIsOpenOnlyMovesToSignIn)
{
    scene.defaults->setInteger("onboardingStep", rawValue(Step::microphone));
    scene.account().setSignedIn(true);
    onboarding().show();
    scene.account().setSignedIn(false);
    onboarding().promptSignIn();
    EXPECT_EQ(onboarding().model().step(), Step::signIn);
    EXPECT_FALSE(onboarding().model().signInOnly());
    scene.account().setSignedIn(true);
    mainButton()->click();
    EXPECT_EQ(onboarding().model().step(), Step::microphone) << "back where the prompt came";
    EXPECT_TRUE(onboarding().windowVisible());
}

TEST_F(OnboardingScene, FinishingArmsTheHomeWelcomeOnceAndOpensTheMainWindow)
{
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().show();
    ASSERT_EQ(mainButton()->text(), L("onb.skip")) << "no try-it result yet";
    mainButton()->click();
    settle();
    EXPECT_TRUE(scene.defaults->boolValue("onboardingDone"));
    EXPECT_TRUE(scene.defaults->boolValue("homeWelcome"));
    EXPECT_GT(scene.defaults->doubleValue("homeWelcomeSince"), 0);
    EXPECT_EQ(mainWindowShown, 1);
    EXPECT_FALSE(onboarding().windowVisible());

    // A window opened after the onboarding was done arms no welcome, even when none was armed.
    scene.defaults->remove("homeWelcome");
    scene.defaults->remove("homeWelcomeShown");
    onboarding().show();
    onboarding().model().finishSetup();
    EXPECT_FALSE(scene.defaults->contains("homeWelcome"));
    EXPECT_EQ(mainWindowShown, 2);
}

TEST_F(OnboardingScene, ATryItDictationRecordsItsResultAndMarksTheOnboardingDone)
{
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::learn));
    onboarding().show();
    onboarding().dictationFinished(true, "/nowhere");
    EXPECT_EQ(onboarding().model().tryResult(), TryResult::none) << "not on the try-it step";
    EXPECT_FALSE(scene.defaults->boolValue("onboardingDone"));
    onboarding().model().advanceAfterSignIn();
    onboarding().dictationFinished(false, "/nowhere");
    EXPECT_EQ(onboarding().model().tryResult(), TryResult::copied);
    EXPECT_TRUE(scene.defaults->boolValue("onboardingDone"));
    EXPECT_EQ(mainButton()->text(), L("onb.done"));
}

TEST_F(OnboardingScene, TheFooterFollowsTheStepsRules)
{
    struct Case
    {
        Step step;
        PermissionState permissions;
        QStringList spoken;
        bool back;
        bool skip;
        QString main;
        bool enabled;
    };
    const Case cases[] = {
        {Step::welcome, {}, {}, false, false, L("onb.start"), true},
        {Step::signIn, {}, {}, true, false, L("onb.continue"), false},
        {Step::microphone, {}, {}, true, true, L("onb.continue"), false},
        {Step::microphone, {.mic = true}, {}, true, false, L("onb.continue"), true},
        {Step::accessibility, {}, {}, true, true, L("onb.continue"), false},
        {Step::accessibility, {.ax = true}, {}, true, false, L("onb.continue"), true},
        {Step::screen, {}, {}, true, false, L("onb.continue"), false},
        {Step::screen, {.screen = true}, {}, true, false, L("onb.continue"), true},
        {Step::languages, {}, {"de"}, true, false, L("onb.continue"), true},
        {Step::dictate, {}, {}, true, false, L("onb.continue"), true},
        {Step::tryIt, {}, {}, true, false, L("onb.skip"), true},
    };
    scene.account().setSignedIn(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.step));
        scene.defaults->setStringArray("spokenLanguages", c.spoken);
        OnboardingModel model({});
        model.goTo(c.step);
        model.applyPermissions(c.permissions);
        const FooterButtons buttons =
            footerButtons(model, {.signedIn = false, .signInServiceDown = false});
        Footer footer({.back = [] {}, .next = [] {}, .finish = [] {}});
        footer.show(buttons);
        footer.QWidget::show();
        EXPECT_EQ(footer.backButton()->isVisible(), c.back);
        EXPECT_EQ(footer.skipButton()->isVisible(), c.skip);
        EXPECT_EQ(footer.mainButton()->text(), c.main);
        EXPECT_EQ(footer.mainButton()->isEnabled(), c.enabled);
    }
}

TEST_F(OnboardingScene, TheSignInStepCanBeLeftWhenTheServiceIsDown)
{
    OnboardingModel model({});
    model.goTo(Step::signIn);
    EXPECT_FALSE(canContinue(model, {.signedIn = false, .signInServiceDown = false}));
    EXPECT_TRUE(canContinue(model, {.signedIn = false, .signInServiceDown = true}));
    EXPECT_TRUE(canContinue(model, {.signedIn = true, .signInServiceDown = false}));
}

TEST(SignInStepStates, WhatTheStepShowsFollowsTheAccount)
{
    struct Case
    {
        const char* label;
        SignInFacts facts;
        SignInState state;
        bool notice;
        bool error;
    };
    const QString down = L("account.serviceDown2");
    const Case cases[] = {
        {"ready", {}, SignInState::ready, false, false},
        {"waiting", {.waiting = true}, SignInState::waiting, false, false},
        {"finishing hides the notice",
         {.exchanging = true, .serviceDown = true},
         SignInState::finishing,
         false,
         false},
        {"signed in wins",
         {.signedIn = true, .waiting = true, .error = QString("x")},
         SignInState::signedIn,
         false,
         false},
        {"the service-down text is not shown twice",
         {.serviceDown = true, .error = down},
         SignInState::ready,
         true,
         false},
        {"another error is",
         {.serviceDown = true, .error = QString("Refused")},
         SignInState::ready,
         true,
         true},
        {"an error without the notice", {.error = down}, SignInState::ready, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(signInStateOf(c.facts), c.state);
        EXPECT_EQ(showsServiceDownNotice(c.facts), c.notice);
        EXPECT_EQ(showsSignInError(c.facts), c.error);
    }
    EXPECT_EQ(signedInLine({.email = QString("a@b.c"), .name = QString("Ada")}), "a@b.c");
    EXPECT_EQ(signedInLine({.name = QString("Ada")}), "Ada");
    EXPECT_EQ(signedInLine({}), L("account.signedIn"));
}

TEST_F(OnboardingScene, AProviderButtonStartsTheBrowserSignIn)
{
    scene.defaults->setInteger("onboardingStep", rawValue(Step::signIn));
    onboarding().show();
    auto buttons = widgetsIn<ui::ProviderButton>(onboarding().window());
    ASSERT_EQ(buttons.size(), 2);
    buttons.first()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(scene.account().waiting());
    EXPECT_TRUE(scene.defaults->contains("authPending"));
    settle();
    const auto links = widgetsIn<OnboardingButton>(onboarding().window());
    const auto cancel = std::find_if(links.begin(), links.end(), [](OnboardingButton* button) {
        return button->text() == L("account.cancel");
    });
    ASSERT_NE(cancel, links.end()) << "the waiting state offers to cancel";
    (*cancel)->click();
    EXPECT_FALSE(scene.account().waiting());
    EXPECT_FALSE(scene.defaults->contains("authPending"));
}

TEST_F(OnboardingScene, AChipClickTogglesTheSpokenLanguageAndContinueFollows)
{
    scene.account().setSignedIn(true);
    scene.defaults->setStringArray("spokenLanguages", {"fr"});
    scene.defaults->setInteger("onboardingStep", rawValue(Step::languages));
    onboarding().show();
    const auto chipFor = [this](const QString& code) -> LanguageChip* {
        for (LanguageChip* chip : widgetsIn<LanguageChip>(onboarding().window())) {
            if (chip->code() == code && !chip->property("gone").toBool())
                return chip;
        }
        return nullptr;
    };
    settle();
    LanguageChip* french = chipFor("fr");
    ASSERT_NE(french, nullptr);
    EXPECT_TRUE(french->isChecked());
    EXPECT_TRUE(mainButton()->isEnabled());
    QTest::mouseClick(french, Qt::LeftButton);
    EXPECT_EQ(scene.defaults->stringArray("spokenLanguages"), QStringList{});
    EXPECT_FALSE(mainButton()->isEnabled()) << "no language: Continue waits, and no Skip";
    EXPECT_FALSE(onboarding().view()->footer()->skipButton()->isVisible());
    french->setProperty("gone", true); // the page was rebuilt; the old chips go
    settle();
    LanguageChip* german = chipFor("de");
    ASSERT_NE(german, nullptr);
    QTest::mouseClick(german, Qt::LeftButton);
    EXPECT_EQ(scene.defaults->stringArray("spokenLanguages"), QStringList{"de"});
    EXPECT_TRUE(mainButton()->isEnabled());
}

// A window given the other appearance than the application's draws its pages' texts in that
// appearance's ink, also after a step change builds a new page.
TEST_F(OnboardingScene, APagesTextsFollowTheWindowsAppearance)
{
    onboarding().show();
    QWidget* window = onboarding().window();
    ui::applyAppearance(*window, ui::Appearance::dark);
    onboarding().model().goTo(Step::microphone);
    settle();
    const QString title = L("onb.mic.title");
    QLabel* heading = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == title && label->isVisibleTo(window))
            heading = label;
    }
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->palette().color(QPalette::WindowText).rgb(),
              palette::kInk.resolve(ui::Appearance::dark).rgb());
}

TEST(LanguageStepGroups, DeviceLanguagesFirstThenTheRestOnce)
{
    struct Case
    {
        const char* label;
        QStringList device;
        QStringList stored;
        QStringList further;
    };
    const QStringList common = {"en", "zh", "ja", "de"};
    const Case cases[] = {
        {"a device language is not listed again", {"en", "de"}, {}, {"zh", "ja"}},
        {"a stored code outside both lists comes last",
         {"en"},
         {"sw", "zh"},
         {"zh", "ja", "de", "sw"}},
        {"only unsupported languages: en alone first", {"en"}, {}, {"zh", "ja", "de"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const LanguageGroups groups = languageGroups(c.device, common, c.stored);
        EXPECT_EQ(groups.device, c.device);
        EXPECT_EQ(groups.further, c.further);
    }
    const QHash<QString, QString> names = {{"de", "German (Deutsch)"}, {"en", "English"}};
    EXPECT_EQ(chipText("de", names), "German");
    EXPECT_EQ(chipText("en", names), "English");
    EXPECT_EQ(chipText("sw", names), "sw");
}

} // namespace

namespace {

class DictatePage : public OnboardingScene
{
protected:
    DictatePage()
    {
        scene.account().setSignedIn(true);
        scene.defaults->setInteger("onboardingStep", rawValue(Step::dictate));
        onboarding().show();
        QApplication::setActiveWindow(onboarding().window());
        settleAndSweep();
    }

    // The model's changes shown, and the pages they replaced gone.
    void settleAndSweep()
    {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PracticeField* field()
    {
        const QList<PracticeField*> fields = widgetsIn<PracticeField>(onboarding().window());
        return fields.isEmpty() ? nullptr : fields.first();
    }

    // A session folder whose "session.md" says the words.
    QString session(const QString& words)
    {
        const QString folder = sessions.filePath(QString::number(++count));
        QDir().mkpath(folder);
        QFile file(folder + "/session.md");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(words.toUtf8());
        return folder;
    }

    QTemporaryDir sessions;
    int count = 0;
};

TEST_F(DictatePage, ReturnSendsThePracticeTextAndShiftReturnBreaksTheLine)
{
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QStringList sent;
        QString left;
    };
    const std::vector<Case> cases = {
        {"Return", Qt::NoModifier, {"hello there"}, ""},
        {"Shift-Return", Qt::ShiftModifier, {}, "hello there\n"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        controller.reset();
        scene.defaults->setInteger("onboardingStep", rawValue(Step::dictate));
        onboarding().show();
        settleAndSweep();
        ASSERT_NE(field(), nullptr);
        QTest::keyClicks(field(), "hello there");
        EXPECT_EQ(onboarding().model().dictText(), "hello there");
        QTest::keyClick(field(), Qt::Key_Return, each.modifiers);
        EXPECT_EQ(onboarding().model().dictSent(), each.sent);
        EXPECT_EQ(onboarding().model().dictText(), each.left);
        EXPECT_EQ(field()->toPlainText(), each.left);
    }
}

TEST_F(DictatePage, APracticeDictationPutsItsWordsInTheFieldOnlyWhileTheWindowIsActive)
{
    PracticeField* practice = field();
    ASSERT_NE(practice, nullptr);
    QTest::keyClicks(practice, "Hello");
    OnboardingModel& model = onboarding().model();
    model.recordingStarted();
    scene.time.advance(2);
    model.talkKeyPressEnded(2);
    model.talkKeyReleased();
    ASSERT_TRUE(onboarding().isPracticing());
    onboarding().dictationFinished(true, session("world"));
    settleAndSweep();
    EXPECT_EQ(field()->toPlainText(), "Hello world");
    EXPECT_TRUE(model.holdDone());
    EXPECT_EQ(field(), practice) << "the page's task changed, the field stayed";

    // Dictated into another application: the task counts, the field keeps its text.
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    settleAndSweep();
    EXPECT_FALSE(onboarding().isPracticing());
    model.recordingStarted();
    onboarding().dictationFinished(true, session("other words"));
    settleAndSweep();
    EXPECT_EQ(field()->toPlainText(), "Hello world");
}

TEST_F(DictatePage, WhileAPracticeRecordingListensTheBarsLeadTheListeningTextInTheEmptyField)
{
    const QList<ListeningBars*> bars = widgetsIn<ListeningBars>(onboarding().window());
    ASSERT_EQ(bars.size(), 1);
    EXPECT_FALSE(bars.first()->isVisible()) << "nothing is recorded yet";
    OnboardingModel& model = onboarding().model();
    model.recordingStarted();
    settleAndSweep();
    EXPECT_TRUE(bars.first()->isVisible());
    model.talkKeyReleased();
    settleAndSweep();
    EXPECT_FALSE(bars.first()->isVisible()) << "the key's release ends the listening";
}

TEST_F(DictatePage, WithoutAccessibilityTheTaskGivesWayToTheNotice)
{
    onboarding().model().applyPermissions({.mic = true, .ax = false});
    settleAndSweep();
    QStringList texts;
    for (QLabel* label : onboarding().window()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(L("onb.dict.needAX", {QString()})))
        << texts.join(" | ").toStdString();
    onboarding().model().applyPermissions({.mic = true, .ax = true});
    settleAndSweep();
    texts.clear();
    for (QLabel* label : onboarding().window()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_FALSE(texts.contains(L("onb.dict.needAX", {QString()})));
    if (const char* folder = std::getenv("QUILLON_RENDER_DIR"))
        onboarding().window()->grab().save(QString::fromUtf8(folder) + "/6-dictate.png");
}

} // namespace

namespace {

TEST_F(OnboardingScene, ATryItDictationShowsTheResultPageAndClosingItsCardFinishes)
{
    QTemporaryDir session;
    QFile markdown(session.filePath("session.md"));
    ASSERT_TRUE(markdown.open(QIODevice::WriteOnly));
    markdown.write("Move the meeting to Friday\n");
    markdown.close();
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().show();
    EXPECT_EQ(onboarding().view()->tryCard(), nullptr) << "no result yet";

    onboarding().dictationFinished(true, session.path());
    settle();
    EXPECT_EQ(onboarding().model().tryResult(), TryResult::pasted);
    ui::HostedResultCard* card = onboarding().view()->tryCard();
    ASSERT_NE(card, nullptr) << "the result page shows the card";
    ASSERT_EQ(card->draft().units().size(), 1u);
    EXPECT_EQ(card->draft().units().front().text, "Move the meeting to Friday");
    // The card beside it is headed "Copied to the clipboard": the page must not say otherwise.
    QStringList texts;
    for (QLabel* label : onboarding().window()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(L("onb.try.successPasted"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(L("card.copied"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(L("onb.try.successPasted").contains("clipboard"))
        << "the pasted result's text agrees with the card: the words are on the clipboard too";
    if (const char* folder = std::getenv("QUILLON_RENDER_DIR")) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(600); // the card's fade-in
        onboarding().window()->grab().save(QString::fromUtf8(folder) + "/8-result.png");
    }

    QTest::keyClick(card->widget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(mainWindowShown, 1);
    EXPECT_TRUE(scene.defaults->boolValue("onboardingDone"));
    EXPECT_FALSE(onboarding().windowVisible());
}

TEST_F(OnboardingScene, AnUnreadableTryItResultKeepsTheTwoColumnPageWithTheOutcome)
{
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().show();
    onboarding().dictationFinished(false, "/nowhere");
    settle();
    EXPECT_EQ(onboarding().view()->tryCard(), nullptr);
    QStringList texts;
    for (QLabel* label : onboarding().window()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(L("onb.try.successCopied"))) << texts.join(" | ").toStdString();
}

} // namespace

namespace {

class LearnPage : public OnboardingScene
{
protected:
    LearnPage()
    {
        scene.account().setSignedIn(true);
        scene.defaults->setInteger("onboardingStep", rawValue(Step::learn));
        onboarding().show();
        settle();
    }

    ui::PointerTryArea* area() { return onboarding().view()->learn()->area(); }

    // Waits out the task's done time.
    void nextTask()
    {
        scene.time.advance(OnboardingModel::kTaskDoneSeconds + 0.1);
        QApplication::processEvents();
    }
};

TEST_F(LearnPage, AWiggleCompletesPointAClickCompletesClickAndADoubleClickSelectsAWord)
{
    OnboardingModel& model = onboarding().model();
    ASSERT_NE(onboarding().view()->learn(), nullptr);
    const QPoint centre = area()->rect().center();
    for (int i = 0; i < 120 && model.learnTask() == LearnTask::point && !model.learnJustDone();
         ++i) {
        const double angle = i * 2 * M_PI / 20;
        QTest::mouseMove(area(),
                         centre + QPoint(int(30 * std::cos(angle)), int(30 * std::sin(angle))));
        scene.time.advance(1.0 / 60);
        QApplication::processEvents();
    }
    EXPECT_TRUE(model.learnJustDone()) << "the wiggle was recognised as pointing";
    EXPECT_EQ(model.learnSeen(), LearnSeen::point());
    nextTask();
    ASSERT_EQ(model.learnTask(), LearnTask::click);

    const QPoint corner(20, area()->height() - 20);
    QTest::mouseClick(area(), Qt::LeftButton, {}, corner);
    scene.time.advance(0.05);
    QApplication::processEvents();
    EXPECT_TRUE(model.learnJustDone());
    EXPECT_EQ(model.learnSeen(), LearnSeen::click(false));
    nextTask();
    ASSERT_EQ(model.learnTask(), LearnTask::select);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPlainTextEdit* sample = onboarding().view()->learn()->sampleText();
    ASSERT_NE(sample, nullptr);
    const QPoint word =
        sample->cursorRect(QTextCursor(sample->document())).center() + QPoint(12, 0);
    QTest::mouseDClick(sample->viewport(), Qt::LeftButton, {}, word);
    scene.time.advance(0.05);
    QApplication::processEvents();
    ASSERT_EQ(model.learnSeen().kind, LearnSeen::Kind::clickSelect)
        << model.learnSeen().description().toStdString();
    EXPECT_EQ(model.learnSeen().count, 2);
    EXPECT_FALSE(model.learnSeen().text.contains(u' ')) << "a double click selects one word";
    EXPECT_TRUE(model.learnJustDone());
    nextTask();
    EXPECT_EQ(model.learnTask(), LearnTask::done);
    if (const char* folder = std::getenv("QUILLON_RENDER_DIR")) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        onboarding().window()->grab().save(QString::fromUtf8(folder) + "/7-learn.png");
    }
}

TEST_F(LearnPage, TheDemoShowsOncePointIsDoneFollowsWhatWasSeenAndKeepsItsSize)
{
    OnboardingModel& model = onboarding().model();
    PasteLineDemo* demo = onboarding().view()->demo();
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->isVisible()) << "hidden while the point task runs";
    model.learnPointed();
    QApplication::processEvents();
    demo = onboarding().view()->demo();
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->isVisible()) << "shown as soon as point is just done";
    const QSize size = demo->size();
    const auto agentText = [&demo] {
        QStringList texts;
        for (QLabel* label : demo->content(DemoTab::ai)->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u'\n');
    };
    model.learnSelected(QStringLiteral("few words"), 1);
    QApplication::processEvents();
    demo = onboarding().view()->demo();
    EXPECT_TRUE(agentText().contains(QStringLiteral("few words"))) << agentText().toStdString();
    for (DemoTab tab : kDemoTabs) {
        demo->setTab(tab);
        QApplication::processEvents();
        EXPECT_EQ(demo->size(), size) << "tab " << int(tab);
    }
    // The chat and the document show the selection's screenshot as one picture.
    EXPECT_EQ(widgetsIn<DemoShot>(demo->content(DemoTab::chat)).size(), 1);
    EXPECT_EQ(widgetsIn<DemoShot>(demo->content(DemoTab::doc)).size(), 1);
    EXPECT_EQ(widgetsIn<DemoShot>(demo->content(DemoTab::doc)).first()->kind(),
              LearnSeen::select(QStringLiteral("few words")));
}

TEST(LearnNote, ASelectionOfTenCharactersShowsWholeAndOneOfElevenIsShortened)
{
    LocalisationHooks localisation;
    EXPECT_EQ(LearnPointVisual::selectionNote(LearnSeen::select("0123456789")),
              L("main.ptr.trySelected", {"0123456789"}));
    EXPECT_EQ(LearnPointVisual::selectionNote(LearnSeen::select("0123456789A")),
              L("main.ptr.trySelected", {"0123456789…"}));
    EXPECT_EQ(LearnPointVisual::selectionNote(LearnSeen::clickSelect(3, "two\nlines")),
              L("main.ptr.tryClickSelected", {L("act.tripleClick"), "two lines"}));
}

} // namespace
