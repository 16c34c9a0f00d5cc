/*
 * Covers the functions that describe what lies under the pointer: short labels, sentences joined
 * from neighbouring text runs, excerpts around an offset, selected text, and the element hit
 * itself. A simulated browser window with one web area is the stage; tests hang framed nodes below
 * it and query by handle or by point. The helpers are tested first and on their own, and the label
 * test then combines them, since a label found near the pointer may be a stitched sentence. Frames
 * matter throughout, because both hit testing and stitching work from geometry.
 */
#include "accessibility/ElementFacts.h"

#include "accessibility/TextAtPoint.h"
#include "core/VirtualTime.h"
#include "platform/Process.h"
#include "services/L.h"
#include "tests/support/SimScreenDesktop.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXTextMarker;
using platform::sim::SimNode;
using testing::ListedWindow;

constexpr qint64 kBrowser = 500;

class ElementFacts : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    VirtualTime m_time;
    SimNode m_window =
        openWindow({.bundleId = "org.mozilla.firefox", .pid = kBrowser}, QRectF(0, 0, 1000, 800));
    SimNode m_page = accessibility.addChild(m_window, "AXWebArea");

    // The role description is what labels put before the quoted text, as in text「to continue.」, so
    // every run made here has one.
    SimNode text(const SimNode& parent, const QString& value, QRectF frame)
    {
        SimNode node = addText(parent, value, frame);
        accessibility.setAttribute(node, "AXRoleDescription", QString("text"));
        return node;
    }
    SimNode group(const SimNode& parent, QRectF frame)
    {
        SimNode node = accessibility.addChild(parent, "AXGroup");
        accessibility.setFrame(node, frame);
        return node;
    }
    // Returns the joined text and the offset at which the target run starts in it. The deadline
    // lies one second ahead on the virtual clock, so it does not get in the way of ordinary cases.
    std::optional<std::pair<QString, qsizetype>> stitch(const SimNode& container,
                                                        const SimNode& target)
    {
        return AX::stitchTextRuns(accessibility.handle(container), accessibility.handle(target),
                                  m_time.now() + 1);
    }
};

