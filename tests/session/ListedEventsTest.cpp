/*
 * Checks which events of a recording PostProcessor::listedEvents picks as action lines, and how
 * elementLabel cuts the label out of an element's description. Small builders make events in
 * fractions of one shared frame, and by-value wrappers add an element or a screen, so a table row
 * reads as a short timeline. One loop then passes each row to the same call and compares the
 * indices it returns.
 */
#include "session/PostProcessor.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

using Kind = InputEvent::Kind;
constexpr double kW = 1920;
constexpr double kH = 1240;

// An event at a pixel position of the W × H frame.
InputEvent event(Kind kind, double t, double px, double py)
{
    InputEvent e;
    e.kind = kind;
    e.t = t;
    // Positions are stored as fractions of the frame, so pixel 500 of 1920 becomes about 0.26; the
    // test hands the same kW and kH to listedEvents.
    e.x = px / kW;
    e.y = py / kH;
    return e;
}

InputEvent pointing(double t, double end, double px = 500)
{
    InputEvent e = event(Kind::point, t, px, 500);
    // The gap to a later click counts from this end, not from t: a pointing from 12.0 to 12.8 and
    // a click at 13.3 are 0.5 s apart.
    e.endT = end;
    return e;
}

InputEvent click(double t, double px = 500, std::int64_t count = 1, QString button = "left")
{
    InputEvent e = event(Kind::click, t, px, 500);
    e.clickCount = count;
    e.button = button;
    return e;
}

InputEvent drag(double t, double px = 500, QString selection = {})
{
    InputEvent e = event(Kind::drag, t, px, 500);
    e.endT = t + 0.4;
    if (!selection.isEmpty())
        e.selectedText = selection;
    return e;
}

InputEvent withElement(InputEvent e, QString element)
{
    e.element = element;
    return e;
}

InputEvent onScreen(InputEvent e, QString screen)
{
    e.screen = screen;
    return e;
}

} // namespace

TEST(ListedEvents, ChoosesTheActionLinesOfARecording)
{
    struct Case
    {
        const char* name;
        std::vector<InputEvent> events;
        // Indices into events, in order; {1} means that the first event gave way to the second.
        std::vector<int> listed;
    };
    // Times at the one-second limit are exact in binary: 13.5 - 12.5 is exactly 1 and still
    // replaces, while 13.5625 - 12.5 is 1.0625 and keeps both.
    const std::vector<Case> cases{
        {"scrolls, hovers and moves are never listed",
         {event(Kind::scroll, 1, 500, 500), event(Kind::hover, 2, 500, 500),
          event(Kind::move, 3, 500, 500)},
         {}},
        {"a click 0.5 s after the laser went out, near it, replaces the pointing",
         {pointing(12.0, 12.8), click(13.3)},
         {1}},
        {"a click 1.7 s after keeps both", {pointing(12.0, 12.8), click(14.5)}, {0, 1}},
        {"a click far away keeps both", {pointing(12.0, 12.8), click(13.3, 1000)}, {0, 1}},
        {"exactly 1 s after still replaces", {pointing(12.0, 12.5), click(13.5)}, {1}},
        {"1.06 s after keeps both", {pointing(12.0, 12.5), click(13.5625)}, {0, 1}},
        {"a near click on another screen keeps both",
         {pointing(12.0, 12.5), onScreen(click(13.0), "HDMI-1")},
         {0, 1}},
        {"a drag near the pointing replaces it",
         {pointing(12.0, 12.5), drag(13.0, 505, "playtest 的 MCP")},
         {1}},
        {"a pointing without an end counts from its start",
         {pointing(12.0, 12.0), click(12.9)},
         {1}},
        {"the click that began a double click gives way", {click(1.0), click(1.3, 502, 2)}, {1}},
        {"a double click 2.5 s later keeps the single click",
         {click(1.0), click(3.5, 502, 2)},
         {0, 1}},
        {"right and middle clicks are always listed",
         {click(1.0, 500, 1, "right"), click(1.1, 500, 1, "middle"), click(1.3, 502, 2)},
         {0, 1, 2}},
        {"a click whose label the later selection holds gives way, however far",
         {withElement(click(1.0), "按钮「订阅」"), drag(4.5, 1500, "去订阅吧")},
         {1}},
        {"a label of one character does not count",
         {withElement(click(1.0), "按钮「A」"), drag(4.5, 1500, "A B")},
         {0, 1}},
        {"an earlier selection does not take the click",
         {drag(0.5, 1500, "订阅"), withElement(click(1.0), "按钮「订阅」")},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PostProcessor::listedEvents(c.events, kW, kH), c.listed);
    }
}

TEST(ListedEvents, ElementLabelIsTheTextBetweenTheOuterCornerBrackets)
{
    EXPECT_EQ(elementLabel(QString("按钮「订阅」")), QString("订阅"));
    // The cut runs from the first opening bracket to the last closing one, so inner brackets stay
    // in the label.
    EXPECT_EQ(elementLabel(QString("按钮「A」「B」")), QString("A」「B"));
    // Spaces around the label and the ellipsis at its end are dropped.
    EXPECT_EQ(elementLabel(QString("文本「 长的名字… 」")), QString("长的名字"));
    EXPECT_EQ(elementLabel(QString("」反了「")), std::nullopt);
    EXPECT_EQ(elementLabel(QString("按钮")), std::nullopt);
    EXPECT_EQ(elementLabel(std::nullopt), std::nullopt);
}
