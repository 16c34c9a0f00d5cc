/*
 * Replays recorded pointer events from small session folders and compares the printed report line
 * by line. The fixture writes the event file, and optionally the metadata, into a temporary
 * folder, swaps in simulated displays and collects the output through a line sink. Single replays
 * cover the header, the sensitivity, unreadable input and absurd times; corpus runs cover the
 * totals over several sessions. Tests that run more than one replay clear the collected lines or
 * copy them in between, because the sink only appends.
 */
#include "diagnostics/pointing/PointingReplay.h"
#include "platform/sim/SimDisplays.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// The temporary root is the corpus folder and each session is a subfolder, so a test can run the
// whole root or one session inside it.
class PointingReplayTest : public ::testing::Test
{
protected:
    QTemporaryDir m_root;
    platform::sim::SimDisplays m_displays;
    // Declared after m_displays so that it is destroyed first and does not outlive the displays it
    // refers to.
    platform::ScopedDisplays m_scopedDisplays{m_displays};
    QStringList m_lines;
    LineSink m_sink = [this](const QString& line) { m_lines.append(line); };

    // Creates the session folder and returns its path. The metadata file is written only when
    // bytes are given, so by default the replay finds no display name.
    QString session(const QString& name, const QByteArray& events, const QByteArray& meta = {})
    {
        const QString folder = QDir(m_root.path()).filePath(name);
        QDir().mkpath(folder);
        write(QDir(folder).filePath(".raw-events.json"), events);
        if (!meta.isEmpty())
            write(QDir(folder).filePath(".meta.json"), meta);
        return folder;
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A circling pointing over the middle of the display (or `shift` display widths beside it),
    // then a click.
    static QByteArray circling(double shift = 0)
    {
        // Coordinates are fractions of the display. The 61 samples run from 1.0 to 2.0 s and make
        // two turns (4π) around the middle, 0.02 of the width and 0.03 of the height in radius:
        // about 38 by 32 points on 1920×1080. With a shift of 1 the path's x runs from 1.48 to
        // 1.52, beyond the right edge.
        QByteArray path;
        for (int i = 0; i <= 60; ++i) {
            const double t = 1.0 + i / 60.0;
            const double a = i / 60.0 * 4 * 3.14159265;
            if (i)
                path += ',';
            path += QString::asprintf("[%.4f,%.4f,%.4f]", t, shift + 0.5 + 0.02 * std::cos(a),
                                      0.5 + 0.03 * std::sin(a))
                        .toUtf8();
        }
        // The event's own position stays at 0.5, 0.5 whatever the shift; only the path moves.
        return "[{\"kind\":\"point\",\"t\":1.0,\"endT\":2.0,\"x\":0.5,\"y\":0.5,\"path\":[" + path +
               "]},{\"kind\":\"click\",\"t\":4.2,\"x\":0.6,\"y\":0.5}]";
    }
};

} // namespace

TEST_F(PointingReplayTest, HeaderRecordedPointingsAndDuration)
{
    const QString folder = session("a", circling());
    EXPECT_EQ(runPointingReplay(folder, 0.3, m_sink), 0);
    ASSERT_GE(m_lines.size(), 4);
    EXPECT_EQ(
        m_lines[0],
        QStringLiteral("屏幕 ?：1920×1080pt（这台 Mac 上没找到这块屏，按录屏像素当 point 算）"));
    // No "duration_s": the last event's time plus one second.
    EXPECT_EQ(m_lines[1], QStringLiteral("灵敏度 0.30，5.2 秒，62 个轨迹点"));
    // The recorded position is scaled to the display: 0.5 × 1920 = 960 and 0.5 × 1080 = 540.
    EXPECT_EQ(m_lines[2], QStringLiteral("录制时记的指向：1.00-2.00 (960,540)"));
    EXPECT_EQ(m_lines[3], QStringLiteral("重跑："));

    // A connected display of that name gives its size in points, without the note.
    m_lines.clear();
    const QString named = session("b", circling(), R"({"displayName":"Sim Display"})");
    // The connected display must be set before the replay, which looks it up by the recorded name.
    // The expected size is 1440×900, the rectangle's own, not multiplied by the scale of 2.
    m_displays.setDisplays({{1, "Sim Display", QRectF(0, 0, 1440, 900), 2, true}});
    runPointingReplay(named, 0.3, m_sink);
    EXPECT_EQ(m_lines[0], QStringLiteral("屏幕 Sim Display：1440×900pt"));
}

TEST_F(PointingReplayTest, SensitivityChangesOnlyTheRerun)
{
    const QString folder = session("a", circling());
    runPointingReplay(folder, 0.0, m_sink);
    const QStringList low = m_lines;
    m_lines.clear();
    runPointingReplay(folder, 1.0, m_sink);
    EXPECT_EQ(m_lines.mid(2, 2), low.mid(2, 2));
    EXPECT_TRUE(m_lines.join('\n').contains(QStringLiteral("记一次指向")));
}

