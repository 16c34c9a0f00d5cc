// The learner as the application wires it: with automatic learning off, a pasted field is still
// watched for a user whose stored consent lets recordings be contributed, and its correction
// record notes what learning would have taken; without that consent nothing is watched.
#include "app/LearnerAdapter.h"

#include "app/scene/StandIns.h"
#include "contribution/Consent.h"
#include "core/Json.h"
#include "core/VirtualTime.h"
#include "learning/CorrectionRecord.h"
#include "learning/SpokenParagraphs.h"
#include "learning/learner/LearnerHooks.h"
#include "platform/Defaults.h"
#include "tests/support/CorrectionLanguageTools.h"
#include "tests/vocabulary/VocabularyFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

const QString kPasted = QStringLiteral("让 JLM 再跑一遍");
const QString kFixed = QStringLiteral("让 GLM 再跑一遍");

class LearnerWiring : public ::testing::Test
{
protected:
    LearnerWiring()
    {
        vocabulary.settings->setBool("vocabularyAutoLearn", false);
        vocabulary.settings->setString(QString::fromLatin1(Contribute::kAccountKey), "acct-1");
        hooks.testField = [this] { return field; };
    }

    // Pastes, lets the watch find the paste, edits the field and ends the watch.
    void pasteEditAndFinish()
    {
        LearnerAdapter learner(std::make_shared<StandInPill>(std::make_shared<CallTrace>()));
        learner.startWatching(kPasted, session.path());
        field = kPasted;
        time.advance(1.0);
        field = kFixed;
        time.advance(2.0);
        learner.settle(false, QStringLiteral("finish"));
        time.advance(1.0);
    }
    std::optional<JsonObject> record() const
    {
        QFile file(session.filePath(CorrectionRecord::kFileName));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const Result<JsonValue> parsed = parseJson(file.readAll());
        return parsed && parsed->isObject() ? std::optional(parsed->toObject()) : std::nullopt;
    }

    VirtualTime time;
    quillon::testing::InstalledVocabulary vocabulary;
    platform::ScopedSettings settings{vocabulary.settings};
    test::CorrectionLanguageScope tools;
    CorrectionRules::CanAskModelOverride noModel{false};
    LearnerHooks hooks;
    std::optional<QString> field;
    QTemporaryDir session;
};

TEST_F(LearnerWiring, WithLearningOffAContributorsFieldIsWatchedAndRecorded)
{
    Contribute::storeConsentChoice(true, QStringLiteral("row"), currentClock().wallTime());
    ASSERT_TRUE(Contribute::consentBasis());
    pasteEditAndFinish();
    const std::optional<JsonObject> written = record();
    ASSERT_TRUE(written);
    ASSERT_FALSE((*written)["changes"].toArray().empty()) << writeJson(*written).toStdString();
    EXPECT_EQ((*written)["changes"].toArray()[0].toObject()["decision"].toString(), "learning_off");
    EXPECT_TRUE(vocabulary.store->lists().terms.isEmpty());
}

TEST_F(LearnerWiring, WithLearningOffAndNoConsentNothingIsWatched)
{
    Contribute::storeConsentChoice(false, QStringLiteral("row"), currentClock().wallTime());
    ASSERT_FALSE(Contribute::consentBasis());
    pasteEditAndFinish();
    EXPECT_FALSE(record());
}

} // namespace
} // namespace quillon::app
