// The stored step and resume step: the migrations of numbers written by earlier versions, the
// walk to a step that applies, and the mends of values out of range, on the settings store.
#include "onboarding/OnboardingStep.h"
#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

// In the order of the migrations, since the cases cut it with mid(): mid(0, 3) gives the markers
// V2 to V4 and leaves V5 and V6 to run.
const QStringList kStepMarkers = {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                                  "onboardingStepV5", "onboardingStepV6"};

// The in-memory store, counting its writes.
class CountingDefaults : public platform::MemoryDefaults
{
public:
    // Counts the call and not the change: storing the value already there is a write too.
    void setObject(const QString& key, const QVariant& value) override
    {
        ++writes;
        MemoryDefaults::setObject(key, value);
    }
    void remove(const QString& key) override
    {
        ++writes;
        MemoryDefaults::remove(key);
    }
    // Empties the store between rows without touching the count, as it calls the base class by
    // name. keys() returns a list of its own, so removing entries during the loop does not disturb
    // it.
    void clear()
    {
        for (const QString& key : dictionaryRepresentation().keys())
            MemoryDefaults::remove(key);
    }
    int writes = 0;
};

// Holds the store by its counting type, so that a test can read writes, while the functions under
// test reach it through scoped.
class StoredStep : public ::testing::Test
{
protected:
    std::shared_ptr<CountingDefaults> settings = std::make_shared<CountingDefaults>();
    platform::ScopedSettings scoped{settings};

    void setMarkers(const QStringList& markers)
    {
        for (const QString& marker : markers)
            settings->setBool(marker, true);
    }
};

