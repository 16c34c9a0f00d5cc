/*
 * Writes small session folders into a temporary directory and checks what HistoryItem::load and
 * recordingCounts read back from them. A test names a folder, chains calls that put files into it,
 * then loads the folder by its path. The checks follow the sources of an item: the session file
 * for speech and actions, the transcript for raw text, the event lines for points, app and
 * duration, and the meta record or the folder's age for date and id. Input that does not decode
 * must cost no more than its own contribution.
 */
#include "history/HistoryItem.h"

#include "SessionFolderFixture.h"
#include "core/Files.h"
#include "services/ForgedLines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::SessionFolderFixture;

namespace {

// Gives a test its own root directory, removed when the test ends, so folders of the same name in
// different tests never meet. The folder name matters to the checks: it is the part of the item's
// id before the "@".
class HistoryItemLoad : public ::testing::Test
{
protected:
    QTemporaryDir m_root;
    SessionFolderFixture folder(const QString& name = "ab12") { return {m_root.path(), name}; }

    // Reduces paths to file names in their given order, so that a comparison also checks the
    // sorting.
    static QStringList names(const QStringList& paths)
    {
        QStringList result;
        for (const QString& path : paths)
            result.append(QFileInfo(path).fileName());
        return result;
    }
};

// Builds one line of the events file. `extra` lands just before the closing brace and so must
// begin with a comma: pointEvent(1, 2, R"(,"app":"Safari")") ends in "endT":2,"app":"Safari"}.
QString pointEvent(double t, double endT, const QString& extra = {})
{
    return QString(R"({"kind":"point","t":%1,"x":0.5,"y":0.5,"endT":%2%3})")
        .arg(t)
        .arg(endT)
        .arg(extra);
}

} // namespace

TEST_F(HistoryItemLoad, AFolderWithOnlyTheSessionFile)
{
    // The file system stamps a new folder from the kernel's coarse clock, which may still be a
    // tick behind the system clock, and a birth time may hold whole seconds only.
    const WallTime before =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) -
        std::chrono::seconds(1);
    const auto dir = folder().session("Hello world");
    // The folder is made between the two readings of the clock, so its date must lie between them,
    // with a second to spare at this end as well.
    const WallTime after = std::chrono::system_clock::now() + std::chrono::seconds(1);

    const auto item = HistoryItem::load(dir.path());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->speech, "Hello world");
    EXPECT_EQ(item->raw, "Hello world");
    EXPECT_EQ(item->words, 2);
    // Two words at 1.5 seconds each.
    EXPECT_DOUBLE_EQ(item->typingSeconds, 3.0);
    // With neither events nor a transcript there is no last moment, and the half second added
    // after one is left out too.
    EXPECT_EQ(item->duration, 0);
    EXPECT_EQ(item->points, 0);
    EXPECT_EQ(item->actions, 0);
    EXPECT_FALSE(item->app);
    EXPECT_FALSE(item->bundleID);
    EXPECT_FALSE(item->pasted);
    EXPECT_TRUE(item->shots.isEmpty());
    EXPECT_FALSE(item->hasVideo);
    EXPECT_EQ(item->dir, QFileInfo(dir.path()).absoluteFilePath());
    // The folder's creation (or, without a birth time, its oldest modification).
    EXPECT_GE(item->date, before);
    EXPECT_LE(item->date, after);
    // The id carries whole seconds since the epoch, while the date may hold a fraction; the cast
    // drops it before the comparison.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(item->date.time_since_epoch()).count();
    EXPECT_EQ(item->id, "ab12@" + QString::number(seconds));
}

