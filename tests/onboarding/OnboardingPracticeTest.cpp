// The practice behaviour of the onboarding model: the rate, the word count and the joining of a
// dictation to the field's text, hold and tap, sending, the hands-free rule before the practice,
// and the pointing tasks with their 0.9 s switch, in virtual time.
#include "onboarding/OnboardingModel.h"
#include "onboarding/PracticeText.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

// Joined by single spaces with none at the ends; a count of zero gives an empty text.
QString repeatedWords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("word");
    return words.join(u' ');
}

TEST(PracticeText, WordsPerMinuteNeedsASecondAndAHalfAndEightyAMinute)
{
    struct Case
    {
        QString text;
        double seconds;
        std::optional<int> rate;
    };
    // Ten words in 1.4 s get no rate because the time is too short, while four words in exactly
    // 1.5 s do: 4 / 1.5 * 60 = 160. Ten words in 6 s make 100. Seven in 6 s make 70 and twenty in
    // 20 s make 60, both too slow to be shown, while thirty in 20 s make 90.
    const std::vector<Case> cases = {
        {repeatedWords(10), 1.2, std::nullopt},
        {repeatedWords(10), 1.4, std::nullopt},
        {repeatedWords(10), 6, 100},
        {repeatedWords(7), 6, std::nullopt},
        {repeatedWords(30), 20, 90},
        {repeatedWords(20), 20, std::nullopt},
        {repeatedWords(4), 1.5, 160},
        {QString(), 10, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text.toStdString() + " in " + std::to_string(each.seconds));
        EXPECT_EQ(wordsPerMinute(each.text, each.seconds), each.rate);
    }
}

TEST(PracticeText, EveryCJKCharacterIsAWordAndEveryOtherRunOfLettersAndDigitsIsOne)
{
    struct Case
    {
        QString text;
        int words;
        bool cjk;
    };
    // Punctuation splits a run, so GPT-4 counts as two words, don't as don and t, and 3.5 as 3 and
    // 5. In mixed text both rules add up: ok is one word and 你好 two, three in all. The é has to
    // count as a letter, or café would break off at it.
    const std::vector<Case> cases = {
        {QStringLiteral("日本語です"), 5, true},
        {QStringLiteral("GPT-4 rocks"), 3, false},
        {QStringLiteral("hello world 42"), 3, false},
        {QStringLiteral("don't"), 2, false},
        {QStringLiteral("3.5"), 2, false},
        {QStringLiteral("ok 你好"), 3, true},
        {QStringLiteral("한국어"), 3, true},
        {QString(), 0, false},
        {QStringLiteral("café"), 1, false},
        {QStringLiteral("\u4DC0\u4DFF"), 2, true}, // the hexagrams between extension A and the unified block
        {QStringLiteral("\u3000"), 0, false},       // the ideographic space is no word
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        EXPECT_EQ(practiceWordCount(each.text), each.words);
        EXPECT_EQ(hasCJK(each.text), each.cjk);
    }
}

TEST(PracticeText, NewWordsFollowTheBaseWithOneSpaceUnlessItEndsInOne)
{
    struct Case
    {
        QString base;
        QString joined;
    };
    // A newline at the end counts as the separator, so no space is put after it. An empty base
    // gets no leading space.
    const std::vector<Case> cases = {
        {QStringLiteral("Hello"), QStringLiteral("Hello world")},
        {QStringLiteral("Hello "), QStringLiteral("Hello world")},
        {QStringLiteral("Hello\n"), QStringLiteral("Hello\nworld")},
        {QString(), QStringLiteral("world")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.base.toStdString());
        EXPECT_EQ(joinPracticeText(each.base, QStringLiteral("world")), each.joined);
    }
}

TEST(PracticeText, TheSpokenTextLeavesTheActionLinesOut)
{
    // An action line stands in the middle of the first paragraph, so lines are judged one by one:
    // the quoted line goes and the text on both sides of it stays. The blank lines go too, leaving
    // single newlines between the spoken lines.
    const QString markdown = QStringLiteral("First part\nsecond line\n> clicked Send\nAfter it\n\n"
                                            "- pointed at the chart\n\nLast words");
    EXPECT_EQ(spokenText(markdown, QStringLiteral("/nowhere")),
              QStringLiteral("First part\nsecond line\nAfter it\nLast words"));
    EXPECT_EQ(spokenText(QString(), QStringLiteral("/nowhere")), QString());
}

// Fixture that moves the clock by hand with time.advance, so no test waits. The recordings'
// results are real session files in a temporary folder, which QTemporaryDir deletes when the test
// ends.
class Practice : public ::testing::Test
{
protected:
    VirtualTime time;
    std::shared_ptr<platform::MemoryDefaults> settings =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped{settings};
    QTemporaryDir sessions;
    // Numbers the session folders, so that a row of a table cannot read the file of the row before
    // it.
    int sessionCount = 0;

