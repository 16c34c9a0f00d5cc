// The onboarding preview's command line, and the pages as the built program draws them: one PNG
// per chosen step at one and a half times the window's size, in either appearance, offline or
// through a window off every screen; a failure naming every file that could not be written.
#include "diagnostics/interface/OnboardingPreview.h"

#include "core/Files.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

const QString kProgram = QStringLiteral(QUILLON_EXECUTABLE);
constexpr int kDeadlineMs = 60'000;
const QStringList kEveryStep{"0-welcome.png",       "1-signIn.png", "2-microphone.png",
                             "3-accessibility.png", "4-screen.png", "5-languages.png",
                             "6-dictate.png",       "7-learn.png",  "8-tryIt.png"};
const QStringList kEveryFile = kEveryStep + QStringList{kImproveDetailsFile};

OnboardingPreviewRequest request(const QStringList& after)
{
    return onboardingPreviewRequest(
        Arguments(QStringList{"quillon", "--onboarding-preview", "out"} + after));
}

TEST(OnboardingPreviewArguments, OptionsInAnyOrder)
{
    const struct
    {
        QStringList after;
        std::optional<QSet<QString>> steps;
        bool dark;
        bool window;
        bool serviceDown;
        bool elsewhere = false;
    } cases[] = {
        {{}, std::nullopt, false, false, false},
        {{"dark", "--window"}, std::nullopt, true, true, false},
        {{"--steps", "signIn,welcome", "dark"},
         QSet<QString>{"signIn", "welcome"},
         true,
         false,
         false},
        // With nothing after it, or an option word, the list is every step.
        {{"--steps"}, std::nullopt, false, false, false},
        {{"--steps", "--service-down"}, std::nullopt, false, false, true},
        {{"--elsewhere", "--steps", "microphone"},
         QSet<QString>{"microphone"},
         false,
         false,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.join(' ').toStdString());
        const OnboardingPreviewRequest parsed = request(c.after);
        EXPECT_EQ(parsed.folder, "out");
        EXPECT_EQ(parsed.steps, c.steps);
        EXPECT_EQ(parsed.dark, c.dark);
        EXPECT_EQ(parsed.drawing == OnboardingPreviewRequest::Drawing::window, c.window);
        EXPECT_EQ(parsed.serviceDown, c.serviceDown);
        EXPECT_EQ(parsed.elsewhere, c.elsewhere);
    }
}

TEST(OnboardingPreviewLearnState, TheSelectedTextComesFromTheDoneSentence)
{
    const struct
    {
        const char* sentence;
        const char* selected;
    } cases[] = {
        {"All three tried: point, click and select", "three tried: point,"},
        {"one two three four", "two three"},
        // Fewer than four words: the middle third of the characters.
        {"onetwothree", "two"},
        {"三样都试过了：指着、点一下、划选", "了：指着、"},
        {"短句", "短句"},
        {"abc", "bc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(previewSelectedText(QString::fromUtf8(c.sentence)),
                  QString::fromUtf8(c.selected));
    }
}

TEST(OnboardingPreviewLearnState, TheTaskAndWhatItSawLast)
{
    using onboarding::LearnSeen;
    using onboarding::LearnTask;
    const struct
    {
        QStringList after;
        std::optional<LearnTask> task;
        std::optional<LearnSeen> seen;
    } cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"--learn-task", "wiggle"}, std::nullopt, std::nullopt},
        {{"--learn-task", "click"}, LearnTask::click, LearnSeen::point()},
        {{"--learn-task", "select"}, LearnTask::select, LearnSeen::click(true)},
        {{"--learn-task", "select", "--learn-click-blank"},
         LearnTask::select,
         LearnSeen::click(false)},
        {{"--learn-task", "done", "--learn-selected", "pricing"},
         LearnTask::done,
         LearnSeen::select("pricing")},
        {{"--learn-task", "done", "--learn-selected", "pricing", "--learn-click-count", "1"},
         LearnTask::done,
         LearnSeen::select("pricing")},
        {{"--learn-task", "done", "--learn-selected", "pricing", "--learn-click-count", "x"},
         LearnTask::done,
         LearnSeen::select("pricing")},
        {{"--learn-task", "done", "--learn-selected", "pricing", "--learn-click-count", "4"},
         LearnTask::done,
         LearnSeen::clickSelect(3, "pricing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.join(' ').toStdString());
        const auto state = previewLearnState(request(c.after));
        EXPECT_EQ(state.has_value(), c.task.has_value());
        if (!state || !c.task)
            continue;
        EXPECT_EQ(state->learnTask, c.task);
        EXPECT_EQ(state->learnSeen, c.seen);
    }
}

// The built program in a home of its own.
class OnboardingPreviewRun : public ::testing::Test
{
protected:
    QTemporaryDir m_home;
    const QString m_folder = m_home.filePath("previews");

    struct Run
    {
        int status = -1;
        QString out;
        QString error;
    };
    Run run(const QStringList& after, const QString& folder = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        process.setProcessEnvironment(environment);
        process.start(kProgram,
                      QStringList{"--onboarding-preview", folder.isEmpty() ? m_folder : folder} +
                          after);
        process.waitForFinished(kDeadlineMs);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(process.readAllStandardError())};
    }
    QStringList files() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }
    QImage image(const QString& name) const { return QImage(QDir(m_folder).filePath(name)); }
};

