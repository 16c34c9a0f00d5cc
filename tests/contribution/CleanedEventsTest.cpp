// The events copy an upload sends: left-out lines, "card" and "field" marks, the bytes kept.
#include "UploadFixture.h"

#include "contribution/CleanedEvents.h"

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::UploadTest;

namespace {

std::string contentOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

TEST(ShotReferences, ALinePointsAtItsScreenshotElseItsTime)
{
    struct Case
    {
        const char* line;
        ShotReference reference;
    };
    // A screenshot wins over a time, and of several the last one counts: 12, not 2. A time needs
    // two digits for the minutes and may not be followed by other words, so "(0:05)" and "(00:05
    // later)" give neither.
    const Case cases[] = {
        {"> clicked (00:05)", {std::nullopt, "00:05"}},
        {"> clicked (00:05, ~/.quillon/abcd/3.jpg)", {3, std::nullopt}},
        {"- typed (00:05-00:09, shot /2.jpg and /12.jpg)", {12, std::nullopt}},
        {"> clicked (0:05)", {}},
        {"> clicked (00:05 later)", {}},
        {"plain text", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ShotReference found = parseShotReference(c.line);
        EXPECT_EQ(found.shot, c.reference.shot);
        EXPECT_EQ(found.time, c.reference.time);
    }
}

class CleanedEvents : public UploadTest
{
protected:
    // Made anew for each test, since GoogleTest builds a new fixture object every time.
    QString session = makeSession("abcd");
};

TEST_F(CleanedEvents, HiddenAndScrollLinesGoAndTheRestStaysByteForByte)
{
    // The two spaces before "x" would be lost if lines were parsed and written out again, so they
    // prove a plain copy. The last line has no line break, and the copy adds one.
    write(session, "events.jsonl",
          "{\"t\":1.0,\"kind\":\"click\",  \"x\":1}\n\n"
          "not json\n"
          "{\"kind\":\"scroll\"}\n"
          "{\"kind\":\"key\",\"shown\":false}\n"
          "{\"kind\":\"key\",\"shown\":true}");
    const std::optional<QString> copy = cleanEvents(session, CorrectionMarks::on);
    ASSERT_TRUE(copy);
    EXPECT_EQ(contentOf(*copy), std::string("{\"t\":1.0,\"kind\":\"click\",  \"x\":1}\n"
                                            "{\"kind\":\"key\",\"shown\":true}\n"));
    // The copy is a file of its own that the caller has to remove.
    removeFiles({*copy});

    write(session, "events.jsonl", "\n\nnot json\n");
    const std::optional<QString> empty = cleanEvents(session, CorrectionMarks::on);
    // When no line survives, the result is still a file, only an empty one, and not nullopt.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(contentOf(*empty).empty());
    removeFiles({*empty});
}

TEST_F(CleanedEvents, LinesDeletedInTheCardOrTheFieldMarkTheirEvents)
{
    // The text before the card was edited; session.md below is the text after it. Lines found here
    // but missing there count as removed, whatever their order, so the moved line is not one of
    // them.
    write(session, "session.orig.md",
          "> clicked (00:01, /abcd/1.jpg)\n> typed (00:04)\n> moved (00:06)\n"
          "> opened (00:08)\n> opened (00:08)\n");
    // The card lost the click and the typing and one of the two equal lines; the move moved.
    write(session, "session.md", "> moved (00:06)\n> opened (00:08)\n");
    // The field's own edit: "b (00:12)" is in "before" and not in "after", so 00:12 is the time to
    // mark.
    write(session, ".corrections.json",
          "{\"version\":1,\"confirmed\":true,\"before\":\"a (00:10)\\nb (00:12)\","
          "\"after\":\"a (00:10)\",\"changes\":[]}");
    // The click is matched by its shot, as its time of 9.0 fits no removed line. Times are cut to
    // whole seconds: 4.2 falls on the removed 00:04, while 3.8 belongs to 00:03, where rounding
    // would have marked it too. One of two equal lines at 00:08 was removed, so only one of the
    // two events there is marked.
    write(session, "events.jsonl",
          "{\"kind\":\"click\",\"shot\":1,\"t\":9.0}\n"
          "{\"kind\":\"key\",\"t\":4.2}\n"
          "{\"kind\":\"key\",\"t\":3.8}\n"
          "{\"kind\":\"move\",\"t\":6.0}\n"
          "{\"kind\":\"open\",\"t\":8.0}\n"
          "{\"kind\":\"open\",\"t\":8.0}\n"
          "{\"kind\":\"key\",\"t\":12.0}\n");
    const std::optional<QString> marked = cleanEvents(session, CorrectionMarks::on);
    ASSERT_TRUE(marked);
    // The mark is put in front of the first key and the rest of the line stays as it was.
    EXPECT_EQ(contentOf(*marked),
              std::string("{\"removed\":\"card\",\"kind\":\"click\",\"shot\":1,\"t\":9.0}\n"
                          "{\"removed\":\"card\",\"kind\":\"key\",\"t\":4.2}\n"
                          "{\"kind\":\"key\",\"t\":3.8}\n"
                          "{\"kind\":\"move\",\"t\":6.0}\n"
                          "{\"removed\":\"card\",\"kind\":\"open\",\"t\":8.0}\n"
                          "{\"kind\":\"open\",\"t\":8.0}\n"
                          "{\"removed\":\"field\",\"kind\":\"key\",\"t\":12.0}\n"));
    // Only the absence of "field" marks is checked for this setting.
    const std::optional<QString> unmarked = cleanEvents(session, CorrectionMarks::off);
    ASSERT_TRUE(unmarked);
    EXPECT_EQ(contentOf(*unmarked).find("\"field\""), std::string::npos);
    removeFiles({*marked, *unmarked});
}

TEST_F(CleanedEvents, ACorrectionRecordMarksNothingUnlessConfirmedAndPlausible)
{
    const QString longText = QString(4001, u'x') + " (00:10)";
    struct Case
    {
        const char* name;
        QByteArray record;
    };
    // In each of the three objects the line at 00:10 is gone from "after", so accepting the record
    // would yield that time. Empty lists therefore show that the record was refused.
    const Case cases[] = {
        {"unconfirmed", "{\"confirmed\":false,\"before\":\"a (00:10)\",\"after\":\"b\"}"},
        {"an after of white space",
         "{\"confirmed\":true,\"before\":\"a (00:10)\",\"after\":\" \\n\"}"},
        {"too long",
         "{\"confirmed\":true,\"before\":\"" + longText.toUtf8() + "\",\"after\":\"b\"}"},
        {"not an object", "[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(session, ".corrections.json", c.record);
        const Removal removal = fieldRemovals(session);
        EXPECT_TRUE(removal.shots.isEmpty());
        EXPECT_TRUE(removal.times.isEmpty());
    }
}

TEST_F(CleanedEvents, TheLengthOfACorrectionRecordIsCountedInCharacters)
{
    // 3,000 characters of two UTF-16 units each: within the limit.
    QString longBefore;
    for (int n = 0; n < 3000; ++n)
        longBefore += QStringLiteral("\U0001F600");
    longBefore += QStringLiteral("\\nb (00:12)"); // a line break, escaped for the JSON
    write(session, ".corrections.json",
          "{\"confirmed\":true,\"before\":\"" + longBefore.toUtf8() + "\",\"after\":\"b\"}");
    // The text has 3,010 characters but 6,010 UTF-16 units, which is what QString::size() counts.
    // That is more than the 4,009 refused as too long above, so a check by size() would refuse
    // this record as well.
    const Removal removal = fieldRemovals(session);
    EXPECT_EQ(removal.times, QStringList{"00:12"});
}

TEST_F(CleanedEvents, TheEventsPartIsReplacedOnlyWithoutTheCorrectionRecord)
{
    PartList withCorrections{{"events.jsonl", "/e", "application/x-ndjson", 3},
                             {"corrections.json", "/c", "application/json", 3}};
    QStringList temporary;
    // With the correction record among the parts, the events go out as they are: the list stays
    // equal to this copy and no temporary file is made.
    const PartList before = withCorrections;
    substituteCleanedFiles(withCorrections, session, temporary);
    EXPECT_EQ(withCorrections, before);
    EXPECT_TRUE(temporary.isEmpty());

    PartList parts{{"session.md", "/s", "text/markdown", 3},
                   {"events.jsonl", "/e", "text/plain", 3}};
    // Only the events entry changes. Its file, type and size must all describe the cleaned copy,
    // since a size left at 3 would not match what is sent.
    substituteCleanedFiles(parts, session, temporary);
    ASSERT_EQ(temporary.size(), 1);
    EXPECT_EQ(parts[1].file, temporary[0]);
    EXPECT_EQ(parts[1].type, QStringLiteral("application/x-ndjson"));
    EXPECT_EQ(parts[1].size, QFileInfo(temporary[0]).size());
    // The call only adds the path to the list; deleting the file is left to the caller.
    removeFiles(temporary);
}

} // namespace
