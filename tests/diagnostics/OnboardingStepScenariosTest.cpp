// The onboarding cases of "--account-scenarios" run in process: they hold on a fresh user, put
// every onboarding setting back as it was, and fail where their set-up differs.
#include "diagnostics/account/OnboardingStepScenarios.h"

#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

class OnboardingStepScenarios : public ::testing::Test
{
protected:
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};

    // The labels of the cases that failed.
    QStringList failedLabels()
    {
        QStringList failed;
        for (const ScenarioOutcome& outcome : onboardingStepCases()) {
            if (!outcome.held)
                failed << outcome.label;
        }
        return failed;
    }
};

TEST_F(OnboardingStepScenarios, EveryCaseHoldsAndTheListsAreInTheirLabels)
{
    const std::vector<ScenarioOutcome> outcomes = onboardingStepCases();
    ASSERT_EQ(outcomes.size(), 12u);
    for (const ScenarioOutcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.label.toStdString());
        EXPECT_TRUE(outcome.held);
    }
    EXPECT_EQ(outcomes[5].label, "V5 换算（有登录这一步）：[0, 1, 2, 3, 4, 5, 5, 6, 8, 9]");
    EXPECT_EQ(outcomes[6].label, "V6 换算：[0, 1, 2, 3, 4, 5, 5, 6, 7, 8]");
}

TEST_F(OnboardingStepScenarios, TheSettingsAreLeftAsTheyWere)
{
    m_defaults->setString("onboardingDone", "a text, not a bool");
    m_defaults->setInteger("onboardingStepV5", 0);
    m_defaults->setBool("contributeNewUser", true);
    m_defaults->setString("spokenLanguages", "untouched");
    const QVariantMap before = m_defaults->dictionaryRepresentation();
    EXPECT_TRUE(failedLabels().isEmpty());
    EXPECT_EQ(m_defaults->dictionaryRepresentation(), before);
}

TEST_F(OnboardingStepScenarios, ASetUpTheCasesDoNotExpectFailsThem)
{
    struct Case
    {
        const char* label;
        const char* key;
        QVariant value;
        QStringList failed;
    };
    const Case cases[] = {
        // Without the account feature the welcome is followed by the microphone, and the new
        // user's sign-in visit then remembers the microphone step.
        {"account feature off",
         "featureAccount",
         false,
         {"欢迎的下一步是登录", "新用户：停在登录"}},
        // A resume step left from an earlier run is not cleared first; case 12 overwrites it.
        {"a resume step left over", "onboardingResume", 4, {"新用户：停在登录"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_defaults->setObject(c.key, c.value);
        m_defaults->setBool("onboardingResumeV5", true);
        m_defaults->setBool("onboardingResumeV6", true);
        EXPECT_EQ(failedLabels(), c.failed);
        m_defaults->remove(c.key);
    }
}

} // namespace
} // namespace quillon::diagnostics
