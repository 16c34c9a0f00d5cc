/*
 * Checks the two calculations a replay rests on: turning float samples into PCM bytes and choosing
 * how long to wait for the answer.
 */
#include "speech/CloudReplay.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(CloudReplay, SamplesBecomeClampedTruncatedLittleEndianPcm)
{
    const std::vector<float> samples{1.5f, -1.5f, 0.5f, 1.0f, -1.0f, -0.00002f};
    const QByteArray pcm = pcm16FromSamples(samples);
    ASSERT_EQ(pcm.size(), 12);
    // Samples are clamped to 1 and scaled by 32767, so -32768 never appears here. 0.5 gives
    // 16383.5, cut to 16383, and -0.00002 gives -0.66, cut to 0.
    const std::vector<qint16> expected{32767, -32767, 16383, 32767, -32767, 0};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(qFromLittleEndian<qint16>(pcm.constData() + 2 * i), expected[i]);
    }
}

TEST(CloudReplay, TheWaitIsWhatWasSentLessThePushPlusSixSeconds)
{
    struct Case
    {
        double sent;
        double push;
        double budget;
    };
    // The difference is floored at zero: 30 - 4 + 6 = 32, but 2 - 4 counts as 0 and leaves 6.
    for (const Case row : {Case{30, 4, 32}, Case{2, 4, 6}, Case{0, 0, 6}, Case{10, 1.25, 14.75}}) {
        SCOPED_TRACE(row.sent);
        EXPECT_DOUBLE_EQ(replayWaitBudget(row.sent, row.push), row.budget);
    }
}

} // namespace
} // namespace quillon
