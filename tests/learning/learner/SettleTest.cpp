// Settling what a watch saw, in short tables: what is learned, taken back, offered and noted,
// which notices say so, what stays tentative and what the correction record says.
#include "LearnerTestSupport.h"

#include "core/Json.h"
#include "core/VirtualTime.h"
#include "learning/SpokenParagraphs.h"
#include "services/L.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::SettlingFixture;
using Stage = WatchVersion::Stage;

namespace {

// The two texts differ in one word, JLM against GLM, so a settled version holds exactly one
// correction.
const QString kPasted = QStringLiteral("让 JLM 再跑一遍");
const QString kFixed = QStringLiteral("让 GLM 再跑一遍");

// Virtual time first: the settler and the vocabulary run on its executors.
struct InVirtualTime
{
    VirtualTime time;
};

// Bases are built in the order listed and destroyed in reverse, so virtual time is there before
// the settling fixture and outlasts it.
class Settle : public ::testing::Test, protected InVirtualTime, protected SettlingFixture
{
protected:
    CorrectionRules::CanAskModelOverride m_noModel{false};
};

} // namespace

TEST_F(Settle, AWordLeftInPlaceIsLearnedLiveAndKeptAtTheEnd)
{
    // The arguments are the watch's number, the pasted text, the text as it stands now and the
    // stage. A fifth says whether the version is confirmed, which it is when left out, and a sixth
    // names the folder for the record.
    settler->settleWatch(version(1, kPasted, kFixed, Stage::live));
    EXPECT_EQ(terms(), QStringList{"GLM"});
    EXPECT_EQ(tentative(), QStringList{"GLM"}); // the watch may still take it back
    ASSERT_TRUE(pill->last(1));
    EXPECT_EQ(pill->last(1)->actionTitle, L("learn.undo"));
    EXPECT_EQ(settingsChanged, 1);

    // The same text as a final version closes the learning: the term stays, its tentative mark
    // goes, and no second notice follows.
    settler->settleWatch(version(1, kPasted, kFixed, Stage::final, true, folder.path()));
    EXPECT_EQ(terms(), QStringList{"GLM"});
    EXPECT_TRUE(tentative().isEmpty()); // settled: an ordinary learned term now
    EXPECT_EQ(pill->shown.size(), 1u);  // announced once
    EXPECT_FALSE(settler->hasOpenLearning(1));
    const JsonObject written = record(folder.path());
    EXPECT_EQ(written["settled_by"].toString(), "finish");
    EXPECT_TRUE(written["confirmed"].toBool());
}

TEST_F(Settle, WhatTheUserUndidInTheText)
{
    struct Case
    {
        const char* name;
        bool noticeShown;
        QString text;
        // Whether GLM is still in the vocabulary after the second version.
        bool kept;
    } cases[] = {
        {"the old word back after the notice showed", true, kPasted, false},
        {"the old word back before any notice showed", false, kPasted, false},
        {"the word deleted after its notice showed", true, QStringLiteral("让 再跑一遍"), true},
        {"the word deleted before any notice showed", false, QStringLiteral("让 再跑一遍"), false},
    };
    int watch = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with no open learning, an empty store and a watch number of its own, so
        // neither terms nor rejections carry over.
        settler->reset();
        store->replaceForTesting({});
        ++watch;
        pill->shown.clear();
        pill->busy = !c.noticeShown; // the learned notice waits behind another one
        settler->settleWatch(version(watch, kPasted, kFixed, Stage::live));
        ASSERT_EQ(terms(), QStringList{"GLM"});
        // The counter runs on across the rows, so only its growth from here on counts.
        const int changesBefore = settingsChanged;
        settler->settleWatch(version(watch, kPasted, c.text, Stage::live));
        // Bringing JLM back takes GLM out whether or not the notice showed. Deleting the word
        // takes it out only while no notice has shown.
        EXPECT_EQ(terms().contains("GLM"), c.kept);
        EXPECT_EQ(settingsChanged > changesBefore, !c.kept);
        if (!c.kept) {
            EXPECT_FALSE(pill->hasNotice(watch)); // the learned notice is dropped
        }
    }
}

TEST_F(Settle, ALearnedWordLengthenedIsTakenBack)
{
    settler->settleWatch(version(1, kPasted, kFixed, Stage::live));
    ASSERT_EQ(terms(), QStringList{"GLM"});
    // GLM now stands only inside the longer GLMbot, which does not count as the learned word left
    // in place.
    settler->settleWatch(version(1, kPasted, QStringLiteral("让 GLMbot 再跑一遍"), Stage::live));
    EXPECT_FALSE(terms().contains("GLM"));
}

TEST_F(Settle, AWordTheVocabularyCannotTakeIsReportedOnce)
{
    // Fills the vocabulary to its limit with terms manual1, manual2 and so on, so GLM finds no
    // room.
    QStringList full;
    for (int i = 1; i <= Vocabulary::kMaxTerms; ++i)
        full.append("manual" + QString::number(i));
    store->replaceForTesting({.terms = full});
    settler->settleWatch(version(1, kPasted, kFixed, Stage::live));
    // Three versions in a row carry the same correction, so the refusal could be reported three
    // times; the count below, taken by the notice's text, must still be 1.
    settler->settleWatch(version(1, kPasted, kFixed + "。", Stage::live));
    settler->settleWatch(version(1, kPasted, kFixed, Stage::final));
    int notAdded = 0;
    for (const LearnNotice& notice : pill->shown)
        notAdded += notice.text == L("learn.notAdded", {"GLM"}) ? 1 : 0;
    EXPECT_EQ(notAdded, 1);
    EXPECT_FALSE(terms().contains("GLM"));
}