TEST_F(PointingReplayTest, FailuresEndWithStatusOne)
{
    EXPECT_EQ(runPointingReplay(QDir(m_root.path()).filePath("missing"), std::nullopt, m_sink), 1);
    EXPECT_TRUE(m_lines.last().startsWith(QStringLiteral("读不到 ")));
    // A hover has a position but does not count as a pointer track, so this readable session still
    // ends with status 1.
    const QString hovers = session("h", R"([{"kind":"hover","t":1,"x":0.5,"y":0.5}])");
    EXPECT_EQ(runPointingReplay(hovers, std::nullopt, m_sink), 1);
    EXPECT_EQ(m_lines.last(), QStringLiteral("没有光标轨迹"));
}

TEST_F(PointingReplayTest, CorpusCountsSessionsAndSkipsUnreadableOnes)
{
    session("a", circling());
    session("b", R"([{"kind":"hover","t":1,"x":0.5,"y":0.5}])");
    session("c", "not json");
    // Three folders are written but two are counted: the one that is not JSON is passed over
    // without changing the status. Session b counts as a recording but not as one with a pointing.
    EXPECT_EQ(runPointingCorpus(m_root.path(), 0.5, m_sink), 0);
    const QString report = m_lines.join('\n');
    EXPECT_TRUE(report.contains(QStringLiteral("a  录制时 1 次")));
    EXPECT_TRUE(report.contains(
        QStringLiteral("2 段录制（1 段录到过指向），录制时记了 1 次；按灵敏度 0.50")));
    // A session folder itself is the only session.
    m_lines.clear();
    runPointingCorpus(QDir(m_root.path()).filePath("b"), 0.5, m_sink);
    EXPECT_TRUE(m_lines.join('\n').contains(QStringLiteral("1 段录制（0 段录到过指向）")));
}

TEST_F(PointingReplayTest, CorpusFeedsAPointerOnAnotherDisplayAsOffTheRecordedOne)
{
    session("on", circling());
    session("beside", circling(1.0));
    runPointingCorpus(m_root.path(), 0.5, m_sink);
    const QString report = m_lines.join('\n');
    EXPECT_TRUE(
        report.contains(QStringLiteral("beside  录制时 1 次  重跑：不认甩过来 0 次，认 0 次")))
        << report.toStdString();
    // Both sessions report one recorded pointing, as that is read from the events. Only the rerun
    // tells them apart: on the display it must find something, beside it nothing.
    EXPECT_FALSE(report.contains(QStringLiteral("on  录制时 1 次  重跑：不认甩过来 0 次，认 0 次")))
        << report.toStdString();
}

TEST_F(PointingReplayTest, TimesBeyondAnyRecordingAreLeftOutAndTheTimelineStaysBounded)
{
    // Each used to run for ever (a timeline of 10^9 s at 120 steps a second, or one that a step
    // no longer moves) or to cast out of range.
    const struct
    {
        const char* name;
        QByteArray events;
        QByteArray diagnostics;
    } cases[] = {
        {"an event at 10^9 s",
         R"([{"kind":"move","t":1,"x":0.5,"y":0.5},
                                   {"kind":"move","t":1e9,"x":0.6,"y":0.5}])",
         {}},
        {"an event at 10^308 s",
         R"([{"kind":"move","t":1,"x":0.5,"y":0.5},
                                     {"kind":"click","t":1e308,"x":0.6,"y":0.5}])",
         {}},
        {"a scroll that ends at 10^308 s",
         R"([{"kind":"move","t":1,"x":0.5,"y":0.5},
            {"kind":"scroll","t":2,"endT":1e308,"x":0.6,"y":0.5}])",
         {}},
        {"a path sample at -10^300 s",
         R"([{"kind":"move","t":1,"x":0.5,"y":0.5},
            {"kind":"point","t":2,"endT":3,"x":0.5,"y":0.5,"path":[[-1e300,0.5,0.5]]}])",
         {}},
        {"a duration of 10^12 s", R"([{"kind":"move","t":1,"x":0.5,"y":0.5}])",
         R"({"duration_s":1e12})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        // The case name serves as the folder name, so no case sees the files of another.
        const QString folder = session(QString::fromLatin1(c.name), c.events);
        if (!c.diagnostics.isEmpty())
            write(QDir(folder).filePath(".diag.json"), c.diagnostics);
        EXPECT_EQ(runPointingReplay(folder, 0.5, m_sink), 0);
        // The notice is due just when an event had to be dropped. The case with the long duration
        // has no such event, so there the notice must be absent.
        EXPECT_EQ(m_lines.contains(QStringLiteral("1 个事件的时间超出录制的范围，不算")),
                  c.diagnostics.isEmpty());
        // The summary line gives the replayed length, which no recording exceeds.
        const QStringList summaries = m_lines.filter(QStringLiteral("灵敏度"));
        ASSERT_EQ(summaries.size(), 1);
        const QString summary = summaries.front();
        // The summary is split at its commas and the second part is taken: "灵敏度 0.50，5.2 秒，62
        // 个轨迹点" gives "5.2 秒" and then 5.2.
        const double seconds =
            summary.section(QStringLiteral("，"), 1, 1).remove(QStringLiteral(" 秒")).toDouble();
        // The upper limit is two hours, 7200 s, which even the duration of 10^12 s must be cut
        // down to.
        EXPECT_LE(seconds, 2 * 3600.0) << summary.toStdString();
    }
}
