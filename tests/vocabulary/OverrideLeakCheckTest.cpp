// Each process-wide replacement a test can put in place is one the after-test check counts, and
// the one the readers then see.
#include "tests/support/OverrideLeakCheck.h"
#include "tests/vocabulary/VocabularyFixture.h"

#include "core/Executor.h"
#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillon;
using quillon::testing::OverrideLeakCheck;

namespace {

// Each row pairs a way to put a process-wide replacement in place with a way to ask whether
// readers see it. Both tests walk the rows and call a checker's start and end hooks by hand around
// the replacement, once leaving it in place and once ending it in between. The handle is a
// shared_ptr<void>, which still runs the destructor of the real scoped type, so dropping it ends a
// replacement of whatever kind.
struct Replacement
{
    const char* kind;
    // Puts the replacement in place until the returned object goes.
    std::function<std::shared_ptr<void>()> begin;
    // Whether the readers of the process-wide thing see the replacement now.
    std::function<bool()> readersSeeIt;
};

// It has to differ from the home folder in use without a sandbox, or the check that readers do not
// yet see the replacement would fail.
const QString kSandboxHome = QStringLiteral("/home/ada");

class OverrideLeakCheckTest : public ::testing::Test
{
protected:
    // The lambdas capture this, so the rows must not outlive the fixture. Stores and settings are
    // compared by pointer, so an equal but separate object does not count as the replacement.
    std::vector<Replacement> replacements() const
    {
        return {
            {"settings", [this] { return std::make_shared<platform::ScopedSettings>(m_settings); },
             [this] { return platform::settings() == m_settings; }},
            {"vocabulary store",
             [this] { return std::make_shared<Vocabulary::ScopedStore>(m_store); },
             [this] { return Vocabulary::store() == m_store; }},
            {"vocabulary settings",
             [this] { return std::make_shared<Vocabulary::ScopedDefaults>(m_settings); },
             [this] { return Vocabulary::defaults() == m_settings; }},
            {"paths sandbox",
             [] { return std::make_shared<platform::paths::ScopedSandbox>(kSandboxHome); },
             [] { return platform::paths::home() == kSandboxHome; }},
            {"virtual time", [] { return std::make_shared<VirtualTime>(); },
             [] { return &currentClock() == VirtualTime::installedClock(); }},
        };
    }

    // The checker's hooks need a TestInfo, and the running test's own serves for the calls made by
    // hand.
    const ::testing::TestInfo& m_test = *::testing::UnitTest::GetInstance()->current_test_info();

private:
    quillon::testing::VocabularyFixture m_vocabulary;
    // Built from m_vocabulary, which must therefore be declared first. The store is made but not
    // installed, so readers do not see it until a row's begin().
    std::shared_ptr<VocabularyStore> m_store = m_vocabulary.newStore();
    std::shared_ptr<platform::MemoryDefaults> m_settings =
        std::make_shared<platform::MemoryDefaults>();
};

} // namespace

TEST_F(OverrideLeakCheckTest, CatchesAReplacementOfEachKindLeftInPlace)
{
    for (const Replacement& replacement : replacements()) {
        SCOPED_TRACE(replacement.kind);
        ASSERT_FALSE(replacement.readersSeeIt());
        // A new checker for each row keeps a leak found in one row from showing up in the next.
        OverrideLeakCheck check;
        check.OnTestStart(m_test);
        std::shared_ptr<void> leftBehind = replacement.begin();
        EXPECT_TRUE(replacement.readersSeeIt());
        check.OnTestEnd(m_test);
        EXPECT_TRUE(check.leaked());
        // The replacement ends only after OnTestEnd has looked. The reset also puts the process
        // back in order before the next row starts.
        leftBehind.reset();
        EXPECT_FALSE(replacement.readersSeeIt());
    }
}

TEST_F(OverrideLeakCheckTest, PassesAReplacementOfEachKindEndedInItsTest)
{
    for (const Replacement& replacement : replacements()) {
        SCOPED_TRACE(replacement.kind);
        OverrideLeakCheck check;
        check.OnTestStart(m_test);
        // The temporary handle is the sole owner, so reset() ends the replacement at once, before
        // the end hook runs.
        replacement.begin().reset();
        check.OnTestEnd(m_test);
        EXPECT_FALSE(check.leaked());
    }
}