TEST_F(ElementFacts, LabelTextAcceptsShortWordsAndSentences)
{
    struct Case
    {
        const char* label;
        QString role;
        std::vector<std::pair<QString, QString>> attributes;
        std::optional<QString> expected;
    };
    const QString sixty(60, 'x');
    // Most cases test one reason to accept or refuse a text. A title is cut after 60 characters
    // and then gets the ellipsis. The token and the spaced phrase are both 30 characters long, so
    // length alone cannot explain why one is skipped. A refused attribute does not end the search:
    // the link falls through title and description to its help text.
    const Case cases[] = {
        {"60 characters stay whole", "AXButton", {{"AXTitle", sixty}}, sixty},
        {"61 are cut", "AXButton", {{"AXTitle", sixty + "y z"}}, sixty + "…"},
        {"a 30-character token with = and & is skipped",
         "AXImage",
         {{"AXDescription", "id=4711&size=large&crop=center"}},
         std::nullopt},
        {"the same length with a space is taken",
         "AXImage",
         {{"AXDescription", "size large and crop the center"}},
         "size large and crop the center"},
        {"a long single word without address characters is taken",
         "AXButton",
         {{"AXTitle", "Supercalifragilisticexpialidocious"}},
         "Supercalifragilisticexpialidocious"},
        {"addresses are skipped for the next attribute",
         "AXLink",
         {{"AXTitle", "https://example.com"},
          {"AXDescription", "/docs/start"},
          {"AXHelp", "Open the guide"}},
         "Open the guide"},
        {"data and blob values too",
         "AXImage",
         {{"AXTitle", "data:image/png"}, {"AXDescription", "blob:abc"}},
         std::nullopt},
        {"lines are joined", "AXButton", {{"AXTitle", "\n Save\r\n\u2028all  \n"}}, "Save all"},
        {"title before description",
         "AXButton",
         {{"AXTitle", "Send"}, {"AXDescription", "Sends it"}},
         "Send"},
        {"a text area's value is never its label",
         "AXTextArea",
         {{"AXValue", "draft"}},
         std::nullopt},
        {"nor a group's", "AXGroup", {{"AXValue", "inside"}}, std::nullopt},
        {"a cell's value is", "AXCell", {{"AXValue", "42 items"}}, "42 items"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Each case gets a node of its own, so attributes of an earlier case cannot supply the
        // label. The role is set on the node and also passed to labelText, and the two have to
        // agree.
        const SimNode node = accessibility.addChild(m_page, each.role);
        for (const auto& [name, value] : each.attributes)
            accessibility.setAttribute(node, name, value);
        EXPECT_EQ(AX::labelText(accessibility.handle(node), each.role), each.expected);
    }
}

TEST_F(ElementFacts, RunsAreStitchedIntoTheSentence)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<QString, QRectF>> runs;
        // Index into runs of the run whose start offset is expected back.
        int target;
        std::optional<std::pair<QString, qsizetype>> expected;
    };
    // The gaps decide. "Sign" ends at x 50 where "in" begins, so nothing goes between them; "Read
    // the" ends at 70 and "guide" begins at 73, so a space does. A run 980 wide ends at 990 of the
    // paragraph's 1000 and counts as wrapped. "a long line that" has 16 characters, so with the
    // space "wraps" starts at 17. The nine Chinese characters take no space, and the offset stays
    // 9.
    const Case cases[] = {
        {"touching runs on one line join without a space",
         {{"Sign", {10, 10, 40, 20}}, {"in", {50, 10, 20, 20}}},
         1,
         std::pair{"Signin", 4}},
        {"runs a little apart on one line get a space",
         {{"Read the", {10, 10, 60, 20}}, {"guide", {73, 10, 40, 20}}},
         0,
         std::pair{"Read the guide", 0}},
        {"English wrapped at the right edge gets a space",
         {{"a long line that", {10, 10, 980, 20}}, {"wraps", {10, 32, 40, 20}}},
         1,
         std::pair{"a long line that wraps", 17}},
        {"Chinese wrapped at the right edge joins",
         {{"这是一段很长的文字", {10, 10, 980, 20}}, {"换行了", {10, 32, 60, 20}}},
         1,
         std::pair{"这是一段很长的文字换行了", 9}},
        {"Chinese ending before the edge is a new line, with a space",
         {{"短句", {10, 10, 40, 20}}, {"下一行", {10, 32, 60, 20}}},
         1,
         std::pair{"短句 下一行", 3}},
        {"a run far away is not part of the chain",
         {{"Title", {10, 10, 60, 20}}, {"Body", {10, 300, 60, 20}}},
         1,
         std::pair{"Body", 0}},
        {"runs too small are left out",
         {{"x", {10, 10, 2, 20}}, {"Body", {12, 10, 60, 20}}},
         1,
         std::pair{"Body", 0}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        const SimNode paragraph = group(m_page, QRectF(0, 0, 1000, 400));
        std::vector<SimNode> nodes;
        for (const auto& [value, frame] : each.runs)
            nodes.push_back(text(paragraph, value, frame));
        EXPECT_EQ(stitch(paragraph, nodes[each.target]), each.expected);
        accessibility.remove(paragraph);
    }
}

