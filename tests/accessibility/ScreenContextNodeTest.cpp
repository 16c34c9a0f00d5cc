/*
 * Checks what is read from a single accessibility element: its role, texts, labels and frame, the
 * text around the caret, the selection, and attributes that hold other elements. Each test hangs
 * nodes below one simulated window, sets their attributes or errors, and reads them back through a
 * handle. Much of it separates an attribute that is merely absent from one that could not be read,
 * because the two lead to different results. The last test needs no tree and checks the word and
 * role rules for search, login and secure fields.
 */
#include "accessibility/ScreenContextNode.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXError;
using platform::sim::SimAccessibility;
using platform::sim::SimAXNode;
using platform::sim::SimNode;

class NodeReads : public testing::Test
{
protected:
    VirtualTime m_time;
    SimAccessibility m_sim;
    platform::ScopedAccessibility m_scoped{m_sim};
    SimNode m_app = m_sim.addApplication(300);
    SimNode m_window = m_sim.addWindow(m_app, QRectF(0, 0, 1200, 900), "Chat");

    // Adds an element with a value and a frame directly below the window. Each call makes a new
    // node, so what one case sets on it does not reach the next.
    SimNode text(const QString& role, const QString& value, QRectF frame = QRectF(10, 20, 300, 40))
    {
        SimNode node = m_sim.addChild(m_window, role, {{"AXValue", value}});
        m_sim.setFrame(node, frame);
        return node;
    }
    ScreenContext::Node read(const SimNode& node,
                             ScreenContext::Labels labels = ScreenContext::Labels::skip)
    {
        return ScreenContext::readNode(m_sim.handle(node), labels);
    }
};

