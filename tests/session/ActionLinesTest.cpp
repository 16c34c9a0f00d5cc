#include "services/L.h"
#include "session/SessionWriter.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

InputEvent event(InputEvent::Kind kind)
{
    InputEvent e;
    e.kind = kind;
    return e;
}

KeyFrame frameWith(std::optional<QString> selected, bool fromOCR = false)
{
    return {0, QUrl::fromLocalFile("/home/u/.quillon/s1/shots (a)/3.jpg"), std::move(selected),
            fromOCR};
}

} // namespace

TEST(ActionLines, Timestamps)
{
    const std::pair<double, const char*> cases[] = {{59.5, "01:00"},
                                                    {-2, "00:00"},
                                                    {3600, "60:00"},
                                                    {6005, "100:05"},
                                                    {7.4, "00:07"},
                                                    {7.5, "00:08"},
                                                    // A time from a file beyond reason stops
                                                    // at 10^12 s instead of wrapping round.
                                                    {1e308, "16666666666:40"},
                                                    {1e19, "16666666666:40"}};
    for (const auto& [seconds, stamp] : cases)
        EXPECT_EQ(SessionWriter::timestamp(seconds), stamp) << seconds;
}

TEST(ActionLines, EventStamps)
{
    const struct
    {
        double t, end;
        const char* stamp;
    } cases[] = {{7.0, 9.0, "00:07-00:09"},
                 {7.0, 7.4, "00:07"},
                 {7.6, 8.2, "00:08"},
                 {7.0, 7.5, "00:07-00:08"}};
    for (const auto& c : cases) {
        InputEvent e = event(InputEvent::Kind::point);
        e.t = c.t;
        e.endT = c.end;
        EXPECT_EQ(SessionWriter::eventMeta(0, {e}, {}), QStringLiteral(" (") + c.stamp + ")");
    }
}

TEST(ActionLines, QuotingSelections)
{
    EXPECT_EQ(SessionWriter::quoteSelection("first\nsecond"), "\"first ⏎ second\"");
    EXPECT_EQ(SessionWriter::quoteSelection("  a \r\n\n- item\n12. next\n2.5 kg"),
              "\"a - item 12. next ⏎ 2.5 kg\"");
    EXPECT_EQ(SessionWriter::quoteSelection("one⏎two"), "\"one ⏎ two\"");
    const QString exact(200, u'字');
    EXPECT_EQ(SessionWriter::quoteSelection(exact), u'"' + exact + u'"');
    EXPECT_EQ(SessionWriter::quoteSelection(exact + "x"), u'"' + exact + "……\"");
}

TEST(ActionLines, TextByKind)
{
    InputEvent click = event(InputEvent::Kind::click);
    EXPECT_EQ(SessionWriter::actionLine(click, std::nullopt), L("act.click"));
    click.element = QStringLiteral("按钮「提交」");
    EXPECT_EQ(SessionWriter::actionLine(click, std::nullopt), L("act.click") + " 按钮「提交」");

    InputEvent right = event(InputEvent::Kind::click);
    right.button = QStringLiteral("right");
    right.clickCount = 2;
    right.element = QStringLiteral("E");
    EXPECT_EQ(SessionWriter::actionLine(right, frameWith("sel")),
              L("act.clickSelect", {L("act.rightClick"), QString("\"sel\"")}));

    InputEvent twice = event(InputEvent::Kind::click);
    twice.clickCount = 2;
    twice.element = QStringLiteral("E");
    EXPECT_EQ(SessionWriter::actionLine(twice, frameWith(std::nullopt)),
              L("act.doubleClick") + " E");
    twice.clickCount = 3;
    EXPECT_EQ(SessionWriter::actionLine(twice, std::nullopt), L("act.tripleClick") + " E");

    const InputEvent drag = event(InputEvent::Kind::drag);
    EXPECT_EQ(SessionWriter::actionLine(drag, frameWith("t", true)),
              L("act.selectOCR", {QString("\"t\"")}));
    EXPECT_EQ(SessionWriter::actionLine(drag, frameWith("t")), L("act.select", {QString("\"t\"")}));
    EXPECT_EQ(SessionWriter::actionLine(drag, frameWith(std::nullopt)), L("act.drag"));

    InputEvent scroll = event(InputEvent::Kind::scroll);
    EXPECT_EQ(SessionWriter::actionLine(scroll, std::nullopt), L("act.scrollUp"));
    scroll.scrollDX = -5;
    scroll.scrollDY = 2;
    EXPECT_EQ(SessionWriter::actionLine(scroll, std::nullopt), L("act.scrollRight"));
    scroll.scrollDX = 3;
    scroll.scrollDY = -3;
    EXPECT_EQ(SessionWriter::actionLine(scroll, std::nullopt), L("act.scrollDown"));

    InputEvent point = event(InputEvent::Kind::point);
    point.shape = QStringLiteral("arrow");
    EXPECT_EQ(SessionWriter::actionLine(point, std::nullopt), L("act.arrowPlain"));
    point.shape = QStringLiteral("spiral");
    EXPECT_EQ(SessionWriter::actionLine(point, std::nullopt), L("act.pointPlain"));
    EXPECT_TRUE(SessionWriter::actionLine(event(InputEvent::Kind::move), std::nullopt).isEmpty());
    for (const char* key : {"act.arrowPlain", "act.pointPlain", "act.click", "act.scrollUp"})
        EXPECT_FALSE(L(key).startsWith("act.")) << key;
}

TEST(ActionLines, Parenthesis)
{
    InputEvent e = event(InputEvent::Kind::point);
    e.t = 7;
    e.endT = 9;
    e.app = QStringLiteral("Files");
    e.screen = QStringLiteral("HDMI-1");
    const QHash<int, KeyFrame> frames{{0, frameWith(std::nullopt)}};
    EXPECT_EQ(SessionWriter::eventMeta(0, {e}, frames),
              " (00:07-00:09, Files, " + L("act.screen", {QString("HDMI-1")}) + ", " +
                  L("act.shot", {QString("`/home/u/.quillon/s1/shots (a)/3.jpg`")}) + ")");
    EXPECT_EQ(SessionWriter::shotLine("00:01", std::nullopt, std::nullopt, std::nullopt),
              " (00:01)");
}