TEST_F(ElementFacts, WrappedEastAsianRunsJoinAtTheEdgesOfTheirBlocks)
{
    // The wrapped line ends in the scalar; the next starts with an ideograph.
    const std::pair<char32_t, bool> cases[] = {
        {0x2FFF, false}, {0x3000, true}, {0x9FFF, true}, {0xA000, false},
        {0xABFF, false}, {0xAC00, true}, {0xD7AF, true}, {0xD7B0, false},
        {0xF8FF, false}, {0xF900, true}, {0xFAFF, true}, {0xFB00, false},
        {0xFE4F, false}, {0xFF00, true}, {0xFFEF, true}, {0xFFF0, false},
    };
    for (const auto& [scalar, joins] : cases) {
        SCOPED_TRACE(QString::number(scalar, 16).toStdString());
        const QString end = QString::fromUcs4(&scalar, 1);
        const SimNode paragraph = group(m_page, QRectF(0, 0, 1000, 400));
        text(paragraph, u"一行" + end, {10, 10, 980, 20});
        const SimNode next = text(paragraph, QStringLiteral("换行"), {10, 32, 40, 20});
        const QString separator = joins ? QString() : QStringLiteral(" ");
        const QString stitched = u"一行" + end + separator + u"换行";
        // Two ideographs and the scalar take three UTF-16 units, since every scalar tested fits in
        // one. The second run therefore starts at 3 when joined, as for 0x3000, and at 4 when a
        // space is added, as for 0x2FFF.
        EXPECT_EQ(stitch(paragraph, next), std::pair(stitched, qsizetype(3 + separator.size())));
        accessibility.remove(paragraph);
    }
}

TEST_F(ElementFacts, StitchingLooksOneLevelDeepAndGivesUpOnLongLists)
{
    const SimNode paragraph = group(m_page, QRectF(0, 0, 1000, 400));
    text(paragraph, "Please", QRectF(10, 10, 50, 20));
    const SimNode link = accessibility.addChild(paragraph, "AXLink");
    // This run sits one level down, inside the link, and still belongs to the sentence. It starts
    // 3 points after "Please" ends at 60, so a space goes between them, and its offset is 6 + 1 =
    // 7.
    const SimNode linkText = text(link, "sign in", QRectF(63, 10, 50, 20));
    const SimNode deeper =
        accessibility.addChild(accessibility.addChild(paragraph, "AXGroup"), "AXGroup");
    // Two groups deep, and placed on the same line as the others, so only its depth can keep it
    // out of the result.
    text(deeper, "never seen", QRectF(118, 10, 50, 20));
    text(paragraph, "first.", QRectF(116, 10, 50, 20));
    EXPECT_EQ(stitch(paragraph, linkText),
              (std::pair<QString, qsizetype>{"Please sign in first.", 7}));

    EXPECT_FALSE(stitch(paragraph, deeper)) << "the target must be a run";
    // A deadline equal to the current time already counts as passed, and the result is then empty,
    // not a partial sentence.
    EXPECT_FALSE(AX::stitchTextRuns(accessibility.handle(paragraph), accessibility.handle(linkText),
                                    m_time.now()))
        << "past the deadline";
    // The paragraph has four children so far: the first text, the link, the outer group and the
    // last text. With 57 more it reaches 61, and the same target that was stitched above now gets
    // no answer.
    for (int index = 0; index < 57; ++index)
        accessibility.addChild(paragraph, "AXGroup");
    EXPECT_FALSE(stitch(paragraph, linkText)) << "61 children";
}