TEST_F(HistoryItemLoad, WhatIsNoSession)
{
    const auto noSessionFile = folder("rec1").file("rec.mp4", "video");
    EXPECT_FALSE(HistoryItem::load(noSessionFile.path()));

    // A session file that links elsewhere, even to a session's, is not read as this one's.
    const auto another = folder("another").session("Hello world");
    const auto linked = folder("linked").file("rec.mp4", "video");
    ASSERT_TRUE(QFile::link(another.path() + "/session.md", linked.path() + "/session.md"));
    // The link's target loads by itself, so the refusal on the next line can come only from the
    // link.
    ASSERT_TRUE(HistoryItem::load(another.path()));
    EXPECT_FALSE(HistoryItem::load(linked.path()));
    QFile plain(m_root.filePath("plain.md"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(HistoryItem::load(plain.fileName()));
    EXPECT_FALSE(HistoryItem::load(m_root.filePath("missing")));
    // A link into some other folder is never taken for a session.
    const auto real = folder("real").session("Hello");
    ASSERT_TRUE(QFile::link(real.path(), m_root.filePath("link")));
    EXPECT_FALSE(HistoryItem::load(m_root.filePath("link")));
    // Text that is not UTF-8 cannot be read as a session file.
    const auto broken = folder("bad1").file("session.md", QByteArray("caf\xe9", 4));
    // The last byte, 0xE9, opens a three-byte UTF-8 sequence that the file ends without
    // completing.
    EXPECT_FALSE(HistoryItem::load(broken.path()));
}

// Without a meta record the id rests on the folder's creation, which must not move when a file
// inside is replaced or stamped anew; otherwise the same session would come back under another id.
TEST_F(HistoryItemLoad, TheIdStaysWhenFilesOfASessionWithoutMetaAreRewritten)
{
    const auto dir =
        folder().session("Hello").events({pointEvent(1, 2)}).transcript({{2.0, "Hello"}});
    const auto first = HistoryItem::load(dir.path());
    ASSERT_TRUE(first);

    ASSERT_TRUE(writeAtomically(dir.path() + "/session.md", "Hello again"));
    // An hour ahead, so an id taken from the session file's modification time would differ by 3600
    // and be noticed.
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    QFile session(dir.path() + "/session.md");
    ASSERT_TRUE(session.open(QIODevice::ReadWrite));
    ASSERT_TRUE(session.setFileTime(later, QFileDevice::FileModificationTime));
    session.close();

    const auto second = HistoryItem::load(dir.path());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, first->id);
    // Shows that the second load read the new text, so the equal ids do not come from a stale
    // item.
    EXPECT_EQ(second->speech, "Hello again");
}

TEST_F(HistoryItemLoad, TheMetaStartGivesTheDateAndTheId)
{
    const auto dir = folder().session("Hi").meta("2025-10-09T08:53:20Z");
    const auto item = HistoryItem::load(dir.path());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, "ab12@1760000000");
    EXPECT_EQ(item->date, WallTime(std::chrono::seconds(1760000000)));
    EXPECT_EQ(HistoryItem::load(dir.path()), item);

    dir.meta("2025-10-09T08:53:21Z");
    EXPECT_EQ(HistoryItem::load(dir.path())->id, "ab12@1760000001");
    // A meta record that does not decode is no meta record: a date in words, or one with a
    // fraction of a second, which the records never carry.
    for (const char* startedAt : {"yesterday", "2025-10-09T08:53:21.900Z"}) {
        SCOPED_TRACE(startedAt);
        dir.meta(startedAt);
        // Cutting 08:53:21.900 down to whole seconds would give exactly this id, so the check
        // tells a rejected record from a truncated one. The load still succeeds, with the date
        // taken from the folder.
        EXPECT_NE(HistoryItem::load(dir.path())->id, "ab12@1760000001");
    }
}

// An empty transcript differs from a missing one: it says that nothing was heard, so the two words
// in the session file are dropped instead of serving as speech.
TEST_F(HistoryItemLoad, AnEmptyTranscriptEmptiesTheSpeechButKeepsTheActions)
{
    const auto dir = folder().session("Words here\n\n> Click (00:01)").transcript({});
    const auto item = HistoryItem::load(dir.path());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->speech, "");
    EXPECT_EQ(item->raw, "");
    EXPECT_EQ(item->words, 0);
    EXPECT_EQ(item->typingSeconds, 0);
    EXPECT_EQ(item->actions, 1);
}

TEST_F(HistoryItemLoad, RawTextComesFromTheSegments)
{
    const auto dir =
        folder()
            .session("Polished text.")
            .transcript({{1.0, "你好"}, {2.0, "世界"}, {3.0, "cleaned"}}, {"", "", "  um raw  "});
    const auto item = HistoryItem::load(dir.path());
    ASSERT_TRUE(item);
    // The first two segments have an empty raw text and fall back to their cleaned one; the third
    // uses its raw text, trimmed. Chinese pieces join without a space, while one is put between 界
    // and "um".
    EXPECT_EQ(item->raw, "你好世界 um raw");
    EXPECT_EQ(item->speech, "Polished text.");
    // A transcript that does not decode counts as none: raw falls back to the speech.
    dir.file("transcript.json", R"({"model":"m","segments":[{"end":1,"text":"x"}]})");
    EXPECT_EQ(HistoryItem::load(dir.path())->raw, "Polished text.");
}