    // The step is written on each call, so a new model in a loop starts on its own step whatever
    // the last one stored. The markers keep that number from being migrated.
    std::unique_ptr<OnboardingModel> makeModel(Step step = Step::dictate)
    {
        settings->setInteger("onboardingStep", rawValue(step));
        for (const char* marker : {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                                   "onboardingStepV5", "onboardingStepV6"})
            settings->setBool(marker, true);
        // No hooks are given: these tests look at the model's own state only.
        return std::make_unique<OnboardingModel>(OnboardingModel::Hooks{});
    }

    // A session folder whose "session.md" holds the text; none when the text is absent.
    QString session(const std::optional<QString>& markdown)
    {
        const QString folder = sessions.filePath(QString::number(++sessionCount));
        QDir().mkpath(folder);
        // An absent text leaves a folder without a file, an empty text makes an empty file. The
        // tests tell the two apart.
        if (markdown) {
            // Closed, and so flushed, at the end of this block, before the caller hands the folder
            // to the model.
            QFile file(folder + QStringLiteral("/session.md"));
            // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
            // function that returns one.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(markdown->toUtf8());
        }
        return folder;
    }

    // A practice dictation: the key held for `held` seconds, the recording `talk` seconds long.
    void dictate(OnboardingModel& model, double held, double talk, const QString& words,
                 OnboardingModel::Practice practice = OnboardingModel::Practice::yes)
    {
        // Follows one dictation from start to result. The length of the press is handed in
        // separately and does not move the clock, so a tap of 0.2 s can go with a recording of 3
        // s.
        model.recordingStarted();
        time.advance(talk);
        model.talkKeyPressEnded(held);
        model.talkKeyReleased();
        // The wait between the release and the finished text must not count as talking. With it,
        // five words in 3 s would come out as 81 a minute instead of 100.
        time.advance(0.7);
        model.dictationDone(session(words), practice);
    }
};

TEST_F(Practice, AHoldAndATapEachMarkTheirTaskAndTheWordsFollowTheFieldsText)
{
    struct Case
    {
        const char* name;
        double held;
        OnboardingModel::Practice practice;
        bool holdDone;
        bool tapDone;
        QString dictText;
    };
    // The length of the press alone decides between hold and tap. Words that went into another
    // application still mark the task and set the rate, but the field keeps its text.
    const std::vector<Case> cases = {
        {"hold into the field", 2.0, OnboardingModel::Practice::yes, true, false,
         QStringLiteral("Hello one two three four five")},
        {"tap into the field", 0.2, OnboardingModel::Practice::yes, false, true,
         QStringLiteral("Hello one two three four five")},
        {"hold into another application", 2.0, OnboardingModel::Practice::no, true, false,
         QStringLiteral("Hello")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new model for each row, so the flags of the row before are gone.
        auto model = makeModel();
        model->setDictText(QStringLiteral("Hello"));
        dictate(*model, each.held, 3.0, QStringLiteral("one two three four five"), each.practice);
        EXPECT_EQ(model->holdDone(), each.holdDone);
        EXPECT_EQ(model->tapDone(), each.tapDone);
        EXPECT_EQ(model->dictText(), each.dictText);
        EXPECT_FALSE(model->listening());
        EXPECT_EQ(model->dictRate(), 100); // five words in the 3 s from start to stop
    }
}

TEST_F(Practice, TheWordsFollowTheTextOfTheRecordingsStartNotTypingMeanwhile)
{
    auto model = makeModel();
    model->setDictText(QStringLiteral("Before"));
    // The field's text is remembered at this moment as the base for the words.
    model->recordingStarted();
    EXPECT_TRUE(model->listening());
    // Typed during the recording, so it is not part of the base: the result is built from Before
    // and replaces this text.
    model->setDictText(QStringLiteral("Before typed meanwhile"));
    time.advance(1);
    model->talkKeyReleased();
    model->dictationDone(session(QStringLiteral("spoken")), OnboardingModel::Practice::yes);
    EXPECT_EQ(model->dictText(), QStringLiteral("Before spoken"));
    EXPECT_EQ(model->dictRate(), std::nullopt); // 1 s is too short for a rate
}

TEST_F(Practice, ATapAfterAHoldCountsByTheLastPressOnTheDictateStepOnly)
{
    auto model = makeModel();
    // A press of 0.3 s still counts as a tap.
    dictate(*model, 0.3, 2, QStringLiteral("tap words"));
    EXPECT_TRUE(model->tapDone());
    EXPECT_FALSE(model->holdDone());
    // A press ending on another step leaves the flag as it was.
    model->goTo(Step::learn);
    // Long enough for a hold, but it ends on learn and so must not replace the 0.3 s press as the
    // last one.
    model->talkKeyPressEnded(3.0);
    model->goTo(Step::dictate);
    // This result is judged by the last press that counted, the tap. Had the 3 s press been taken,
    // holdDone() would now be true.
    model->dictationDone(session(QStringLiteral("more")), OnboardingModel::Practice::yes);
    EXPECT_FALSE(model->holdDone());
}

TEST_F(Practice, AnEmptyOrUnreadableSessionChangesNothingButTheTiming)
{
    // No file, an empty file, and a file whose only line is an action. None of them yields spoken
    // words, so they have to behave alike.
    for (const std::optional<QString>& markdown :
         {std::optional<QString>(), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("> clicked Send"))}) {
        SCOPED_TRACE(markdown.value_or(QStringLiteral("(no file)")).toStdString());
        auto model = makeModel();
        model->setDictText(QStringLiteral("kept"));
        model->recordingStarted();
        time.advance(2);
        model->dictationDone(session(markdown), OnboardingModel::Practice::yes);
        EXPECT_FALSE(model->listening());
        EXPECT_EQ(model->dictText(), QStringLiteral("kept"));
        EXPECT_FALSE(model->holdDone());
        EXPECT_FALSE(model->tapDone());
        // The 2 s would be long enough for a rate, but there are no words to count.
        EXPECT_EQ(model->dictRate(), std::nullopt);
    }
}