TEST_F(ElementFacts, Excerpts)
{
    QString hundred;
    for (int index = 0; index < 100; ++index)
        hundred.append(QChar('a' + index % 26));
    struct Case
    {
        const char* label;
        QString text;
        qsizetype offset;
        QString expected;
    };
    // The window is 60 characters wide and starts 15 before the target. Offset 30 gives 15 to 75,
    // with an ellipsis on both sides. Offset 80 would start at 65 and leave only 35, so the start
    // moves down to 40. Offset 5 would start below zero and is held at 0.
    const Case cases[] = {
        {"short text as is, white space collapsed", "  Sign \n\t in  ", 0, "Sign in"},
        {"target late: the window is lowered to hold 60", hundred, 80, "…" + hundred.mid(40)},
        {"target early: from the start", hundred, 5, hundred.left(60) + "…"},
        {"target in the middle", hundred, 30, "…" + hundred.mid(15, 60) + "…"},
        {"an offset beyond the text counts as 0", hundred, 500, hundred.left(60) + "…"},
        // The offset is carried into the collapsed text: 20 spaces before it become one.
        {"the offset follows the collapse", QString(20, ' ') + hundred, 50,
         "…" + hundred.mid(15, 60) + "…"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(AX::excerpt(each.text, each.offset), each.expected);
    }
}

TEST_F(ElementFacts, TheLabelUnderThePointer)
{
    accessibility.setFrame(m_page, QRectF(0, 0, 1000, 800));
    const SimNode paragraph = group(m_page, QRectF(10, 10, 600, 30));
    text(paragraph, "Please", QRectF(10, 10, 50, 20));
    // The link has no title of its own; its label has to come from the text run inside it.
    const SimNode link =
        accessibility.addChild(paragraph, "AXLink", {{"AXRoleDescription", QString("link")}});
    accessibility.setFrame(link, QRectF(63, 10, 50, 20));
    text(link, "Sign in", QRectF(63, 10, 50, 20));
    text(paragraph, "to continue.", QRectF(116, 10, 80, 20));
    // The platform's own description of the image must not be used as its label. The expected text
    // is this program's string for element.image.
    const SimNode image = accessibility.addChild(
        m_page, "AXImage", {{"AXRoleDescription", QString("Unlabeled image")}});
    accessibility.setFrame(image, QRectF(10, 100, 40, 40));
    const SimNode heading =
        accessibility.addChild(m_page, "AXHeading", {{"AXRoleDescription", QString("heading")}});
    accessibility.setFrame(heading, QRectF(10, 200, 300, 30));
    text(heading, "Getting", QRectF(10, 200, 60, 30));
    text(heading, "started", QRectF(73, 200, 60, 30));
    // The field has a usable title, so the empty answer expected below comes from its secure
    // subrole and not from a lack of text.
    const SimNode password = accessibility.addChild(
        m_page, "AXTextField",
        {{"AXSubrole", QString("AXSecureTextField")}, {"AXTitle", QString("Password")}});
    accessibility.setFrame(password, QRectF(10, 300, 200, 30));

    struct Case
    {
        const char* label;
        QPointF point;
        double radius;
        std::optional<QString> expected;
    };
    // Radius 0 asks only about the element hit. The point at x 400 lies in the paragraph, 204
    // points right of the last text, which ends at 196, so a reach of 300 finds it. The point
    // (150, 250) is 20 below the heading and 17 right of "started", about 26 points away and
    // within 60.
    const Case cases[] = {
        {"a link's text inside a paragraph", {80, 20}, 0, "link「Sign in」"},
        {"a plain text is its own label", {150, 20}, 0, "text「to continue.」"},
        {"empty paragraph space, nothing within reach", {400, 35}, 0, std::nullopt},
        {"empty paragraph space with reach: the sentence around the nearest text",
         {400, 35},
         300,
         "text「Please Sign in to continue.」"},
        {"empty page space near the heading, within 60 points",
         {150, 250},
         60,
         "heading「Getting started」"},
        {"the same without reach", {150, 250}, 0, std::nullopt},
        {"an unlabelled image", {30, 120}, 0, L("element.image")},
        {"a password field is never read", {50, 310}, 0, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(AX::elementLabel(each.point, each.radius), each.expected);
    }
    // The same point gave the link's label in the first case, so the empty answer is due to trust
    // alone.
    accessibility.setTrusted(false);
    EXPECT_EQ(AX::elementLabel(QPointF(80, 20), 0), std::nullopt);
}

TEST_F(ElementFacts, TheSelectionUnderThePointer)
{
    accessibility.setFrame(m_page, QRectF(0, 0, 1000, 800));
    const SimNode field = accessibility.addChild(m_page, "AXTextArea");
    accessibility.setFrame(field, QRectF(10, 10, 300, 100));
    const QPointF inside(50, 50);
    // No answer and an empty answer are different results: nullopt here, where no element offers a
    // selection, and an empty string once the field reports that nothing is selected.
    EXPECT_EQ(AX::selectedText(inside), std::nullopt) << "nothing answered";

    accessibility.setAttribute(field, "AXSelectedText", QString());
    EXPECT_EQ(AX::selectedText(inside), QString()) << "an empty selection is an answer";

    // The marker path, for web content that only answers through markers.
    accessibility.setAttribute(field, AX::attributeName("selectedTextMarkerRange"),
                               AXTextMarker{"3:8"});
    // The handler answers "hello" only for the marker stored above, so the result proves that the
    // range was read from the field and handed on unchanged. The field's plain selection is still
    // empty at this point, so an empty answer does not stop the search.
    accessibility.setParameterized(
        field, {AX::attributeName("stringForTextMarkerRange")},
        [](const QString&, const platform::AXValue& marker) {
            const bool ours = platform::valueAs<AXTextMarker>(marker) &&
                              platform::valueAs<AXTextMarker>(marker)->bytes == "3:8";
            return platform::AXResult<platform::AXValue>{platform::AXError::success,
                                                         ours ? QString("hello") : QString()};
        });
    EXPECT_EQ(AX::selectedText(inside), QString("hello"));

    // An ancestor's selection counts too; the element's own comes first.
    accessibility.setAttribute(m_page, "AXSelectedText", QString("whole page"));
    EXPECT_EQ(AX::selectedText(inside), QString("hello"));
    // Without the handler the marker range can no longer be turned into text. The field is left
    // with its empty selection, and the page's text is taken instead.
    accessibility.setParameterized(field, {});
    EXPECT_EQ(AX::selectedText(inside), QString("whole page"));
}

TEST_F(ElementFacts, ThisProgramsOverlayIsLookedThrough)
{
    accessibility.setFrame(m_page, QRectF(0, 0, 1000, 800));
    const SimNode link = accessibility.addChild(
        m_page, "AXLink", {{"AXRoleDescription", QString("link")}, {"AXTitle", QString("Docs")}});
    accessibility.setFrame(link, QRectF(100, 100, 80, 20));
    // A full-screen transparent window of this program, in front of everything.
    const SimNode own = accessibility.addApplication(platform::process::currentPid());
    const SimNode overlay = accessibility.addWindow(own, QRectF(0, 0, 1000, 800));
    accessibility.addChild(overlay, "AXGroup");
    // All entries share one frame and differ only in process and layer, so those two decide which
    // window counts as the ordinary one under the point. Layer 0 is an ordinary window; 25 lies
    // above it.
    auto entry = [](qint64 pid, qint64 layer) {
        return ListedWindow{
            .pid = pid, .owner = "owner", .bounds = QRectF(0, 0, 1000, 800), .layer = layer};
    };
    const QPointF onTheLink(120, 110);

    // Nothing listed under the point: the system-wide answer is this program's, and refused.
    listWindows({entry(platform::process::currentPid(), 25)});
    EXPECT_EQ(AX::elementAtPoint(onTheLink), std::nullopt);

    // The browser's window is the ordinary one there: its application answers.
    listWindows({entry(platform::process::currentPid(), 25), entry(kBrowser, 0)});
    EXPECT_EQ(AX::elementLabel(onTheLink, 0), QString("link「Docs」"));

    // This program's own ordinary window of the same frame is taken as it is.
    listWindows({entry(platform::process::currentPid(), 0)});
    const auto hit = AX::elementAtPoint(onTheLink);
    // Stops the test here when there is no hit, because the next line dereferences the optional.
    ASSERT_TRUE(hit);
    EXPECT_EQ(AX::pidOf(*hit), platform::process::currentPid());
}

} // namespace
} // namespace quillon