TEST_F(Settle, AWordTheUserRemovedBeforeIsOfferedNotAdded)
{
    // The rejection is stored in lower case and still has to match GLM.
    store->replaceForTesting({.rejected = {"glm"}});
    settler->settleWatch(version(3, kPasted, kFixed, Stage::live));
    EXPECT_TRUE(terms().isEmpty());
    // The offer is filed under the negated watch number, -3 for watch 3, apart from the learned
    // notice, which uses the number itself.
    ASSERT_TRUE(pill->last(-3));
    EXPECT_EQ(pill->last(-3)->kind, LearnNotice::Kind::asked);
    // Running the action accepts the offer: it returns the text to show next, adds the term and
    // clears the old rejection.
    EXPECT_EQ(pill->last(-3)->action(), L("learn.addedFix", {"JLM", "GLM"}));
    EXPECT_EQ(terms(), QStringList{"GLM"});
    EXPECT_FALSE(store->lists().rejected.contains("glm"));
}

TEST_F(Settle, AnUnconfirmedVersionAddsNothingButStillTakesBack)
{
    settler->settleWatch(version(1, kPasted, kFixed, Stage::live, false));
    EXPECT_TRUE(terms().isEmpty());
    settler->settleWatch(version(1, kPasted, kFixed, Stage::live));
    ASSERT_EQ(terms(), QStringList{"GLM"});
    // Being unconfirmed bars only additions: with JLM back in the text, the GLM learned from the
    // confirmed version before is removed.
    settler->settleWatch(version(1, kPasted, kPasted, Stage::final, false));
    EXPECT_TRUE(terms().isEmpty());
    settler->settleWatch(version(2, kPasted, kFixed, Stage::final, false, folder.path()));
    EXPECT_TRUE(terms().isEmpty());
    const JsonObject written = record(folder.path());
    ASSERT_TRUE(written.contains("confirmed"));
    // The default of true makes a value that is not a boolean fail here instead of passing as
    // false.
    EXPECT_FALSE(written["confirmed"].toBool(true));
}

TEST_F(Settle, UndoOnTheNoticeRemovesAndRejects)
{
    settler->settleWatch(version(1, kPasted, kFixed, Stage::live));
    ASSERT_TRUE(pill->last(1));
    // Undo does more than remove the term: it also records the rejection, in lower case, and ends
    // the tentative state.
    EXPECT_EQ(pill->last(1)->action(), L("learn.removed", {"GLM"}));
    EXPECT_TRUE(terms().isEmpty());
    EXPECT_TRUE(store->lists().rejected.contains("glm"));
    EXPECT_TRUE(tentative().isEmpty());
    // The watch does not learn the word again, and says nothing more of it.
    pill->expire(1);
    // Counted after the undo, so one more notice from the final version would show as a
    // difference.
    const std::size_t notices = pill->shown.size();
    settler->settleWatch(version(1, kPasted, kFixed, Stage::final));
    EXPECT_TRUE(terms().isEmpty());
    EXPECT_EQ(pill->shown.size(), notices);
}

TEST_F(Settle, AResultCardEditIsFinalAtOnce)
{
    // An edit belongs to no watch: its term is never tentative, and its notice is found under no
    // number.
    settler->learnFromEdit(kPasted, kFixed, {kPasted});
    EXPECT_EQ(terms(), QStringList{"GLM"});
    EXPECT_TRUE(tentative().isEmpty());
    ASSERT_TRUE(pill->last(std::nullopt));
    EXPECT_EQ(pill->last(std::nullopt)->text, L("learn.addedFix", {"JLM", "GLM"}));

    // Emptied first, so the GLM of the first edit cannot hide whether the second one added it
    // again.
    store->replaceForTesting({});
    settings->setBool("vocabularyAutoLearn", false);
    settler->learnFromEdit(kPasted, kFixed, {kPasted});
    EXPECT_TRUE(terms().isEmpty());
}

TEST_F(Settle, LearningOffRecordsWhatItWouldHaveLearned)
{
    settings->setBool("vocabularyAutoLearn", false);
    settler->settleWatch(version(1, kPasted, kFixed, Stage::final, true, folder.path()));
    EXPECT_TRUE(terms().isEmpty());
    const JsonObject written = record(folder.path());
    ASSERT_FALSE(written["changes"].toArray().empty());
    // The correction is still found and written down; only its decision says that learning was
    // off.
    const JsonObject change = written["changes"].toArray()[0].toObject();
    EXPECT_EQ(change["decision"].toString(), "learning_off") << writeJson(written).toStdString();
}

TEST_F(Settle, QuitSettlesEveryOpenLearning)
{
    settler->settleWatch(version(1, kPasted, kFixed, Stage::live));
    ASSERT_EQ(tentative(), QStringList{"GLM"});
    // No final version ever came for this watch. Quitting closes it as it stands, so the term
    // learned live is kept as an ordinary one.
    settler->settleAllAtQuit(std::nullopt);
    EXPECT_FALSE(settler->hasOpenLearning(1));
    EXPECT_TRUE(tentative().isEmpty());
    EXPECT_EQ(terms(), QStringList{"GLM"});
}
