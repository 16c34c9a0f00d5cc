/*
 * Checks the wording that captionText gives for one input event, mostly through a table of Chinese
 * cases and once in English. Small builders make an event of a kind, add click details, and set
 * one more field, so that a case names just what matters to it. The caption depends on the
 * interface language, which must be chosen before captionText is called.
 */
#include "pill/CaptureCaption.h"

#include "services/L.h"

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

using Kind = InputEvent::Kind;

class CaptureCaption : public ::testing::Test
{
protected:
    LocalisationHooks m_localisation;
    // The captions expected in the table are the Chinese ones, so the language is fixed before
    // each test body runs.
    void SetUp() override { m_localisation.preferredLanguages = QStringList{"zh-Hans"}; }
};

InputEvent event(Kind kind)
{
    InputEvent e;
    e.kind = kind;
    return e;
}

// Either value may be absent. A click without a button is expected to read like a left click, and
// one without a count like a single click.
InputEvent click(std::optional<std::int64_t> count, std::optional<QString> button = {})
{
    InputEvent e = event(Kind::click);
    e.clickCount = count;
    e.button = button;
    return e;
}

// The event is taken by value, so the caller's event stays as it was and the changed copy is
// returned. The field is a pointer to a member, which lets one helper set the element as well as
// the selected text.
template<typename Field, typename Value> InputEvent with(InputEvent e, Field field, Value value)
{
    e.*field = value;
    return e;
}

TEST_F(CaptureCaption, FollowsTheGestureTheButtonAndTheCount)
{
    const auto element = &InputEvent::element;
    const auto selection = &InputEvent::selectedText;
    struct Case
    {
        const char* name;
        InputEvent event;
        QString caption;
    };
    // The long selection shows the order of the steps: the cut at 24 characters keeps 23 letters
    // and a space, the space is trimmed, and only then does the ellipsis follow. The click count
    // matters for the left button alone: a middle click with count 3 is still a plain middle
    // click. Counts above 3 read as a triple click, and an unknown button name reads as the left
    // one. Scrolls and moves give an empty caption.
    const std::vector<Case> cases{
        {"a point at a named element, no space before the bracket",
         with(event(Kind::point), element, QString("文本「Invalid email」")),
         "指着「Invalid email」"},
        {"a single click on a button", with(click(1), element, QString("按钮「提交」")),
         "点击「提交」"},
        {"a hover without element", event(Kind::hover), "指着这里"},
        {"a point whose element has no name", with(event(Kind::point), element, QString("按钮")),
         "指着这里"},
        {"a point whose name is only spaces",
         with(event(Kind::point), element, QString("按钮「  」")), "指着这里"},
        {"a drag without selection", event(Kind::drag), "拖动"},
        {"a drag whose selection is only spaces and newlines",
         with(event(Kind::drag), selection, QString(" \n  \n")), "拖动"},
        {"a selection over several lines on one line",
         with(event(Kind::drag), selection, QString("第一行\n  第二行 \n\n第三行")),
         "选中了「第一行 第二行 第三行」"},
        {"every kind of line break ends a line",
         with(event(Kind::drag), selection,
              QString::fromUtf8("一\r二\r\n三\u2028四\u2029五\u000B六\u000C七\u0085八")),
         "选中了「一 二 三 四 五 六 七 八」"},
        {"exactly 24 characters stay whole",
         with(event(Kind::drag), selection, QString("abcdefghijklmnopqrstuvwx")),
         "选中了「abcdefghijklmnopqrstuvwx」"},
        {"25 characters are cut to 24 with trailing spaces trimmed",
         with(event(Kind::drag), selection, QString("abcdefghijklmnopqrstuvw yz")),
         "选中了「abcdefghijklmnopqrstuvw…」"},
        {"a name cut by the reader loses its mark before quoting",
         with(event(Kind::point), element, QString("文本「短的名字…」")), "指着「短的名字」"},
        {"a right double click that selected text",
         with(click(2, QString("right")), selection, QString("word")), "右键点击，选中了「word」"},
        {"a middle click with its element",
         with(click(3, QString("middle")), element, QString("链接「文档」")), "中键点击「文档」"},
        {"a single left click never uses the selection", with(click(1), selection, QString("word")),
         "点击"},
        {"a click count of 0 or none is a click", click(0), "点击"},
        {"absent count", click(std::nullopt), "点击"},
        {"a count of 5 is a triple click", click(5), "三击"},
        {"a double click that selected text", with(click(2), selection, QString("word")),
         "双击，选中了「word」"},
        {"another button value is the left button", click(2, QString("back")), "双击"},
        {"scrolls give nothing", event(Kind::scroll), ""},
        {"moves give nothing", event(Kind::move), ""},
        {"the name between the first and the last bracket",
         with(event(Kind::point), element, QString("按钮「A」「B」")), "指着「A」「B」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(captionText(c.event), c.caption);
    }
}

TEST(CaptureCaptionInEnglish, OtherQuotationMarksKeepTheirSpaces)
{
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{"en"};
    // The element holds its name in corner brackets, but the English caption quotes it in curly
    // marks and keeps the space before them, which the Chinese captions leave out.
    EXPECT_EQ(captionText(with(click(1), &InputEvent::element, QString("button「Submit」"))),
              QString("Clicked “Submit”"));
}

} // namespace
} // namespace quillon::pill
