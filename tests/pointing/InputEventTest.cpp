/*
 * Checks how input events are written to JSON, read back and cut down to a recording's length.
 * Single events go through toJson() and fromJson(), whole lists through listFromJsonText(), and a
 * session's stored events through readSessionEvents(), which adds checks on the file itself. The
 * readers are strict about the types of fields they know and lenient about unknown ones, and the
 * tables here pin down that line.
 */
#include "pointing/InputEvent.h"

#include "services/SessionFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QStringList>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Text that is not JSON at all fails the test here, so a row that expects no event cannot pass
// merely because of a typing mistake in its literal.
std::optional<InputEvent> decode(const char* json)
{
    const auto parsed = parseJson(QByteArray(json));
    EXPECT_TRUE(parsed) << json;
    return parsed ? InputEvent::fromJson(*parsed) : std::nullopt;
}

QStringList keysOf(const JsonObject& object)
{
    QStringList keys;
    for (const JsonMember& member : object.members())
        keys.append(member.key);
    return keys;
}

InputEvent fullPointing()
{
    InputEvent e;
    e.kind = InputEvent::Kind::point;
    e.t = 1.25;
    e.x = 0.5;
    e.y = 0.25;
    e.endT = 2.5;
    // Each row holds time, x and y in that order; the first repeats the event's own t, x and y.
    e.path = std::vector<std::vector<double>>{{1.25, 0.5, 0.25}, {1.3, 0.51, 0.26}};
    e.app = QStringLiteral("Files");
    e.bundle = QStringLiteral("org.gnome.Nautilus");
    e.window = QStringLiteral("Home");
    e.windowID = 42;
    e.id = 7;
    e.element = QStringLiteral("按钮「提交」");
    e.shape = QStringLiteral("arrow");
    e.screen = QStringLiteral("DELL U2720Q");
    e.screenSize = std::vector<double>{3840, 2160};
    return e;
}

} // namespace

// The comparison covers the order of the keys as well as their number, and shows that fields left
// unset are not written at all, not even as null.
TEST(InputEvent, MoveHasExactlyTheFourRequiredKeys)
{
    InputEvent move;
    move.t = 0.1;
    move.x = 0.2;
    move.y = 0.3;
    EXPECT_EQ(keysOf(move.toJson()), QStringList({"kind", "t", "x", "y"}));
    EXPECT_EQ(move.toJson().value("kind").toString(), "move");
}

TEST(InputEvent, OtherDisplayCarriesScreenAndSizeRecordedDisplayNeither)
{
    const JsonObject other = fullPointing().toJson();
    EXPECT_EQ(other.value("screen").toString(), "DELL U2720Q");
    EXPECT_EQ(other.value("screenSize").toArray().size(), 2u);
    InputEvent onRecorded = fullPointing();
    onRecorded.screen.reset();
    onRecorded.screenSize.reset();
    EXPECT_FALSE(onRecorded.toJson().contains("screen"));
    EXPECT_FALSE(onRecorded.toJson().contains("screenSize"));
}

// The four events between them cover text with a line break, characters outside ASCII, negative
// and fractional numbers, a false flag and a default event. Equality is checked on the whole
// struct, so a field lost on the way shows up.
TEST(InputEvent, RoundTripsKeepEveryRecord)
{
    InputEvent click;
    click.kind = InputEvent::Kind::click;
    click.button = QStringLiteral("right");
    click.clickCount = 2;
    click.selectedText = QStringLiteral("hello\nworld");
    click.selectionStale = true;
    InputEvent scroll;
    scroll.kind = InputEvent::Kind::scroll;
    scroll.scrollDX = -3.5;
    scroll.scrollDY = 12;
    scroll.shown = false;
    scroll.shot = 3;
    for (const InputEvent& e : {fullPointing(), click, scroll, InputEvent{}}) {
        const QByteArray text = writeJson(e.toJson());
        const auto back = decode(text.constData());
        ASSERT_TRUE(back) << text.constData();
        EXPECT_EQ(*back, e) << text.constData();
    }
}

