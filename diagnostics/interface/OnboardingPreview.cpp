/*
 * Draws the onboarding's pages into PNG files from one model and one window. The arguments become
 * an OnboardingPreviewRequest, and the walk over previewSteps() then takes each requested step
 * through the same sequence: prepareStep moves the model and gives it sample values,
 * PreviewWindow::show builds a fresh view on that model, the event loop gets a turn so the layout
 * settles, and png() renders the window for writePng. Values shared beyond the model, such as the
 * frozen picture time and the starting tab, are set before the first view is built. The
 * contribution details are a separate widget, drawn once alongside the sign-in step.
 */
#include "diagnostics/interface/OnboardingPreview.h"

#include "account/Account.h"
#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/interface/PillPreview.h"
#include "diagnostics/support/SavedSettings.h"
#include "input/Shortcuts.h"
#include "onboarding/ImproveDetails.h"
#include "onboarding/LivePicture.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PagePress.h"
#include "onboarding/PasteLineDemo.h"
#include "onboarding/SpokenLanguageDefaults.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "ui/looks/Palette.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>

namespace quillon::diagnostics {

namespace {

using onboarding::OnboardingModel;
using onboarding::OnboardingView;
using onboarding::Step;
using Drawing = OnboardingPreviewRequest::Drawing;

const QString kDark = QStringLiteral("dark");
const QString kStepsOption = QStringLiteral("--steps");
const QString kStepKey = QStringLiteral("onboardingStep");
// The languages step stores its default list on entering; the user's own stays.
const QString kSpokenLanguages = QStringLiteral("spokenLanguages");
// The sample values every page is drawn with.
const QString kSampleMicrophone = QStringLiteral("MacBook Pro Microphone");
constexpr double kSampleLevel = 0.6;
// Image pixels for one unit of the window: offline, a page 100 units wide comes out 150 pixels
// wide, and through a window it stays at 100.
constexpr double kOfflineScale = 1.5;
constexpr double kWindowScale = 1;
constexpr double kDetailsScale = 2;
constexpr int kDetailsWidth = 400;
// The moment every moving picture shows.
constexpr double kFrozenTime = 0.5;
constexpr int kMaxClickCount = 3;
// How long a page shows in its window before it is drawn.
constexpr Seconds kWindowSettle{1.2};
// Far outside any screen: nothing of the preview shows.
constexpr QPoint kOffScreen{-20000, -20000};

// Sets the model into the step's state with the sample values.

// The contribution details at their natural height, at twice the size.
QByteArray improveDetailsPng(bool dark)
{
    QWidget holder;
    // With this attribute show() still polishes and lays out the widget, but nothing is mapped on
    // a screen.
    holder.setAttribute(Qt::WA_DontShowOnScreen);
    if (dark)
        ui::applyAppearance(holder, ui::Appearance::dark);
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new onboarding::ImproveDetails(onboarding::ImproveDetails::Scroll::no));
    holder.setFixedWidth(kDetailsWidth);
    // The height is whatever the layout asks for at 400 units of width, so nothing has to scroll.
    // At scale 2 the image is 800 pixels wide.
    holder.setFixedHeight(holder.heightForWidth(kDetailsWidth));
    holder.show();
    // Lets posted layout and polish events run before the size is read and the widget rendered.
    QCoreApplication::processEvents();
    QImage image(holder.size() * kDetailsScale, QImage::Format_ARGB32_Premultiplied);
    // The painter works in the widget's units because of this ratio; without it the details would
    // fill just the top left quarter of the image.
    image.setDevicePixelRatio(kDetailsScale);
    // The colour is looked up for the holder, which by now carries the dark appearance if that was
    // asked for.
    image.fill(onboarding::palette::kCard.in(holder));
    {
        // The inner scope ends the painter before the image is read for encoding.
        QPainter painter(&image);
        holder.render(&painter);
    }
    return pill::encodePng(image);
}

// The window every page is drawn in: placed off every screen, or never shown on one.
class PreviewWindow
{
public:
    PreviewWindow(Drawing drawing, bool dark)
        : m_drawing(drawing)
    {
        m_window.setWindowFlag(Qt::FramelessWindowHint);
        // Keeps the window from taking the keyboard focus when it appears during a run in window
        // mode.
        m_window.setAttribute(Qt::WA_ShowWithoutActivating);
        if (drawing == Drawing::offline)
            m_window.setAttribute(Qt::WA_DontShowOnScreen);
        m_window.setFixedSize(OnboardingView::kSize);
        m_window.move(kOffScreen);
        // A layout constructed with a parent installs itself on it, which is why the lines below
        // and show() reach it through layout().
        new QVBoxLayout(&m_window);
        m_window.layout()->setContentsMargins(0, 0, 0, 0);
        if (dark)
            ui::applyAppearance(m_window, ui::Appearance::dark);
    }

