/*
 * Checks how the stored lines of a recording's events are matched again with the events and with
 * the numbered screenshots on disk. The path is the same in most tests: candidates picks events,
 * relist pairs them with the read lines and shot numbers, dropScrollsAndHovers thins the result,
 * and the final listing then goes into rewrittenLines, keyFrames or ocrTexts. Lines come in two
 * layouts, an old one without shot numbers and a new one that stores them. Lines, events and shots
 * that cannot be paired give an error value and no listing.
 */
#include "ui/resultcard/EventRelisting.h"

#include "core/Files.h"
#include "ui/resultcard/RetranscribeFailure.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using namespace quillon::ui::relisting;
using Kind = InputEvent::Kind;

namespace {

// The listing of lines that line up; a mismatch fails the test.
Listing lined(const Retranscribed<Listing>& relisted)
{
    // The failure is recorded here, but the helper still returns an empty Listing, so the calling
    // test runs on without reading the value of a failed result.
    EXPECT_TRUE(relisted) << relisted.error().description().toStdString();
    return relisted ? *relisted : Listing{};
}

InputEvent event(Kind kind, double t, std::optional<double> endT = std::nullopt)
{
    InputEvent e;
    e.kind = kind;
    e.t = t;
    e.endT = endT;
    return e;
}

// A click at 0.5 s, a scroll from 5 to 6 s, a move at 7 s and a click at 12 s: the candidates are
// events 0, 1 and 3.
std::vector<InputEvent> recorded()
{
    return {event(Kind::click, 0.5), event(Kind::scroll, 5, 6), event(Kind::move, 7),
            event(Kind::click, 12)};
}

// Works on a copy, so the recorded event stays as it was. The keys are sorted to make the text
// reproducible, which lets a test compare whole lines with what rewrittenLines returns. An empty
// shot gives a line of the old layout.
QString line(const InputEvent& recordedEvent, bool shown, std::optional<std::int64_t> shot)
{
    InputEvent e = recordedEvent;
    e.shown = shown;
    e.shot = shot;
    return QString::fromUtf8(writeJson(JsonValue(e.toJson()), {.sortedKeys = true}));
}

class Relisting : public ::testing::Test
{
protected:
    // The bytes are no real image: the tests need only the names and the existence of the files. A
    // failed write ends this helper, not the test that called it.
    void shots(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_TRUE(writeAtomically(m_dir.path() + '/' + name, "jpeg"));
    }
    QTemporaryDir m_dir;
    std::vector<InputEvent> m_events = recorded();
};

TEST(ShotNames, OnlyADecimalNumberBeforeALowerCaseJpgNamesAScreenshot)
{
    const struct
    {
        const char* name;
        // Empty for a name that must be refused. Leading zeros are accepted, so 02.jpg is 2, while
        // the long run of nines is refused because it exceeds a signed 64-bit integer.
        std::optional<std::int64_t> number;
    } cases[] = {
        {"2.jpg", 2},
        {"02.jpg", 2},
        {"2-full.jpg", std::nullopt},
        {"2.JPG", std::nullopt},
        {"shot2.jpg", std::nullopt},
        {"2.png", std::nullopt},
        {".jpg", std::nullopt},
        {"99999999999999999999999.jpg", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shotNumber(c.name), c.number);
    }
}

TEST_F(Relisting, TheCasesOfBothLayouts)
{
    const InputEvent& click = m_events[0];
    const InputEvent& scroll = m_events[1];
    const InputEvent& lastClick = m_events[3];
    struct Case
    {
        const char* name;
        QStringList lines;
        std::set<std::int64_t> shotNumbers;
        // Indexes into m_events, not line numbers. The move at index 2 is no candidate and has no
        // line, so the third line belongs to event 3.
        std::vector<int> finalListing;
        // Shot numbers by event index, before scrolls are dropped: in the first case the scroll,
        // event 1, keeps shot 2 here although the final listing is only 0 and 3.
        std::map<int, std::int64_t> shots;
        // The rewritten lines' (shown, shot); none for a line kept as it was.
        std::vector<std::optional<std::pair<bool, std::optional<std::int64_t>>>> rewritten;
    } cases[] = {
        {"old layout: the shots go to the listed lines in order",
         {line(click, true, {}), line(scroll, true, {}), line(lastClick, true, {})},
         {1, 2, 3},
         {0, 3},
         {{0, 1}, {1, 2}, {3, 3}},
         {{{true, 1}}, {{false, 2}}, {{true, 3}}}},
        {"new layout follows the stored numbers; a scroll taken out stays out",
         {line(click, true, 1), line(scroll, false, 2), line(lastClick, true, 3)},
         {1, 2, 3},
         {0, 3},
         {{0, 1}, {1, 2}, {3, 3}},
         {{{true, 1}}, {{false, 2}}, {{true, 3}}}},
        {"old layout without screenshots lists without images",
         {line(click, true, {}), line(scroll, true, {}), line(lastClick, false, {})},
         {},
         {0},
         {},
         {{{true, {}}}, {{false, {}}}, {{false, {}}}}},
        {"new layout where screenshot 2 was deleted",
         {line(click, true, 1), line(scroll, false, 2), line(lastClick, true, 3)},
         {1, 3},
         {0, 3},
         {{0, 1}, {3, 3}},
         {{{true, 1}}, {{false, {}}}, {{true, 3}}}},
        {"a line that is no JSON counts, is never listed and is kept",
         {line(click, true, 1), "{not json", line(lastClick, true, 3)},
         {1, 3},
         {0, 3},
         {{0, 1}, {3, 3}},
         {{{true, 1}}, std::nullopt, {{true, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The closing newline must not count as a fourth line, and a line that cannot be parsed
        // must still count, or the pairing by position would shift.
        const std::vector<EventLine> lines = readLines(c.lines.join('\n') + '\n');
        ASSERT_EQ(lines.size(), 3);
        const Listing listing = lined(relist(candidates(m_events), lines, c.shotNumbers));
        const std::vector<int> finalListing = dropScrollsAndHovers(listing.listed, m_events);
        EXPECT_EQ(finalListing, c.finalListing);
        EXPECT_EQ(listing.shots, c.shots);

        // Empty parts are skipped because the rewritten text ends in a newline, which would
        // otherwise add a fourth part.
        const QStringList rewritten =
            rewrittenLines(lines, candidates(m_events), finalListing, listing)
                .split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(rewritten.size(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // The outer optional says whether the line is rewritten at all, the inner one whether
            // it has a shot. A kept line must come back character for character.
            if (!c.rewritten[i]) {
                EXPECT_EQ(rewritten[i], c.lines[i]);
                continue;
            }
            const std::optional<InputEvent> back =
                InputEvent::fromJson(*parseJson(rewritten[i].toUtf8()));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->shown, c.rewritten[i]->first);
            EXPECT_EQ(back->shot, c.rewritten[i]->second);
            // The text is searched as well as parsed, so that a missing shot means no key at all
            // rather than a key with an empty value.
            EXPECT_EQ(rewritten[i].contains("\"shot\""), c.rewritten[i]->second.has_value());
        }
    }
}

TEST_F(Relisting, ScrollsAndHoversListedByAnEarlierVersionAreTakenOut)
{
    m_events = {event(Kind::hover, 2.42), event(Kind::scroll, 2.54, 2.82)};
    const std::vector<EventLine> lines =
        readLines(line(m_events[0], true, 1) + '\n' + line(m_events[1], true, 2) + '\n');
    shots({"1.jpg", "2.jpg"});
    const Listing listing = lined(relist(candidates(m_events), lines, shotNumbers(m_dir.path())));
    const std::vector<int> finalListing = dropScrollsAndHovers(listing.listed, m_events);
    EXPECT_TRUE(finalListing.empty());
    EXPECT_TRUE(keyFrames(finalListing, listing, m_events, m_dir.path()).isEmpty());
    // Both lines turn to not shown but keep numbers 1 and 2, so the link between an event and its
    // screenshot survives being taken out of the listing.
    EXPECT_EQ(rewrittenLines(lines, candidates(m_events), finalListing, listing),
              line(m_events[0], false, 1) + '\n' + line(m_events[1], false, 2) + '\n');
}

// There are three candidates, so four lines or two cannot be paired by position. In the first case
// the count of lines is right, but three listed lines share two shots and nothing in the old
// layout tells which one goes without.
TEST_F(Relisting, LinesEventsAndScreenshotsThatDoNotLineUpAreAMismatch)
{
    const InputEvent& click = m_events[0];
    const struct
    {
        const char* name;
        QStringList lines;
        std::set<std::int64_t> shotNumbers;
    } cases[] = {
        {"old layout with two screenshots for three listed lines",
         {line(click, true, {}), line(m_events[1], true, {}), line(m_events[3], true, {})},
         {1, 2}},
        {"one line more than there are events",
         {line(click, true, 1), line(click, true, 2), line(click, true, 3), line(click, true, 4)},
         {}},
        {"one line fewer", {line(click, true, 1), line(click, true, 2)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Retranscribed<Listing> relisted =
            relist(candidates(m_events), readLines(c.lines.join('\n')), c.shotNumbers);
        ASSERT_FALSE(relisted) << "no mismatch";
        EXPECT_EQ(relisted.error().kind(), RetranscribeFailure::Kind::mismatch);
    }
}

TEST_F(Relisting, KeyFramesAndTextsComeFromTheListedShotsThatExist)
{
    m_events[3].selectedText = "chosen";
    // Shot 2 is left out on disk. Its line is not shown either, so events 0 and 3 are the ones
    // expected to have key frames.
    shots({"1.jpg", "3.jpg"});
    ASSERT_TRUE(writeAtomically(m_dir.path() + "/3.txt", "text of three"));
    const std::vector<EventLine> lines =
        readLines(line(m_events[0], true, 1) + '\n' + line(m_events[1], false, 2) + '\n' +
                  line(m_events[3], true, 3));
    const Listing listing = lined(relist(candidates(m_events), lines, shotNumbers(m_dir.path())));
    const std::vector<int> finalListing = dropScrollsAndHovers(listing.listed, m_events);
    const QHash<int, KeyFrame> frames = keyFrames(finalListing, listing, m_events, m_dir.path());
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[3].file.toLocalFile(), m_dir.path() + "/3.jpg");
    EXPECT_EQ(frames[3].selectedText, "chosen");
    // The selection was recorded with the event itself, so it must not be marked as read from the
    // image.
    EXPECT_FALSE(frames[3].selectionFromOCR);
    // Shot 1 has no text file: skipped.
    EXPECT_EQ(ocrTexts(finalListing, listing, m_dir.path()), QStringList{"text of three"});
}

} // namespace