TEST_F(OnboardingPreviewRun, EveryStepIsDrawnAtOneAndAHalfTimesTheWindowsSize)
{
    const Run done = run({});
    EXPECT_EQ(done.status, 0) << done.error.toStdString();
    EXPECT_EQ(done.out, "ok");
    EXPECT_EQ(files(), kEveryFile);
    for (const QString& name : kEveryStep) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(image(name).size(), QSize(1200, 840));
    }
    EXPECT_NE(image("0-welcome.png"), image("1-signIn.png")) << "every page is its own";
    EXPECT_EQ(image(kImproveDetailsFile).width(), 800) << "400 points at twice the size";
}

TEST_F(OnboardingPreviewRun, TheChosenStepsInTheChosenAppearance)
{
    const struct
    {
        QStringList after;
        QStringList files;
    } cases[] = {
        {{"--steps", "signIn"}, {"1-signIn.png", kImproveDetailsFile}},
        {{"--steps", "learn", "--learn-task", "select"}, {"7-learn.png"}},
        {{"--pressed", "--steps", "tryIt"}, {"8-tryIt.png"}},
        {{"--steps", "welcome", "dark"}, {"0-welcome.png"}},
        {{"--window", "--steps", "welcome,languages"}, {"0-welcome.png", "5-languages.png"}},
        {{"--elsewhere", "--steps", "microphone"}, {"2-microphone.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.join(' ').toStdString());
        QDir(m_folder).removeRecursively();
        const Run done = run(c.after);
        EXPECT_EQ(done.status, 0) << done.error.toStdString();
        EXPECT_EQ(files(), c.files);
    }
    QDir(m_folder).removeRecursively();
    ASSERT_EQ(run({"--steps", "welcome", "dark"}).status, 0);
    const QImage dark = image("0-welcome.png");
    QDir(m_folder).removeRecursively();
    ASSERT_EQ(run({"--steps", "welcome"}).status, 0);
    EXPECT_LT(qGray(dark.pixel(20, 20)), qGray(image("0-welcome.png").pixel(20, 20)))
        << "the dark page is darker than the light one";
}

TEST_F(OnboardingPreviewRun, PressedStartsTheTryPageWithItsBadgeAndMovingPicturesHoldStill)
{
    ASSERT_EQ(run({"--steps", "tryIt"}).status, 0);
    const QImage plain = image("8-tryIt.png");
    ASSERT_EQ(run({"--steps", "tryIt"}).status, 0);
    EXPECT_EQ(image("8-tryIt.png"), plain) << "the wiggling pointer shows one frame";
    ASSERT_EQ(run({"--steps", "tryIt", "--pressed"}).status, 0);
    EXPECT_NE(image("8-tryIt.png"), plain);
}

TEST_F(OnboardingPreviewRun, TheDemoTabAndTheLearnTaskChangeThePointingPage)
{
    const QStringList learn{"--steps",          "learn",    "--learn-task", "done",
                            "--learn-selected", "few words"};
    ASSERT_EQ(run(learn).status, 0);
    const QImage first = image("7-learn.png");
    ASSERT_EQ(run(learn + QStringList{"--demo-tab", "nonsense"}).status, 0);
    EXPECT_EQ(image("7-learn.png"), first) << "an unknown tab is the first";
    ASSERT_EQ(run(learn + QStringList{"--demo-tab", "chat"}).status, 0);
    EXPECT_NE(image("7-learn.png"), first);
    ASSERT_EQ(run({"--steps", "learn"}).status, 0);
    EXPECT_NE(image("7-learn.png"), first) << "a new model's point task shows no demo";
}

TEST_F(OnboardingPreviewRun, APageLooksTheSameAfterOtherPagesAsDrawnAlone)
{
    const QStringList done{"--learn-task", "done"};
    for (const QStringList& drawing : {QStringList{}, QStringList{"--window"}}) {
        SCOPED_TRACE(drawing.join(' ').toStdString());
        ASSERT_EQ(run(drawing + done + QStringList{"--steps", "learn"}).status, 0);
        const QImage alone = image("7-learn.png");
        ASSERT_EQ(run(drawing + done + QStringList{"--steps", "welcome,dictate,learn"}).status, 0);
        EXPECT_EQ(image("7-learn.png"), alone)
            << "the page takes the window's size, with no scroll bars left by the earlier pages";
    }
}

TEST_F(OnboardingPreviewRun, AFileThatCannotBeWrittenIsNamedAndFailsTheRun)
{
    // A regular file where the folder should be: nothing can be written inside it.
    const QString blocked = m_home.filePath("blocked");
    ASSERT_TRUE(writeAtomically(blocked, "not a folder"));
    const Run done = run({"--steps", "welcome,screen"}, blocked);
    EXPECT_EQ(done.status, 1);
    EXPECT_TRUE(done.error.contains(QDir(blocked).filePath("0-welcome.png")))
        << done.error.toStdString();
    EXPECT_TRUE(done.error.contains(QDir(blocked).filePath("4-screen.png")))
        << done.error.toStdString();
}

} // namespace
} // namespace quillon::diagnostics