TEST(InputEvent, IntegersAreWrittenAsIntegers)
{
    const JsonObject json = fullPointing().toJson();
    EXPECT_TRUE(json.value("windowID").isInteger());
    EXPECT_TRUE(json.value("id").isInteger());
    EXPECT_EQ(json.value("path").toArray().at(1).toArray().size(), 3u);
}

// Values are not converted between types: "1" is no number and 1 is no boolean. A whole number
// written as 2.0 passes as an integer, while 1.5 does not. Null counts as absent for the optional
// fields app and endT, and an unknown key is passed over, but a missing kind or x rejects the
// event.
TEST(InputEvent, DecodeTable)
{
    struct Case
    {
        const char* json;
        bool decodes;
    } cases[] = {
        {R"({"kind":"move","t":1,"x":0.5,"y":0.5})", true},
        {R"({"kind":"move","t":1,"y":0.5})", false},
        {R"({"t":1,"x":0.5,"y":0.5})", false},
        {R"({"kind":"wave","t":1,"x":0.5,"y":0.5})", false},
        {R"({"kind":"click","t":"1","x":0.5,"y":0.5})", false},
        {R"({"kind":"click","t":1,"x":0.5,"y":0.5,"clickCount":"2"})", false},
        {R"({"kind":"click","t":1,"x":0.5,"y":0.5,"clickCount":1.5})", false},
        {R"({"kind":"click","t":1,"x":0.5,"y":0.5,"clickCount":2.0})", true},
        {R"({"kind":"drag","t":1,"x":0.5,"y":0.5,"path":[[1,"a",2]]})", false},
        {R"({"kind":"drag","t":1,"x":0.5,"y":0.5,"path":[1,2,3]})", false},
        {R"({"kind":"point","t":1,"x":0.5,"y":0.5,"selectionStale":1})", false},
        {R"({"kind":"point","t":1,"x":0.5,"y":0.5,"app":null,"endT":null})", true},
        {R"({"kind":"point","t":1,"x":0.5,"y":0.5,"later":{"a":1}})", true},
        {"[1,2]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.json).has_value(), c.decodes) << c.json;
}

TEST(InputEvent, ListDecodesAllOrNothing)
{
    struct Case
    {
        const char* json;
        // nullopt means that reading must fail, which differs from 0, the successful result for an
        // empty list. One bad event rejects the good one before it.
        std::optional<std::size_t> count;
    } cases[] = {
        {"[]", 0},
        {R"([{"kind":"move","t":1,"x":0.5,"y":0.5},{"kind":"move","t":2,"x":0.1,"y":0.2}])", 2},
        {R"([{"kind":"move","t":1,"x":0.5,"y":0.5},{"kind":"wave","t":2,"x":0.1,"y":0.2}])",
         std::nullopt},
        {R"({"kind":"move","t":1,"x":0.5,"y":0.5})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto events = InputEvent::listFromJsonText(QByteArray(c.json));
        ASSERT_EQ(events.ok(), c.count.has_value());
        if (events) {
            EXPECT_EQ(events->size(), *c.count);
        }
    }
}

// A session's events are read only from its own regular file, and a failure says which event
// did not decode.
TEST(InputEvent, ASessionsEventsAreReadFromItsOwnFileOnly)
{
    QTemporaryDir session;
    QTemporaryDir elsewhere;
    const QString inSession = QDir(session.path()).filePath(SessionFiles::kRawEvents);
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("events.json"));
    const auto write = [](const QString& path, const char* text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    EXPECT_TRUE(InputEvent::readSessionEvents(session.path()).failedWith(ErrorKind::NotFound));

    // The linked file holds a valid event, so a refusal can only come from the link and not from
    // the content.
    write(outside, R"([{"kind":"move","t":1,"x":0.5,"y":0.5}])");
    ASSERT_TRUE(QFile::link(outside, inSession));
    EXPECT_FALSE(InputEvent::readSessionEvents(session.path())) << "a link is not followed";
    // The link has to go before the next write, since opening it for writing would follow it and
    // change the outside file.
    ASSERT_TRUE(QFile::remove(inSession));

    // The first event is good and the second is bad, so the expected "event 2" shows that the
    // message counts from 1.
    write(inSession, R"([{"kind":"move","t":1,"x":0.5,"y":0.5},{"kind":"wave","t":2}])");
    const auto unreadable = InputEvent::readSessionEvents(session.path());
    ASSERT_TRUE(unreadable.failedWith(ErrorKind::Malformed));
    EXPECT_TRUE(unreadable.error().message.contains(QStringLiteral("event 2")))
        << unreadable.error().message.toStdString();
}

TEST(InputEvent, ReadersAcceptWhatTheTrackerNeverWrites)
{
    const auto hover = decode(R"({"kind":"hover","t":2,"x":0.1,"y":0.9,"element":"图片"})");
    ASSERT_TRUE(hover);
    InputEvent expected;
    expected.kind = InputEvent::Kind::hover;
    expected.t = 2;
    expected.x = 0.1;
    expected.y = 0.9;
    expected.element = QStringLiteral("图片");
    EXPECT_EQ(*hover, expected);

    // An unknown shape and a screenSize of three numbers are kept as they stand. An explicit false
    // is kept too, while the unknown key x2 is lost when the event is written again.
    const auto odd = decode(R"({"kind":"point","t":1,"x":0,"y":0,"shape":"spiral",)"
                            R"("screenSize":[1,2,3],"selectionStale":false,"shown":false,"x2":5})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->shape, "spiral");
    EXPECT_EQ(odd->screenSize, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(odd->selectionStale, false);
    EXPECT_EQ(odd->shown, false);
    EXPECT_FALSE(odd->toJson().contains("x2"));
}

TEST(InputEvent, ARecordingKeepsTheFirstEventsItsLengthHolds)
{
    struct Case
    {
        double seconds;
        std::size_t events;
        std::size_t kept;
    };
    // Zero, negative and NaN lengths get the same floor as a short recording of 5 s. Huge and
    // infinite lengths end at the overall maximum; converting such doubles to an integer is
    // undefined in C++, so the bounds must apply before any conversion. The row with 300 events
    // lies below its limit and loses none.
    const std::vector<Case> cases{
        {5, 20000, InputEvent::kEventsOfAnyRecording},
        {0, 1500, InputEvent::kEventsOfAnyRecording},
        {-3, 1500, InputEvent::kEventsOfAnyRecording},
        {std::nan(""), 1500, InputEvent::kEventsOfAnyRecording},
        {600, 15000, std::size_t(600 * InputEvent::kMostPerRecordedSecond)},
        {600, 300, 300},
        {1e308, InputEvent::kMostOfAnyRecording + 5, InputEvent::kMostOfAnyRecording},
        {std::numeric_limits<double>::infinity(), InputEvent::kMostOfAnyRecording + 5,
         InputEvent::kMostOfAnyRecording},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, " << c.events << " events");
        std::vector<InputEvent> events(c.events);
        // Using the index as the time makes the survivors recognisable: with n kept, the last must
        // carry n - 1, which fails if events were dropped from the front.
        for (std::size_t i = 0; i < events.size(); ++i)
            events[i].t = double(i);
        // The return value is the number dropped; the list itself is shortened in place.
        EXPECT_EQ(InputEvent::keepWhatARecordingHolds(events, c.seconds), c.events - c.kept);
        ASSERT_EQ(events.size(), c.kept);
        EXPECT_EQ(events.back().t, double(c.kept - 1)) << "the first ones are kept";
    }
}