TEST_F(Practice, ARecordingOnAnotherStepIsNoPractice)
{
    auto model = makeModel(Step::learn);
    model->recordingStarted();
    // Listening belongs to the dictate step; a recording started on learn does not switch it on.
    EXPECT_FALSE(model->listening());
}

TEST_F(Practice, SendingMovesTheTrimmedTextAndABlankTextSendsNothing)
{
    auto model = makeModel();
    model->setDictText(QStringLiteral("   \n "));
    // Nothing is left after trimming, so nothing is sent, and the field keeps its blanks exactly
    // as typed.
    model->sendPractice();
    EXPECT_TRUE(model->dictSent().isEmpty());
    EXPECT_EQ(model->dictText(), QStringLiteral("   \n "));
    model->setDictText(QStringLiteral("  first message \n"));
    model->sendPractice();
    EXPECT_EQ(model->dictSent(), QStringList{QStringLiteral("first message")});
    // Only a real send empties the field; the spaces and the newline around the message are gone
    // from the sent copy.
    EXPECT_EQ(model->dictText(), QString());
}

TEST_F(Practice, TheTalkKeyOnlyPractisesWhileTheWindowShowsAStepBeforeThePractice)
{
    struct Case
    {
        Step step;
        bool visible;
        bool practiceOnly;
    };
    // Both conditions are needed. On languages the key only practises while the window is visible,
    // and from dictate on it works normally even then.
    const std::vector<Case> cases = {
        {Step::welcome, true, true},     {Step::languages, true, true},
        {Step::languages, false, false}, {Step::dictate, true, false},
        {Step::tryIt, true, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(rawValue(each.step));
        auto model = makeModel(each.step);
        EXPECT_EQ(model->talkKeyPracticeOnly(each.visible), each.practiceOnly);
    }
}

TEST_F(Practice, OnlyTheCurrentTaskCompletesAndASecondCompletionInTheDoneTimeIsIgnored)
{
    auto model = makeModel(Step::learn);
    // The first task is point, so a click now is out of turn and is dropped, not kept for later.
    model->completeLearnTask(LearnTask::click);
    EXPECT_FALSE(model->learnJustDone());
    model->completeLearnTask(LearnTask::point);
    // Comes while the done mark is showing. It must neither start the 0.9 s again nor finish the
    // next task in advance.
    model->completeLearnTask(LearnTask::point);
    EXPECT_TRUE(model->learnJustDone());
    // Just before the switch the finished task is still the current one.
    time.advance(OnboardingModel::kTaskDoneSeconds - 0.01);
    EXPECT_EQ(model->learnTask(), LearnTask::point);
    // Another pointing in the last hundredth of a second, which must not delay the switch either.
    model->learnPointed();
    // Now 0.01 s past the switch: the task moves on and the done mark goes out.
    time.advance(0.02);
    EXPECT_EQ(model->learnTask(), LearnTask::click);
    EXPECT_FALSE(model->learnJustDone());
    // Long enough for a second switch, had one of the ignored completions scheduled it.
    time.advance(2);
    EXPECT_EQ(model->learnTask(), LearnTask::click);
}

TEST_F(Practice, ClicksRightAfterASelectionCountAsAMultiClickSelection)
{
    struct Case
    {
        int clicks;
        LearnSeen seen;
    };
    const QString word = QStringLiteral("practice");
    // One click after the selection leaves it a plain selection, two or three turn it into a
    // double or triple click on the same word, and a fourth still counts as three.
    const std::vector<Case> cases = {
        {1, LearnSeen::select(word)},
        {2, LearnSeen::clickSelect(2, word)},
        {3, LearnSeen::clickSelect(3, word)},
        {4, LearnSeen::clickSelect(3, word)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.clicks);
        auto model = makeModel(Step::learn);
        // The selection carries a space and a newline that the expected values lack, so it has to
        // be trimmed when it is taken in.
        model->learnSelected(QStringLiteral(" practice\n"), 1);
        // Stays 0.1 s inside the time in which clicks are still joined to the selection.
        time.advance(OnboardingModel::kSelectionClickSeconds - 0.1);
        model->learnClicked(false, each.clicks);
        EXPECT_EQ(model->learnSeen(), each.seen) << model->learnSeen().description().toStdString();
    }
}

} // namespace