TEST_F(NodeReads, ErrorsBySlot)
{
    struct Case
    {
        const char* label;
        QString attribute; // answers the error below; empty for a call-level mode
        AXError error;
        SimAXNode::BatchMode mode;
        // A failed node could not be read. A partial one lacks only its children and keeps what
        // was read of itself.
        bool failed;
        bool partial;
        // The error kept in the result; empty when the slot's error only means that the attribute
        // is absent.
        std::optional<AXError> recorded;
    };
    // The same error weighs differently by slot. notImplemented fails the node for the subrole but
    // is mere absence for the title, and cannotComplete fails it for the subrole but leaves it
    // partial for the children. With a wrong count the call itself reports success, so the reader
    // records failure on its own.
    const Case cases[] = {
        {"the call itself fails",
         {},
         AXError::invalidElement,
         SimAXNode::BatchMode::callError,
         true,
         false,
         AXError::invalidElement},
        {"the answer has the wrong count",
         {},
         AXError::success,
         SimAXNode::BatchMode::wrongCount,
         true,
         false,
         AXError::failure},
        {"no subrole is only absent", "AXSubrole", AXError::noValue, SimAXNode::BatchMode::perSlot,
         false, false, std::nullopt},
        {"a stalled subrole fails the node", "AXSubrole", AXError::cannotComplete,
         SimAXNode::BatchMode::perSlot, true, false, AXError::cannotComplete},
        {"a not-implemented key slot fails it", "AXSubrole", AXError::notImplemented,
         SimAXNode::BatchMode::perSlot, true, false, AXError::notImplemented},
        {"stalled children make it partial", "AXChildren", AXError::cannotComplete,
         SimAXNode::BatchMode::perSlot, false, true, AXError::cannotComplete},
        {"a not-implemented title is only absent", "AXTitle", AXError::notImplemented,
         SimAXNode::BatchMode::perSlot, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SimNode node = text("AXStaticText", "Hello there");
        if (!c.attribute.isEmpty())
            m_sim.setError(node, c.attribute, c.error);
        m_sim.setBatchMode(node, c.mode, c.error);
        const ScreenContext::Node result = read(node);
        EXPECT_EQ(result.failed, c.failed);
        EXPECT_EQ(result.partial, c.partial);
        EXPECT_EQ(result.error, c.recorded);
        // When the whole call failed, no slot can be used, so role and texts stay empty.
        if (c.mode != SimAXNode::BatchMode::perSlot) {
            EXPECT_EQ(result.role, "");
            EXPECT_TRUE(result.texts.isEmpty());
        }
    }
    // A partial node still has its role, texts and frame.
    SimNode node = text("AXStaticText", "Hello there");
    m_sim.setError(node, "AXChildren", AXError::cannotComplete);
    const ScreenContext::Node partial = read(node);
    EXPECT_EQ(partial.role, "AXStaticText");
    EXPECT_EQ(partial.texts, QStringList{"Hello there"});
    EXPECT_EQ(partial.frame, QRectF(10, 20, 300, 40));
}

TEST_F(NodeReads, WhichTextsCount)
{
    SimNode long6000 = text("AXStaticText", QString(6000, u'a'));
    // The count tells the reader that the value is too long before it asks for it. The zero reads
    // of AXValue below show that the long text is never fetched, while title and description still
    // count, in that order.
    m_sim.setAttribute(long6000, "AXNumberOfCharacters", qint64(6000));
    m_sim.setAttribute(long6000, "AXTitle", QString("Title"));
    m_sim.setAttribute(long6000, "AXDescription", QString("Described"));
    EXPECT_EQ(read(long6000).texts, (QStringList{"Title", "Described"}));
    EXPECT_EQ(m_sim.reads(long6000, "AXValue"), 0);

    SimNode group = m_sim.addChild(
        m_window, "AXGroup", {{"AXTitle", QString("Ignored")}, {"AXDescription", QString("Kept")}});
    // For a group only the description counts; the same title attribute did count for the static
    // text above.
    EXPECT_EQ(read(group).texts, QStringList{"Kept"});

    // A text area's value is not its own visible text; blank strings do not count.
    SimNode field = m_sim.addChild(m_window, "AXTextArea",
                                   {{"AXValue", QString("typed")}, {"AXTitle", QString("  \n")}});
    EXPECT_TRUE(read(field).texts.isEmpty());

    // Cut at 500 characters, each a cluster of two code units.
    QString flags;
    for (int i = 0; i < 600; ++i)
        flags += QStringLiteral("e\u0301");
    // 600 clusters go in and 500 come out, which is 500 * 2 = 1000 code units. A cut by code units
    // would give 500 here, and at an odd position it would part a letter from its accent.
    EXPECT_EQ(read(text("AXHeading", flags)).texts.value(0).size(), 1000);
}

TEST_F(NodeReads, SecureElementsHaveNoTexts)
{
    // The subrole alone makes the element secure. Its title is withheld too, not just a value.
    SimNode password = m_sim.addChild(
        m_window, "AXTextField",
        {{"AXSubrole", QString("AXSecureTextField")}, {"AXTitle", QString("Password")}});
    const ScreenContext::Node secure = read(password);
    EXPECT_TRUE(secure.secure);
    EXPECT_TRUE(secure.texts.isEmpty());

    SimNode guarded = text("AXStaticText", "balance 1200");
    // Here role and subrole are ordinary, and the protected content attribute alone makes the
    // element secure.
    m_sim.setAttribute(guarded, AX::protectedContentAttribute(), true);
    EXPECT_TRUE(read(guarded).secure);
    EXPECT_TRUE(read(guarded).texts.isEmpty());

    SimNode asked = text("AXStaticText", "x");
    // An element that does not know this attribute is still read normally; the error is kept in
    // protectedAnswer and does not fail the node.
    m_sim.setError(asked, AX::protectedContentAttribute(), AXError::attributeUnsupported);
    EXPECT_EQ(read(asked).protectedAnswer, AXError::attributeUnsupported);
    EXPECT_FALSE(read(asked).failed);
}

TEST_F(NodeReads, LabelsOnlyWhenAsked)
{
    SimNode field = m_sim.addChild(m_window, "AXTextArea",
                                   {{"AXDescription", QString("Message #general")},
                                    {"AXPlaceholderValue", QString("")},
                                    {"AXIdentifier", QString("composer")}});
    EXPECT_TRUE(read(field).labels.isEmpty());
    // The labels come as description, placeholder, identifier. The empty placeholder keeps its
    // place in the list, whereas blank strings are dropped from the texts.
    EXPECT_EQ(read(field, ScreenContext::Labels::read).labels,
              (QStringList{"Message #general", "", "composer"}));
}

TEST_F(NodeReads, TheCaretWindow)
{
    struct Case
    {
        qint64 location;
        qint64 length;
        std::optional<qint64> total;
        std::optional<platform::AXRange> asked;
    };
    // The window runs from 600 characters before the caret to 300 after the end of the selection,
    // cut to the text. For {1000, 0, 1200} that is 400 to 1200, so the length is 800. Without a
    // total the end stays at 1300, which gives 900. A selection of 50 ends at 1050, so the window
    // ends at 1350 and is 950 long. An empty text or a negative location asks for nothing.
    const Case cases[] = {
        {1000, 0, 1200, platform::AXRange{400, 800}},
        {100, 0, 1200, platform::AXRange{0, 400}},
        {1000, 0, std::nullopt, platform::AXRange{400, 900}},
        {1000, 50, 2000, platform::AXRange{400, 950}},
        {1200, 0, 1200, platform::AXRange{600, 600}},
        {0, 0, 0, std::nullopt},
        {-1, 0, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        SimNode field =
            m_sim.addChild(m_window, "AXTextArea",
                           {{"AXSelectedTextRange", platform::AXRange{c.location, c.length}}});
        // Without a total the attribute stays unset, so the reader has no end to cut the window
        // to.
        if (c.total)
            m_sim.setAttribute(field, "AXNumberOfCharacters", *c.total);
        // Stays empty unless the handler below is called, which tells a window that was never
        // requested from one with the wrong bounds.
        std::optional<platform::AXRange> asked;
        // Notes the range asked for and answers with padded text whatever the range is, so the
        // trimming is checked in the same pass.
        m_sim.setParameterized(field, {"AXStringForRange"},
                               [&](const QString&, const platform::AXValue& parameter) {
                                   asked = *platform::valueAs<platform::AXRange>(parameter);
                                   return platform::AXResult<platform::AXValue>{
                                       AXError::success, QString("  around the caret \n")};
                               });
        const std::optional<QString> caret = ScreenContext::readCaretText(m_sim.handle(field));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(caret, c.asked ? std::optional<QString>("around the caret") : std::nullopt);
    }
}

TEST_F(NodeReads, TheSelection)
{
    struct Case
    {
        qint64 length;
        QString selected;
        std::optional<QString> expected;
    };
    // The length in the range decides first: 0 and 5001 give nothing although a text is there, and
    // 5000 is still accepted. What is read is then trimmed, blank text counts as none, and 1500
    // characters are cut to 1000.
    const Case cases[] = {
        {0, "x", std::nullopt},
        {5001, "x", std::nullopt},
        {5000, " chosen words ", QString("chosen words")},
        {1, " \n ", std::nullopt},
        {1500, QString(1500, u'w'), QString(1000, u'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SimNode field = m_sim.addChild(m_window, "AXTextArea",
                                       {{"AXSelectedTextRange", platform::AXRange{3, c.length}},
                                        {"AXSelectedText", c.selected}});
        EXPECT_EQ(ScreenContext::readSelectedText(m_sim.handle(field)), c.expected);
    }
}

TEST_F(NodeReads, ElementValuedAttributes)
{
    SimNode field = m_sim.addChild(m_window, "AXTextArea");
    m_sim.setError(field, "AXTitleUIElement", AXError::noValue);
    m_sim.setError(field, "AXServesAsTitleForUIElements", AXError::cannotComplete);
    // noValue means there is no such element, so both value and error stay empty. cannotComplete
    // leaves the question open and is reported as an error.
    const ScreenContext::ElementRead benign =
        ScreenContext::copyElement(m_sim.handle(field), "AXTitleUIElement");
    EXPECT_FALSE(benign.value);
    EXPECT_FALSE(benign.error);
    EXPECT_EQ(ScreenContext::copyElement(m_sim.handle(field), "AXServesAsTitleForUIElements").error,
              AXError::cannotComplete);
    EXPECT_TRUE(ScreenContext::copyElement(m_sim.handle(field), "AXWindow").value);
}

TEST(ScreenContextWords, SearchLoginAndSecure)
{
    using ScreenContext::isSearchField;
    EXPECT_TRUE(isSearchField("AXTextField", QString("AXSearchField"), {}));
    EXPECT_TRUE(isSearchField("AXSearchField", std::nullopt, {}));
    // Role and subrole say nothing about searching here, so the label has to decide. The next
    // check has its match in the second label, after an empty one, so the search does not stop at
    // the first.
    EXPECT_TRUE(isSearchField("AXTextField", std::nullopt, {"搜索 (⌘K)"}));
    EXPECT_TRUE(isSearchField("AXTextField", std::nullopt, {"", "Find in page"}));
    EXPECT_FALSE(isSearchField("AXTextArea", std::nullopt, {"Message #general", "Reply…"}));

    // The words are found inside a longer text, in several languages and whatever their case.
    for (const char* login : {"Sign in to Slack", "微信登录", "Enter PASSWORD", "ログイン"})
        EXPECT_TRUE(ScreenContext::looksLikeLogin(login)) << login;
    EXPECT_FALSE(ScreenContext::looksLikeLogin("Weixin"));

    // Either the role or the subrole is enough to make a field secure.
    EXPECT_TRUE(ScreenContext::isSecureField("AXSecureTextField", std::nullopt));
    EXPECT_TRUE(ScreenContext::isSecureField("AXTextField", QString("AXSecureTextField")));
    EXPECT_FALSE(ScreenContext::isSecureField("AXTextField", QString("AXSearchField")));
}

} // namespace
} // namespace quillon
