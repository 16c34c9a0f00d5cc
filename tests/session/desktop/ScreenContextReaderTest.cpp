// The key-down screen read against a real (headless) desktop: a Qt fixture window read over
// AT-SPI, with a label above its focused text editor and a password field below it.
#include "session/ScreenContextReader.h"
#include "core/Clock.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ScreenContextReaderDesktop, TheFixtureEditorAndTheLabelAboveIt)
{
    testing::FixtureWindow fixture("text");
    ASSERT_TRUE(fixture.labelCentre);
    const platform::RunningApplication app{.bundleId = "accessibility-fixture",
                                           .pid = fixture.pid()};
    // Each element has 0.1 s to answer: on a busy machine a read may give up, as it should;
    // a few attempts show what an answering fixture gives.
    constexpr int kAttempts = 5;
    ScreenContext::Read read;
    for (int attempt = 0; attempt < kAttempts && read.source != u"ax"; ++attempt)
        read = ScreenContext::read(app, currentClock().uptime());
    EXPECT_EQ(read.source, "ax") << read.reason.value_or("-").toStdString();
    EXPECT_EQ(read.title, "Accessibility fixture");
    EXPECT_EQ(read.caret, QString::fromUtf8("第一行\n😀 second"));
    EXPECT_EQ(read.selected, QString::fromUtf8("😀"));
    EXPECT_EQ(read.column, QStringList{"Fixture label"});
    EXPECT_TRUE(read.ocr.isEmpty());
    EXPECT_TRUE(read.terms.contains("Fixture"));
}

TEST(ScreenContextReaderDesktop, APasswordFieldIsNotRead)
{
    testing::FixtureWindow fixture("password");
    ASSERT_TRUE(fixture.labelCentre);
    const platform::RunningApplication app{.bundleId = "accessibility-fixture",
                                           .pid = fixture.pid()};
    const ScreenContext::Read read = ScreenContext::read(app, currentClock().uptime());
    EXPECT_EQ(read.source, "none");
    EXPECT_EQ(read.reason, "secure");
    EXPECT_TRUE(read.terms.isEmpty());
}

} // namespace
} // namespace quillon