    // The view of the model takes the window's place of the previous one.
    void show(OnboardingModel& model)
    {
        // Deleting a child widget also takes it out of the layout, so the new view ends up alone
        // there. On the first call the pointer is null and the delete does nothing.
        delete m_view;
        // The talk key the pages name, as the application's own onboarding names it.
        OnboardingView::Actions actions;
        // Looks the key up when the view asks for it, not when the view is built.
        actions.talkKeyText = [] { return input::shortcuts().talk().displayText(); };
        m_view = new OnboardingView(model, account::Account::shared(), std::move(actions),
                                    &m_window);
        m_window.layout()->addWidget(m_view);
        // A child added to a window already on show is shown, and laid out, only once the event
        // loop comes round: until then the page keeps its first size, with scroll bars that the
        // settled page does not have.
        m_view->show();
        m_window.show();
    }

    QByteArray png()
    {
        const double scale = m_drawing == Drawing::offline ? kOfflineScale : kWindowScale;
        QImage image(m_window.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        // A new QImage holds undefined pixels, so it is filled before the window is painted over
        // it.
        image.fill(ui::palette::kCanvas.in(m_window));
        {
            QPainter painter(&image);
            m_window.render(&painter);
        }
        return pill::encodePng(image);
    }

private:
    Drawing m_drawing;
    QWidget m_window;
    OnboardingView* m_view = nullptr; // owned by the window
};

// Empty bytes are how encodePng reports a failure. They are caught before the write, so a failed
// encoding never replaces a file with an empty one, and both failures give the same message.
bool writePng(const QByteArray& png, const QString& path)
{
    if (!png.isEmpty() && writeOutputFile(path, png))
        return true;
    std::fputs(qPrintable(L(QStringLiteral("preview.writeFailed"), {path}) + u'\n'), stderr);
    return false;
}

} // namespace

OnboardingPreviewRequest onboardingPreviewRequest(const Arguments& arguments)
{
    OnboardingPreviewRequest request;
    request.folder = arguments.value(2);
    // Options start after the folder, so a folder that is itself called "dark" does not switch the
    // appearance. Flags are matched as whole words, in any order.
    const QStringList options = arguments.list().mid(3);
    request.dark = options.contains(kDark);
    request.drawing =
        options.contains(QStringLiteral("--window")) ? Drawing::window : Drawing::offline;
    request.serviceDown = options.contains(QStringLiteral("--service-down"));
    request.elsewhere = options.contains(QStringLiteral("--elsewhere"));
    request.learnTask = arguments.option(QStringLiteral("--learn-task"));
    request.learnSelected = arguments.option(QStringLiteral("--learn-selected"));
    request.learnClickBlank = options.contains(QStringLiteral("--learn-click-blank"));
    // A fraction is cut off, so 2.7 counts as 2. Without a number the count stays unset, which
    // previewLearnState treats as a single click.
    if (const std::optional<double> count =
            arguments.numericOption(QStringLiteral("--learn-click-count")))
        request.learnClickCount = int(*count);
    request.learnPressed = options.contains(QStringLiteral("--learn-pressed"));
    request.pressed = options.contains(QStringLiteral("--pressed"));
    // Any other name starts on the first tab.
    if (const std::optional<QString> tab = arguments.option(QStringLiteral("--demo-tab"))) {
        request.demoTab = *tab == QStringLiteral("chat")  ? onboarding::DemoTab::chat
                          : *tab == QStringLiteral("doc") ? onboarding::DemoTab::doc
                                                          : onboarding::DemoTab::ai;
    }
    // An option word right after "--steps" is no list.
    if (const std::optional<QString> names = arguments.option(kStepsOption);
        names && !names->isEmpty() && !names->startsWith(QStringLiteral("--"))) {
        // "welcome,learn" gives a set of two names. They are compared exactly, case included, and
        // a name that is not in previewSteps() selects nothing.
        const QStringList list = names->split(u',');
        request.steps = QSet<QString>(list.begin(), list.end());
    }
    return request;
}

// Built on the first call and kept for the life of the process, so the reference stays valid. Each
// name serves twice: as the word "--steps" accepts and as part of the file name. Renaming one
// changes both.
const std::vector<PreviewStep>& previewSteps()
{
    static const std::vector<PreviewStep> steps = {
        {Step::welcome, "welcome"},       {Step::signIn, "signIn"},
        {Step::microphone, "microphone"}, {Step::accessibility, "accessibility"},
        {Step::screen, "screen"},         {Step::languages, "languages"},
        {Step::dictate, "dictate"},       {Step::learn, "learn"},
        {Step::tryIt, "tryIt"},
    };
    return steps;
}

// The number is the step's enum value, not its place in the list, so drawing a subset of steps
// does not renumber the files.
QString previewFileName(const PreviewStep& step)
{
    return QString::number(onboarding::rawValue(step.step)) + u'-' +
           QString::fromLatin1(step.name) + QStringLiteral(".png");
}

// "one two three four five" gives "two three four", and "one two three four" gives "two three". A
// text with fewer words, or written without spaces, is cut by characters: "abcdefghi" gives "def",
// and "abcde" has a third of 1 and gives "bc". An empty sentence gives an empty text, since mid()
// stays within the string.
QString previewSelectedText(const QString& sentence)
{
    constexpr int kFewestWords = 4;
    constexpr qsizetype kShortest = 6;
    // Runs of spaces do not count as words, and the chosen words are joined again with single
    // spaces.
    const QStringList words = sentence.split(u' ', Qt::SkipEmptyParts);
    if (words.size() >= kFewestWords)
        return words.mid(1, words.size() == kFewestWords ? 2 : 3).join(u' ');
    const qsizetype third = sentence.size() / 3;
    return sentence.mid(third, sentence.size() < kShortest ? 2 : third);
}

std::optional<OnboardingModel::PreviewPractice>
previewLearnState(const OnboardingPreviewRequest& request)
{
    using onboarding::LearnSeen;
    using onboarding::LearnTask;
    static const QHash<QString, LearnTask> kTasks = {{QStringLiteral("point"), LearnTask::point},
                                                     {QStringLiteral("click"), LearnTask::click},
                                                     {QStringLiteral("select"), LearnTask::select},
                                                     {QStringLiteral("done"), LearnTask::done}};
    // Without a known task the caller falls back to a default practice state, so the page is still
    // drawn.
    if (!request.learnTask || !kTasks.contains(*request.learnTask))
        return std::nullopt;
    const LearnTask task = kTasks.value(*request.learnTask);
    const QString text =
        request.learnSelected.value_or(previewSelectedText(L(QStringLiteral("onb.learn.allDone"))));
    OnboardingModel::PreviewPractice practice{.learnTask = task};
    // Each task is paired with what the pointing before it would have seen: the select task
    // follows a click, the done task follows a selection. The first two tasks share the plain
    // pointing state.
    switch (task) {
    case LearnTask::point:
    case LearnTask::click:
        practice.learnSeen = LearnSeen::point();
        break;
    case LearnTask::select:
        practice.learnSeen = LearnSeen::click(!request.learnClickBlank);
        break;
    case LearnTask::done:
        // Unset, 0 and 1 all give a plain selection. 2 gives a double click, and 5 is held to 3.
        // The count is dereferenced only when it is above 1, which an unset one, read as 1, cannot
        // be.
        practice.learnSeen =
            request.learnClickCount.value_or(1) > 1
                ? LearnSeen::clickSelect(std::min(*request.learnClickCount, kMaxClickCount), text)
                : LearnSeen::select(text);
        break;
    }
    return practice;
}

// Works on a model that may still carry the previous page's state, so it sets the same values for
// each step instead of relying on defaults.
void prepareStep(OnboardingModel& model, Step step, const OnboardingPreviewRequest& request)
{
    const bool elsewhere = request.elsewhere;
    model.goTo(step);
    onboarding::PermissionState permissions;
    // The microphone counts as granted only on steps after its own, so its page is drawn with the
    // permission still missing. This relies on the enum values following the order of the pages.
    permissions.mic = onboarding::rawValue(step) > onboarding::rawValue(Step::microphone);
    permissions.ax = true;
    // Any X11 client may read the screen.
    permissions.screen = true;
    permissions.micName = kSampleMicrophone;
    model.applyPermissions(permissions);
    model.setLevel(kSampleLevel);
    model.markScreenAsked();
    model.setPromptElsewhere(elsewhere);
    OnboardingModel::PreviewPractice practice =
        previewLearnState(request).value_or(OnboardingModel::PreviewPractice{});
    // Set after the fallback, so these two hold whether or not a learn task was named.
    practice.holdDone = true;
    practice.learnPressedHint = request.learnPressed;
    model.showPreviewPractice(practice);
}

// The arguments are taken by value because a coroutine keeps its parameters in its frame, while a
// reference could outlive what it refers to once the coroutine suspends.
Task<int> runOnboardingPreview(Arguments arguments)
{
    const OnboardingPreviewRequest request = onboardingPreviewRequest(arguments);
    // The result is not looked at here: a folder that could not be made shows up as writes that
    // fail.
    QDir().mkpath(request.folder);
    // A local of the coroutine, so it spans each goTo() below, including the one that enters the
    // languages step.
    const SavedSettings spokenLanguages({kSpokenLanguages});
    if (request.serviceDown)
        account::Account::shared().setSignInServiceDown(true);
    onboarding::LivePicture::previewTime() = kFrozenTime;
    onboarding::PagePress::previewPressed() = request.pressed;
    onboarding::PasteLineDemo::startingTab() = request.demoTab;
    bool allWritten = true;
    if (request.draws(QStringLiteral("signIn")))
        allWritten &= writePng(improveDetailsPng(request.dark),
                               QDir(request.folder).filePath(QLatin1String(kImproveDetailsFile)));

    // Declared before the window: locals are destroyed in reverse order, so the last view goes
    // before the model it was built on.
    OnboardingModel model(
        {.defaultSpokenLanguages = onboarding::defaultSpokenLanguagesOfThisDesktop});
    PreviewWindow window(request.drawing, request.dark);
    for (const PreviewStep& step : previewSteps()) {
        if (!request.draws(QString::fromLatin1(step.name)))
            continue;
        prepareStep(model, step.step, request);
        window.show(model);
        // The wait suspends the coroutine so the main loop can run; with all nine steps it adds up
        // to about 11 seconds. Offline, one pass over the pending events is enough to settle the
        // layout.
        if (request.drawing == Drawing::window)
            co_await after(kWindowSettle);
        else
            QCoreApplication::processEvents();
        // The &= does not short-circuit, so one failed file does not stop the remaining pages from
        // being drawn.
        allWritten &= writePng(window.png(), QDir(request.folder).filePath(previewFileName(step)));
    }
    platform::settings()->remove(kStepKey);
    printLine(QStringLiteral("ok"));
    co_return allWritten ? 0 : 1;
}

} // namespace quillon::diagnostics