TEST_F(HistoryItemLoad, SpeechLeavesOutActionLinesAndTheGuide)
{
    const auto dir =
        folder().session("Hello\n\n> Point (00:01-00:02, Safari)\n- Click (00:03)\n\nWorld\n\n"
                         "Guide for agents: /home/me/.quillon/GUIDE.md\n> not counted");
    const auto item = HistoryItem::load(dir.path());
    ASSERT_TRUE(item);
    // Taking out the two action lines leaves a single paragraph break, not the blank lines from
    // both sides of them. Whatever follows the guide line is dropped, so the quoted last line is
    // not a third action.
    EXPECT_EQ(item->speech, "Hello\n\nWorld");
    EXPECT_EQ(item->actions, 2);
    EXPECT_EQ(item->words, 2);
}

// The session file escapes speech that would read back as one of its own lines; the history
// shows (and counts, and searches) the speech as it was said.
TEST_F(HistoryItemLoad, SpeechIsShownWithoutTheFilesEscapes)
{
    const QStringList spoken = {"Lunch moved to (12:30) on Friday",
                                "> not a quote, and the plan is in notes.jpg) today"};
    for (const QString& said : spoken) {
        SCOPED_TRACE(said.toStdString());
        const QString written = ForgedLines::escaped(said, ForgedLines::LineBreaks::keep);
        // If the escaping changed nothing, the checks below would pass even when load never
        // unescaped.
        ASSERT_NE(written, said) << "the case holds nothing the file escapes";
        const auto dir = folder().session(written + "\n\n> Point (00:01, Safari)\n");
        const auto item = HistoryItem::load(dir.path());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->speech, said);
        EXPECT_EQ(item->raw, said);
        // The second phrase itself begins with "> "; a count of 2 would mean that speech was taken
        // for an action.
        EXPECT_EQ(item->actions, 1);
    }
}

TEST_F(HistoryItemLoad, NumberedScreenshotsInNumberOrder)
{
    const auto dir = folder().session("x").shots(
        {"10.jpg", "9.jpg", "1.jpg", "2-full.jpg", "2.txt", "cover.jpg", "a.jpg", ".jpg"});
    const auto item = HistoryItem::load(dir.path());
    ASSERT_TRUE(item);
    // Sorted as text, 10.jpg would come before 9.jpg. Names that are not just a number before .jpg
    // are left out, such as 2-full.jpg and the bare .jpg.
    EXPECT_EQ(names(item->shots), (QStringList{"1.jpg", "9.jpg", "10.jpg"}));
    EXPECT_EQ(QFileInfo(item->shots.first()).absolutePath(), item->dir);
}