TEST_F(StoredStep, MigrationsCarryOldNumbersIntoThePresentOne)
{
    struct Case
    {
        const char* label;
        std::optional<long long> stored;
        QStringList markers;
        QVariant featureAccount; // invalid: absent
        Step expected;
        std::optional<long long> storedAfter; // none: the key stays absent
    };
    // A migration whose marker is absent runs once on the stored number. A 3 without markers goes
    // to 2, stays, goes to 3 and stays there; a 6 that lacks only V5 and V6 ends as 5. Mending is
    // different: 12 is read as tryIt and -3 as welcome, but the number in the store is not
    // changed. Only a real false turns the account off, so the text leaves signIn in place.
    const Case cases[] = {
        {"fresh installation", std::nullopt, {}, QVariant(), Step::welcome, 0},
        {"3 with no markers: 2, 2, 3, 3, 3", 3, {}, QVariant(), Step::accessibility, 3},
        {"6 with markers 2 to 4", 6, kStepMarkers.mid(0, 3), QVariant(), Step::languages, 5},
        {"8 with only marker 6 absent", 8, kStepMarkers.mid(0, 4), QVariant(), Step::learn, 7},
        {"all markers: read as stored", 4, kStepMarkers, QVariant(), Step::screen, 4},
        {"12 mends to the last step and stays stored", 12, kStepMarkers, QVariant(), Step::tryIt,
         12},
        {"-3 mends to the first step", -3, kStepMarkers, QVariant(), Step::welcome, -3},
        {"sign-in with the account off", 1, kStepMarkers, false, Step::microphone, 1},
        {"sign-in with the account switch a text", 1, kStepMarkers, QString("no"), Step::signIn, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Markers left from the row before would keep this row's migrations from running.
        settings->clear();
        if (c.stored)
            settings->setInteger("onboardingStep", *c.stored);
        setMarkers(c.markers);
        settings->setObject("featureAccount", c.featureAccount);
        EXPECT_EQ(migrateStep(), c.expected);
        EXPECT_EQ(settings->contains("onboardingStep"), c.storedAfter.has_value());
        if (c.storedAfter) {
            EXPECT_EQ(settings->integer("onboardingStep"), *c.storedAfter);
        }
        // Set in every case, the fresh installation included, so the next start reads the number
        // as it stands.
        for (const QString& marker : kStepMarkers)
            EXPECT_TRUE(settings->boolValue(marker)) << marker.toStdString();
    }
}

TEST_F(StoredStep, AllMarkersPresentWritesNothing)
{
    setMarkers(kStepMarkers);
    settings->setInteger("onboardingStep", 6);
    // The setup above wrote to the store as well; only the writes of migrateStep() are to be
    // counted.
    settings->writes = 0;
    EXPECT_EQ(migrateStep(), Step::dictate);
    EXPECT_EQ(settings->writes, 0);
}

TEST_F(StoredStep, TheWalkSkipsSignInOnlyWithTheAccountOff)
{
    struct Case
    {
        long long raw;
        Direction direction;
        bool accountOn;
        std::optional<Step> expected;
    };
    // Numbers outside 0 to 8 give nothing here and are not mended to the nearest step; 9 is the
    // first one past tryIt. The direction matters only where a step does not apply: with the
    // account off, 1 goes back to welcome or on to microphone.
    const Case cases[] = {
        {-1, Direction::backward, true, std::nullopt},
        {12, Direction::forward, true, std::nullopt},
        {9, Direction::forward, true, std::nullopt},
        {1, Direction::backward, false, Step::welcome},
        {1, Direction::forward, false, Step::microphone},
        {1, Direction::forward, true, Step::signIn},
        {0, Direction::backward, false, Step::welcome},
        {8, Direction::forward, false, Step::tryIt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.raw << " accountOn " << c.accountOn);
        settings->setBool("featureAccount", c.accountOn);
        EXPECT_EQ(validatedStep(c.raw, c.direction), c.expected);
    }
}

TEST_F(StoredStep, ResumeStepMigratesOnceAndKeepsWhatItCannotRead)
{
    struct Case
    {
        const char* label;
        QVariant stored;
        bool markers;
        std::optional<Step> expected;
        QVariant storedAfter;
    };
    // The resume point has markers of its own. Without them 7 becomes 6 and 8 becomes 7; with them
    // 8 stays 8 and means tryIt. A text or a number out of range reads as none but is left in the
    // store.
    const Case cases[] = {
        {"7 from before the markers reads as dictate", 7LL, false, Step::dictate, 6LL},
        {"8 from before the markers reads as learn", 8LL, false, Step::learn, 7LL},
        {"8 written with the markers is learn's old number no more", 8LL, true, Step::tryIt, 8LL},
        {"a text reads as none and stays", QString("dictate"), false, std::nullopt,
         QString("dictate")},
        {"absent", QVariant(), false, std::nullopt, QVariant()},
        {"out of range", 42LL, true, std::nullopt, 42LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        settings->clear();
        settings->setObject("onboardingResume", c.stored);
        if (c.markers) {
            settings->setBool("onboardingResumeV5", true);
            settings->setBool("onboardingResumeV6", true);
        }
        // The first read also migrates. If it left the markers unset, the read at the end of the
        // loop would shift the number again and turn learn, 7, into dictate, 6.
        EXPECT_EQ(readResumeStep(), c.expected);
        EXPECT_EQ(settings->object("onboardingResume"), c.storedAfter);
        // Set even when there was nothing to migrate, so a resume point stored later is taken at
        // its present number.
        EXPECT_TRUE(settings->boolValue("onboardingResumeV5"));
        EXPECT_TRUE(settings->boolValue("onboardingResumeV6"));
        // A second read runs no migration again.
        EXPECT_EQ(readResumeStep(), c.expected);
    }
}

TEST_F(StoredStep, ResumeWrittenNowIsNeverShifted)
{
    // Stores learn as 7 and sets both markers with it. Without them the next read would take 7 for
    // an old number and answer dictate.
    migrateResume(Step::learn);
    EXPECT_EQ(readResumeStep(), Step::learn);
    // No step removes the key but keeps the markers.
    migrateResume(std::nullopt);
    EXPECT_FALSE(settings->contains("onboardingResume"));
    EXPECT_TRUE(settings->boolValue("onboardingResumeV5"));
    EXPECT_TRUE(settings->boolValue("onboardingResumeV6"));
    EXPECT_EQ(readResumeStep(), std::nullopt);
}

} // namespace
