/*
 * Runs the capture timeline on a pill and checks each row twice, as values and as the printed line
 * split at its separators. Optional values tie the two together: a motion that was noted must have
 * a caption time, and one that was not must print dashes.
 */
#include "diagnostics/pointing/CaptureTimeline.h"

#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

// Each motion's row has its five fields; the fourth repeats the second; a noted pointing shows
// its caption on the pill at once; the pill ends idle with nothing counted.
TEST(CaptureTimeline, FiveRowsOfFiveFields)
{
    LocalisationHooks localisation;
    localisation.folders = QStringList();
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    auto pill = pill::PillController::make();
    const std::vector<TimelineRow> rows = captureTimeline(*pill);
    ASSERT_EQ(rows.size(), 5u);
    int noted = 0;
    for (const TimelineRow& row : rows) {
        SCOPED_TRACE(row.motion.toStdString());
        const QStringList fields = timelineLine(row).split(QStringLiteral(" | "));
        ASSERT_EQ(fields.size(), 5);
        EXPECT_EQ(fields[0], row.motion);
        // The value is held in seconds and printed as whole milliseconds, so 0.25 becomes "250
        // ms". An absent value prints as a dash.
        EXPECT_EQ(fields[1], row.litAfter ? QString::number(*row.litAfter * 1000, 'f', 0) + " ms"
                                          : QStringLiteral("—"));
        EXPECT_EQ(fields[2], fields[4]);
        EXPECT_EQ(row.captionMs.has_value(), row.notedAfterStop.has_value())
            << "a noted pointing shows its caption";
        if (row.notedAfterStop) {
            ++noted;
            // The time is relative to the stop, so a negative value means the pointing was noted
            // before the motion stopped.
            EXPECT_GE(*row.notedAfterStop, -1.5);
            EXPECT_LE(*row.notedAfterStop, 1.5);
            EXPECT_TRUE(fields[3].endsWith(" ms"));
        } else {
            EXPECT_EQ(fields[2], "—");
            EXPECT_EQ(fields[3], "—");
        }
    }
    // Without this, a run in which nothing was noted would pass, since the loop accepts rows of
    // dashes.
    EXPECT_GT(noted, 0) << "no motion was noted at all";
    EXPECT_EQ(pill->model().phase.kind, pill::PillPhase::Kind::idle);
    EXPECT_EQ(timelineHeader().split(QStringLiteral(" | ")).size(), 5);
}

} // namespace
} // namespace quillon::diagnostics
