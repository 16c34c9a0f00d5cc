// Region text recognition on a real (headless) desktop: a fixture window showing known English
// and Chinese text is captured from the X server and recognised with tesseract.
#include "accessibility/ScreenRegionText.h"
#include "core/Clock.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillon {
namespace {

constexpr double kRecognitionSeconds = 90;

TEST(ScreenRegionTextDesktop, AFixtureWindowsTextIsRecognised)
{
    testing::FixtureWindow fixture("line", {"--ocr"});
    ASSERT_TRUE(fixture.labelCentre);
    QTest::qWait(500); // the window manager has placed and drawn it
    const QStringList lines = ScreenContext::ocrLines(fixture.frame, currentClock().uptime() + 30);
    const QString text = lines.join(' ');
    QString compact = text;
    compact.remove(' ');
    EXPECT_TRUE(text.contains("reads this screen")) << text.toStdString();
    EXPECT_TRUE(compact.contains(QString::fromUtf8("你好世界"))) << text.toStdString();
}

} // namespace
} // namespace quillon
