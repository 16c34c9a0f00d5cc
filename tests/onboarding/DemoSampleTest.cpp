// The pointing page's demo samples over the real session writer and paste line functions: each
// action's action line with its screenshot, the home folder shown as "~" in the agent's text
// only, nothing written, and the cache that empties itself past 17 entries.
#include "onboarding/DemoSample.h"

#include "paste/ClipText.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

class DemoSampleTest : public test::SandboxTest
{
protected:
    DemoSampleTest() { m_language.preferredLanguages = QStringList{QStringLiteral("en")}; }
    LocalisationHooks m_language;
    // The sandbox is the home: its data folder is ~/.quillon.
    quillon::testing::ScopedEnvironment m_home{"HOME", home().toUtf8()};
};

TEST_F(DemoSampleTest, EachActionBecomesItsActionLineWithOneScreenshot)
{
    const struct
    {
        const char* name;
        LearnSeen seen;
        QString says;
    } cases[] = {
        {"a selection", LearnSeen::select("pricing plans"), "pricing plans"},
        {"a double click", LearnSeen::clickSelect(2, "pricing"), L("act.doubleClick")},
        {"the sample button", LearnSeen::click(true), L("onb.learn.sampleButton")},
        {"a click beside it", LearnSeen::click(false), QString()},
        {"pointing", LearnSeen::point(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DemoSample sample = renderDemoSample(c.seen);
        EXPECT_TRUE(sample.agentText.contains(c.says));
        EXPECT_FALSE(sample.agentText.contains(QDir::homePath())) << "the home shows as ~";
        EXPECT_TRUE(sample.agentText.contains("`~/.quillon/…/1.jpg`"));
        int images = 0;
        for (const Clipboard::Group& group : sample.lines) {
            for (const Clipboard::Line& line : group) {
                if (line.image) {
                    ++images;
                    EXPECT_EQ(*line.image, QDir(dataFolder()).filePath("…/1.jpg"))
                        << "the pasted lines keep the full path";
                }
            }
        }
        EXPECT_EQ(images, 1);
    }
    EXPECT_FALSE(QDir(QDir(dataFolder()).filePath("…")).exists()) << "nothing is written";
}

TEST_F(DemoSampleTest, TheCacheHoldsSeventeenAndEmptiesForTheEighteenth)
{
    // Fill the cache from empty: the first new key past 17 entries empties it.
    for (int i = 0; demoSampleCacheSize() <= kMostCachedBeforeEmptying; ++i)
        demoSample(LearnSeen::select(QString::number(i)));
    ASSERT_EQ(demoSampleCacheSize(), kMostCachedBeforeEmptying + 1);
    const DemoSample first = demoSample(LearnSeen::select(QStringLiteral("0")));
    EXPECT_EQ(demoSampleCacheSize(), kMostCachedBeforeEmptying + 1) << "a cached key adds nothing";
    demoSample(LearnSeen::select(QStringLiteral("new")));
    EXPECT_EQ(demoSampleCacheSize(), 1);
    EXPECT_EQ(demoSample(LearnSeen::select(QStringLiteral("0"))), first)
        << "rendered again, the same";
    EXPECT_EQ(demoSampleCacheSize(), 2);
}

} // namespace
