// The web image probe and the element label over AT-SPI on a real (headless) desktop. No
// browser is installed on the test machine, so the fixture window stands in for a page: a Qt
// widget tree with the roles of web content (a web document, a link, images, a composer group
// around a text edit).
#include "accessibility/ElementFacts.h"
#include "accessibility/WebImageProbe.h"
#include "platform/linux/AtspiAccessibility.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FixtureWindow;
using testing::kDeadlineMs;

class WebProbeDesktop : public ::testing::Test
{
protected:
    platform::AtspiAccessibility m_atspi;
    platform::ScopedAccessibility m_scoped{m_atspi};

    // A full probe of the fixture's focused field that satisfies the condition, polled until the
    // deadline (the fixture's tree reaches the bus a little after it changes).
    std::optional<AX::WebImageProbe>
    probeUntil(const FixtureWindow& fixture,
               const std::function<bool(const AX::WebImageProbe&)>& wanted)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kDeadlineMs) {
            auto probe = AX::probeWebImageField(AX::WebProbeDepth::full);
            if (probe && AX::pidOf(probe->focus) == fixture.pid() && wanted(*probe))
                return probe;
            QTest::qWait(100);
        }
        return std::nullopt;
    }
};

TEST_F(WebProbeDesktop, TheComposerIsProbedAndAnAddedImageIsAChange)
{
    FixtureWindow fixture("text", {"--web"});
    ASSERT_TRUE(AX::isProcessTrusted());
    const auto before = probeUntil(fixture, [](const auto&) { return true; });
    ASSERT_TRUE(before);
    EXPECT_EQ(AX::stringAttribute(before->focus, "AXRole"), QString("AXTextArea"));
    EXPECT_FALSE(before->singleLine);
    EXPECT_FALSE(before->secure);
    // The composer's own image, not the page's logo.
    EXPECT_EQ(before->images, 1);
    EXPECT_EQ(before->length, QString::fromUtf8("第一行\n😀 second").size());
    ASSERT_TRUE(before->height && before->areaHeight);
    EXPECT_GT(*before->areaHeight, *before->height);
    ASSERT_TRUE(before->caret);
    const platform::AXResult<AX::AXValue> marked = m_atspi.copyParameterized(
        before->focus, AX::attributeName("stringForTextMarkerRange"), *before->caret);
    ASSERT_TRUE(marked.ok());
    EXPECT_EQ(AX::stringValue(marked.value), QString::fromUtf8("😀"));
    EXPECT_EQ(AX::webStepVerdict(before->focus, before), AX::WebStepVerdict::paste);
    EXPECT_EQ(AX::compareWebProbes(*before, before), false);

    fixture.send("image");
    const auto after = probeUntil(fixture, [](const auto& probe) { return probe.images == 2; });
    ASSERT_TRUE(after);
    EXPECT_EQ(AX::compareWebProbes(*before, after), true);
}

TEST_F(WebProbeDesktop, TheLinkUnderThePointerIsLabelledWithItsText)
{
    FixtureWindow fixture("text", {"--web"});
    ASSERT_TRUE(fixture.labelCentre);
    ASSERT_TRUE(probeUntil(fixture, [](const auto&) { return true; }));
    const auto link = AX::elementAtPoint(*fixture.labelCentre);
    ASSERT_TRUE(link);
    EXPECT_EQ(AX::stringAttribute(*link, "AXRole"), QString("AXLink"));
    const QString description = AX::stringAttribute(*link, "AXRoleDescription").value_or(QString());
    EXPECT_EQ(AX::elementLabel(*fixture.labelCentre, 0),
              description + QString::fromUtf8("「Sign in」"));
}

} // namespace
} // namespace quillon
