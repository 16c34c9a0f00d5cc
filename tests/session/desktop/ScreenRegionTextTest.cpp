// Region text recognition on a real (headless) desktop: a fixture window showing known English
// and Chinese text is captured from the X server and recognised with tesseract.
#include "session/ScreenRegionText.h"
#include "core/Clock.h"
#include "platform/DesktopConnection.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Generous: starting the recogniser loads every language model, slow on a busy machine.
constexpr double kRecognitionSeconds = 90;

TEST(ScreenRegionTextDesktop, AFixtureWindowsTextIsRecognised)
{
    const platform::ScopedDesktopConnection desktop;
    testing::FixtureWindow fixture("line", {"--ocr"});
    ASSERT_TRUE(fixture.labelCentre);
    // The window may still be drawing: recognise again until both lines are read or time is up.
    const double giveUp = currentClock().uptime() + kRecognitionSeconds;
    QString text;
    QString compact;
    while (currentClock().uptime() < giveUp) {
        text = ScreenContext::ocrLines(fixture.frame, giveUp).join(' ');
        compact = text;
        compact.remove(' ');
        if (text.contains("reads this screen") && compact.contains(QString::fromUtf8("你好世界")))
            break;
        QTest::qWait(200);
    }
    EXPECT_TRUE(text.contains("reads this screen")) << text.toStdString();
    EXPECT_TRUE(compact.contains(QString::fromUtf8("你好世界"))) << text.toStdString();
}

} // namespace
} // namespace quillon
