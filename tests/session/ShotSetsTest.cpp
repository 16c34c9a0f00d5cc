// The screenshot set of an event on another display is made from the still the input tracker
// took of that display, found under the tracker's own name for the event.

#include "session/PostProcessor.h"

#include "platform/sim/SimTextRecognizer.h"
#include "pointing/InputEvent.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

InputEvent onOtherScreen(InputEvent::Kind kind, double t)
{
    InputEvent event;
    event.kind = kind;
    event.t = t;
    event.x = 0.5;
    event.y = 0.5;
    event.screen = QStringLiteral("HDMI-1");
    event.screenSize = std::vector<double>{640, 400};
    if (kind == InputEvent::Kind::drag) {
        event.endT = t + 0.5;
        event.endX = 0.6;
        event.endY = 0.5;
    }
    return event;
}

TEST(ShotSets, AnotherDisplaysEventUsesTheStillTakenForIt)
{
    platform::sim::SimTextRecognizer recognizer;
    platform::ScopedTextRecognizer useRecognizer(recognizer);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral(".screens")));
    QImage still(640, 400, QImage::Format_RGB32);
    still.fill(QColor(20, 140, 60));
    // The names the tracker gives its captures: the kind ("press" for a click) and the
    // milliseconds of the event's start since t0, halves rounded up.
    for (const char* name : {"press-1235", "drag-2000"})
        ASSERT_TRUE(still.save(dir.filePath(QStringLiteral(".screens/%1.jpg").arg(name)), "JPG"));

    const PostProcessor::ShotSource source{.sessionFolder = dir.path(),
                                           .video = dir.filePath(QStringLiteral("rec.mp4")),
                                           .duration = 10,
                                           .videoWidth = 1920,
                                           .videoHeight = 1080};
    const struct
    {
        const char* name;
        InputEvent event;
        bool hasStill;
    } cases[] = {
        {"a click", onOtherScreen(InputEvent::Kind::click, 1.2345), true},
        {"a drag", onOtherScreen(InputEvent::Kind::drag, 2.0), true},
        {"a click without a still", onOtherScreen(InputEvent::Kind::click, 3.0), false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PostProcessor::Shot> shot =
            PostProcessor::saveShot(++index, c.event, source);
        // Another display's event never falls back to the recorded video.
        ASSERT_EQ(shot.has_value(), c.hasStill);
        if (!shot)
            continue;
        ASSERT_TRUE(shot->full);
        const QImage full = QImageReader(*shot->full).read();
        EXPECT_EQ(full.size(), QSize(640, 400));
        // Away from the drawn trail the still's colour shows.
        const QColor corner = full.pixelColor(5, 5);
        EXPECT_NEAR(corner.green(), 140, 12);
        EXPECT_NEAR(corner.red(), 20, 12);
    }
}

} // namespace
} // namespace quillon
