// The transcription tab: the truth table of what its cards show selected, the cloud notices, and
// the cards' clicks under the account and the cloud gate, over in-memory settings.

#include "ui/TranscriptionPage.h"

#include "account/Account.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "ui/Buttons.h"
#include "ui/ChoiceControls.h"
#include "ui/MainPage.h"
#include "ui/Prefs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using CloudGate::Block;

namespace {

TEST(TranscriptionFlags, TheCardsShowWhatTheNextRecordingWillDo)
{
    // needsSignIn, cloud, local, polishBlocked, polish, asIs
    using F = TranscriptionFlags;
    const struct
    {
        const char* name;
        TranscriptionInputs inputs;
        F flags;
    } cases[] = {
        {"signed in, cloud, clean-up",
         {.signedIn = true},
         F{false, true, false, false, true, false}},
        {"signed in, cloud, as spoken",
         {.signedIn = true, .polishOn = false},
         F{false, true, false, false, false, true}},
        {"signed out: nothing selected", {}, F{true, false, false, false, false, false}},
        {"signed out, local mode: still nothing",
         {.cloudMode = false},
         F{true, false, false, false, false, false}},
        {"signed out while the service is down follows the mode",
         {.signInServiceDown = true},
         F{false, true, false, false, true, false}},
        {"no account feature",
         {.accountFeature = false},
         F{false, true, false, false, true, false}},
        {"any mode but cloud is local",
         {.signedIn = true, .cloudMode = false},
         F{false, false, true, false, true, false}},
        {"update block, model ready: local stands in, polish blocked",
         {.block = Block::update, .signedIn = true, .modelReady = true},
         F{false, false, true, true, false, true}},
        {"update block, no model: no recogniser",
         {.block = Block::update, .signedIn = true},
         F{false, false, false, true, false, false}},
        {"sign-in block, model ready: no recogniser",
         {.block = Block::signIn, .signedIn = true, .modelReady = true},
         F{false, false, false, true, false, false}},
        {"blocked with a direct polish key: clean-up stays",
         {.block = Block::update, .signedIn = true, .directPolishKey = true, .modelReady = true},
         F{false, false, true, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const F flags = transcriptionFlags(c.inputs);
        EXPECT_EQ(flags.needsSignIn, c.flags.needsSignIn);
        EXPECT_EQ(flags.cloudSelected, c.flags.cloudSelected);
        EXPECT_EQ(flags.localSelected, c.flags.localSelected);
        EXPECT_EQ(flags.polishBlocked, c.flags.polishBlocked);
        EXPECT_EQ(flags.polishSelected, c.flags.polishSelected);
        EXPECT_EQ(flags.asIsSelected, c.flags.asIsSelected);
        // At most one recogniser; one polish card exactly when a recogniser is.
        EXPECT_FALSE(flags.cloudSelected && flags.localSelected);
        EXPECT_EQ(flags.polishSelected || flags.asIsSelected,
                  flags.cloudSelected || flags.localSelected);
    }
}

TEST(CloudNotices, ASignInWhileNeededAndAnUpdateWhileRefused)
{
    LocalisationHooks language;
    language.preferredLanguages = QStringList{QStringLiteral("en")};
    const struct
    {
        const char* name;
        TranscriptionInputs inputs;
        QStringList buttons;
    } cases[] = {
        {"signed in, open gate", {.signedIn = true}, {}},
        {"signed out", {}, {L("account.signIn")}},
        {"signed out, service down", {.signInServiceDown = true}, {}},
        {"refused version", {.block = Block::update, .signedIn = true}, {L("plan.updateAction")}},
        {"both", {.block = Block::update}, {L("account.signIn"), L("plan.updateAction")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CloudNotices notices(c.inputs);
        QStringList titles;
        for (const QAbstractButton* button : notices.buttons())
            titles.append(button->text());
        EXPECT_EQ(titles, c.buttons);
        // None to show: no space taken.
        EXPECT_EQ(notices.maximumHeight() == 0, c.buttons.isEmpty());
    }
}

class TranscriptionTab : public test::SandboxTest
{
protected:
    TranscriptionTab()
    {
        m_language.preferredLanguages = QStringList{QStringLiteral("en")};
        cloudNoticeHooks().promptSignIn = [this] { ++m_signIns; };
    }
    ~TranscriptionTab() override { cloudNoticeHooks().promptSignIn = nullptr; }
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QString mode() { return settings().string("transcriptionMode").value_or("cloud"); }

    LocalisationHooks m_language;
    account::Account::Scoped m_scopedAccount;
    account::Account& m_account = account::Account::shared();
    MainNav m_nav;
    Prefs m_prefs;
    int m_signIns = 0;
};

TEST_F(TranscriptionTab, SignedOutTheCloudCardStoresCloudAndSignsInWhileTheOthersDoNothing)
{
    settings().setString("transcriptionMode", "local");
    settings().setBool("polishTranscript", true);
    const CloudGate::Hook gate(Block::signIn);
    TranscriptionPage page(m_nav, m_prefs);
    EXPECT_FALSE(page.localCard()->selected());
    page.localCard()->click();
    page.asIsCard()->click();
    EXPECT_EQ(mode(), "local");
    EXPECT_EQ(settings().boolValue("polishTranscript"), true);
    EXPECT_EQ(m_signIns, 0);

    page.cloudCard()->click();
    settle();
    EXPECT_EQ(mode(), "cloud");
    EXPECT_EQ(m_signIns, 1);
}

TEST_F(TranscriptionTab, SignedInTheCardsStoreTheirChoiceAndTheSelectionFollows)
{
    m_account.setSignedIn(true);
    TranscriptionPage page(m_nav, m_prefs);
    ASSERT_TRUE(page.cloudCard()->selected());
    page.asIsCard()->click();
    settle();
    EXPECT_EQ(settings().boolValue("polishTranscript"), false);
    EXPECT_TRUE(page.asIsCard()->selected());
    EXPECT_FALSE(page.cleanupCard()->selected());

    page.periodToggle()->click();
    EXPECT_EQ(settings().boolValue("dropFinalPeriod"), false);

    page.dictionaryButton()->click();
    EXPECT_EQ(m_nav.page(), MainPage::dictionary);
}

} // namespace