TEST_F(HistoryItemLoad, EventsWithShotNumbersKeepOnlyTheShownShots)
{
    struct Case
    {
        QStringList events;
        QStringList shots;
    };
    const QString click = R"({"kind":"click","t":1,"x":0,"y":0,"shot":%1%2})";
    // Once an event carries a shot number, a screenshot needs an event marked as shown, and a
    // missing mark counts as not shown: the second case keeps none. Events without shot numbers,
    // or no events at all, leave the three files as they are.
    const Case cases[] = {
        {{click.arg(1).arg(""), click.arg(3).arg(R"(,"shown":true)")}, {"3.jpg"}},
        {{click.arg(1).arg(R"(,"shown":false)"), click.arg(3).arg("")}, {}},
        {{pointEvent(1, 2)}, {"1.jpg", "2.jpg", "3.jpg"}},
        {{}, {"1.jpg", "2.jpg", "3.jpg"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder for each case, so the last one, which writes no events, does not find those of
        // an earlier case.
        const auto dir =
            folder(QString("s%1").arg(n++)).session("x").shots({"1.jpg", "2.jpg", "3.jpg"});
        if (!c.events.isEmpty())
            dir.events(c.events);
        const auto item = HistoryItem::load(dir.path());
        ASSERT_TRUE(item);
        EXPECT_EQ(names(item->shots), c.shots) << c.events.join(' ').toStdString();
    }
}

TEST_F(HistoryItemLoad, DurationIsTheLastMomentPlusHalfASecond)
{
    const auto dir = folder()
                         .session("x")
                         .transcript({{4.2, "a"}, {3.0, "b"}})
                         .events({pointEvent(1, 6.0), R"({"kind":"click","t":5.5,"x":0,"y":0})"});
    // The latest moment wins, wherever it stands: segments end at 4.2 and 3.0, the click is at 5.5
    // and the point ends at 6.0, which gives 6.5.
    EXPECT_DOUBLE_EQ(HistoryItem::load(dir.path())->duration, 6.5);
    const auto clickOnly =
        folder("cl1").session("x").events({R"({"kind":"click","t":7,"x":0,"y":0})"});
    EXPECT_DOUBLE_EQ(HistoryItem::load(clickOnly.path())->duration, 7.5);
    const auto segmentsOnly = folder("sg1").session("x").transcript({{4.2, "a"}});
    EXPECT_DOUBLE_EQ(HistoryItem::load(segmentsOnly.path())->duration, 4.7);
}

TEST_F(HistoryItemLoad, EventsGivePointsAndTheMostNamedAppAndABadLineLosesOnlyItself)
{
    const auto dir = folder().session("x").events({
        pointEvent(1, 2, R"(,"app":"Safari")"),
        "{not json",
        R"({"kind":"point","t":"late","x":0,"y":0,"app":"Notes"})", // wrong type: skipped
        R"({"kind":"wave","t":1,"x":0,"y":0,"app":"Notes"})",       // unknown kind: skipped
        // Not input events: a key of the event with a value of the wrong type.
        R"({"kind":"point","t":1,"x":0,"y":0,"app":"Notes","button":3})",
        R"({"kind":"point","t":1,"x":0,"y":0,"app":"Notes","path":"left"})",
        R"({"kind":"point","t":9,"x":0,"y":0,"app":"Notes","path":[[1,"a",2]]})",
        pointEvent(3, 4, R"(,"app":"Notes","shown":false)"),
        R"({"kind":"click","t":5,"x":0,"y":0,"app":"Notes"})",
        R"({"kind":"drag","t":5,"x":0,"y":0,"app":""})",
        "",
        R"({"kind":"click","t":6,"x":0,"y":0,"app":"Notes"})",
    });
    const auto item = HistoryItem::load(dir.path());
    ASSERT_TRUE(item);
    // The Safari point and the Notes point with "shown":false both count here, unlike in
    // recordingCounts, which leaves out points marked as not shown.
    EXPECT_EQ(item->points, 2);
    // Among the lines that decode, Notes is named three times and Safari once.
    EXPECT_EQ(item->app, "Notes");
    EXPECT_DOUBLE_EQ(item->duration, 6.5); // the skipped line at 9 s gives no time
}

TEST_F(HistoryItemLoad, EitherVideoFileCounts)
{
    const auto current = folder("v1").session("x").file("rec.mp4", "v");
    const auto legacy = folder("v2").session("x").file("recording.mp4", "v");
    EXPECT_TRUE(HistoryItem::load(current.path())->hasVideo);
    EXPECT_TRUE(HistoryItem::load(legacy.path())->hasVideo);
}

TEST_F(HistoryItemLoad, MixedChineseAndEnglishBetweenActionLines)
{
    const auto dir = folder().session("> Point (00:01-00:02, Claude)\n\n这个按钮太小 make it "
                                      "bigger\n\n> Click (00:05, Claude)\n");
    const auto item = HistoryItem::load(dir.path());
    ASSERT_TRUE(item);
    // Each Chinese character counts as a word: six in 这个按钮太小 and three English words make nine.
    EXPECT_EQ(item->words, 9);
    EXPECT_EQ(item->actions, 2);
}

TEST_F(HistoryItemLoad, RecordingCountsAreTheShownPointsAndTheItemsWords)
{
    const auto dir = folder()
                         .session("> 指向 按钮\n\n这个按钮太小 make it bigger\n\n- 点击 OK\n")
                         .events({
                             R"({"kind":"point","t":1,"x":0.1,"y":0.2})", // before the mark existed
                             R"({"kind":"point","t":2,"x":0.1,"y":0.2,"shown":true})",
                             R"({"kind":"point","t":3,"x":0.1,"y":0.2,"shown":false})",
                             R"({"kind":"point","t":"late"})",
                             R"({"kind":"point","t":4,"x":0.1,"y":0.2,"button":false})",
                             "not json",
                             R"({"kind":"click","t":4,"x":0.1,"y":0.2})",
                         });
    const RecordingCounts counts = recordingCounts(dir.path());
    // The points at 1 and 2 seconds count, since a missing mark is taken as shown here. The one
    // marked false and the two that do not decode are left out.
    EXPECT_EQ(counts.points, 2);
    EXPECT_EQ(counts.words, 9);
}

TEST_F(HistoryItemLoad, RecordingCountsWithoutAnItemAreZero)
{
    const RecordingCounts missing = recordingCounts(m_root.filePath("none"));
    EXPECT_EQ(missing.points, 0);
    EXPECT_EQ(missing.words, 0);
    const auto unheard = folder("empty")
                             .session("words that were never heard")
                             .transcript({})
                             .events({R"({"kind":"point","t":1,"x":0,"y":0,"shown":true})"});
    const RecordingCounts counts = recordingCounts(unheard.path());
    // The two counts are independent: the empty transcript takes the words to zero, yet the shown
    // point still counts.
    EXPECT_EQ(counts.points, 1);
    EXPECT_EQ(counts.words, 0);
}
