/*
 * Checks which lines of a text count as speech, and under which settings the model may be asked.
 * The fixture gives each test its own home directory and its own settings in memory, so a test can
 * switch settings halfway without touching the next one.
 */
#include "learning/SpokenParagraphs.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/AccountLink.h"
#include "services/CloudGate.h"
#include "services/SessionStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;

namespace {

// The order of the members matters: the sandbox needs the path of m_home and m_scoped needs
// m_store. They are destroyed in reverse, so both scopes end before what they refer to.
class SpokenText : public ::testing::Test
{
protected:
    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_scoped{m_store};
};

} // namespace

TEST_F(SpokenText, KeepsSpokenLinesOnly)
{
    EXPECT_TRUE(speechParagraphs("").isEmpty());
    EXPECT_EQ(speechParagraphs("first line\n\n> quoted\n- listed\nsecond line"),
              QStringList({"first line", "second line"}));
    // Blank lines, a lone character and lone punctuation are dropped. A dash or > marks a list or
    // quote only with a space after it, so -x and >y stay, while the indented "- z" goes.
    EXPECT_EQ(speechParagraphs("   \nx\n。\nok\n-x\n>y\n - z"), QStringList({"ok", "-x", ">y"}));
    // The no-break space becomes a normal one and the zero-width space at the end disappears.
    EXPECT_EQ(speechParagraphs(QString("a") + QChar(0x00A0) + "b" + QChar(0x200B)),
              QStringList{"a b"});
    EXPECT_EQ(speechParagraphs("one\ntwo"), QStringList({"one", "two"}));
}

TEST_F(SpokenText, TheGuideFooterParagraphIsNotSpoken)
{
    const QString web = guideLink();
    const QString local = sessionsRoot() + "/GUIDE.md";
    // The footer takes its whole paragraph along, so "more words" is lost too.
    EXPECT_EQ(speechParagraphs("spoken words\n\nmore words\nsee " + web),
              QStringList{"spoken words"});
    EXPECT_EQ(speechParagraphs("spoken words\n\nsee " + local), QStringList{"spoken words"});
    // With the local guide chosen, a web link is ordinary text. The local path is recognized under
    // both settings.
    m_store->setString("guideReference", "local");
    EXPECT_EQ(speechParagraphs("spoken words\n\nsee " + web),
              QStringList({"spoken words", "see " + web}));
    EXPECT_EQ(speechParagraphs("spoken words\n\nsee " + local), QStringList{"spoken words"});
}

TEST_F(SpokenText, AskingTheModel)
{
    VirtualTime time;
    AccountLink account;
    StoredToken token = StoredToken::notFound();
    // The lambda reads the variable anew at each call, so assigning token signs in or out.
    account.readToken = [&] { return token; };

    EXPECT_FALSE(canAskModel()); // account feature on, signed out
    token = StoredToken::found("t0k3n");
    EXPECT_TRUE(canAskModel());
    {
        // The token is still valid here; the block alone makes the answer no, and it ends with the
        // braces.
        CloudGate::Hook blocked(CloudGate::Block::signIn);
        EXPECT_FALSE(canAskModel());
    }
    // With the account feature off and local transcription, no token is needed.
    m_store->setBool("featureAccount", false);
    m_store->setString("transcriptionMode", "local");
    token = StoredToken::notFound();
    EXPECT_TRUE(canAskModel());
    m_store->setBool("polishTranscript", false);
    EXPECT_FALSE(canAskModel());

    // The override beats the polishTranscript setting switched off above, but not the pause that
    // follows.
    CanAskModelOverride forced(true);
    EXPECT_TRUE(canAskModel());
    CorrectionRules::pauseAskingUntil(time.wallTime() + std::chrono::seconds(600));
    EXPECT_FALSE(canAskModel());
    // One second past the 600 of the pause.
    time.advance(601);
    EXPECT_TRUE(canAskModel());
    // The pause is not part of the fixture and would outlast this test, so it is reset to a time
    // long gone.
    CorrectionRules::pauseAskingUntil(WallTime::min());
}
