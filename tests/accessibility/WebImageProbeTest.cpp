/*
 * Builds a simulated browser window and checks what the web image probe reads from its
 * accessibility tree, which verdict a probe leads to and how two probes compare. The fixture's
 * helper hangs a field below a web area and focuses it; probeWebImageField finds the field through
 * that focus, so the field must exist before the probe runs. The tests of countImages pass the
 * root of a subtree instead. Verdicts and comparisons work on probes filled in by hand, with
 * simulated nodes serving just as element identities. Delays and time-outs run on the fixture's
 * virtual clock.
 */
#include "accessibility/WebImageProbe.h"

#include "core/VirtualTime.h"
#include "tests/support/SimScreenDesktop.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXTextMarker;
using platform::sim::SimAccessibility;
using platform::sim::SimNode;

constexpr qint64 kBrowser = 300;

// The desktop base is constructed before the members, so their initialisers can already use it.
// They run in declaration order: m_window must stand before m_webArea, which is added to it.
class WebImageProbing : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    VirtualTime m_time;
    SimNode m_window =
        openWindow({.bundleId = "org.mozilla.firefox", .pid = kBrowser}, QRectF(0, 0, 800, 600));
    SimNode m_webArea = accessibility.addChild(m_window, "AXWebArea");

    // A chain of groups below the web area, each 100 points taller than the one below it, with
    // the field at the bottom.
    SimNode fieldBelow(int groups, const QString& role = "AXTextArea", SimNode area = {})
    {
        SimNode parent = area ? area : m_webArea;
        // Counting down puts the tallest group outermost: for two groups the heights are 240 and
        // then 140, with the 40-point field inside. The distinct heights let a test tell from
        // areaHeight which group was picked.
        for (int level = groups; level > 0; --level) {
            parent = accessibility.addChild(parent, "AXGroup");
            accessibility.setAttribute(parent, "AXSize", QSizeF(600, 40 + 100.0 * level));
        }
        SimNode field = accessibility.addChild(
            parent, role,
            {{"AXNumberOfCharacters", qint64(12)},
             {"AXSize", QSizeF(600, 40)},
             {AX::attributeName("selectedTextMarkerRange"), AXTextMarker{"caret-12"}}});
        // The probe takes no element as argument and starts from the focus, so the field built
        // last is the one it reads.
        accessibility.setFocus(field);
        return field;
    }
};

TEST_F(WebImageProbing, AFullProbeReadsTheFieldAndItsArea)
{
    const SimNode field = fieldBelow(2);
    accessibility.addChild(field, "AXImage");
    // This image lies one level deeper than the first. It raises the image count to 2, while the
    // field's direct children are the first image and this group, also 2.
    accessibility.addChild(accessibility.addChild(field, "AXGroup"), "AXImage");

    const std::optional<AX::WebImageProbe> probe = AX::probeWebImageField(AX::WebProbeDepth::full);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->focus, accessibility.handle(field));
    EXPECT_FALSE(probe->singleLine);
    EXPECT_FALSE(probe->secure);
    EXPECT_EQ(probe->images, 2);
    EXPECT_EQ(probe->length, 12);
    EXPECT_EQ(probe->height, 40);
    // The area is the web area's child on the path: the outer of the two groups.
    EXPECT_EQ(probe->areaHeight, 240);
    EXPECT_EQ(probe->children, 2);
    ASSERT_TRUE(probe->caret);
    EXPECT_EQ(*probe->caret, platform::AXValue(AXTextMarker{"caret-12"}));
}

TEST_F(WebImageProbing, TheAreaRule)
{
    struct Case
    {
        const char* label;
        int groups;
        std::optional<double> areaHeight;
    };
    const Case cases[] = {
        {"directly in the web area: the area is the field", 0, std::nullopt},
        {"one group down", 1, 140},
        {"six groups down: the outermost group", 6, 640},
        // Seven groups: the climb stops at the sixth ancestor, the second group from the top.
        {"deeper than six", 7, 640},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        fieldBelow(each.groups, "AXTextArea", accessibility.addChild(m_window, "AXWebArea"));
        const auto probe = AX::probeWebImageField(AX::WebProbeDepth::full);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->areaHeight, each.areaHeight);
    }
}

TEST_F(WebImageProbing, AQuickProbeTakesOnlyTheVerdictFacts)
{
    const SimNode field = fieldBelow(1);
    accessibility.addChild(field, "AXImage");
    const auto probe = AX::probeWebImageField(AX::WebProbeDepth::quick);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->focus, accessibility.handle(field));
    // An optional tests true for a stored 0 as well, so this demands that the facts are absent,
    // not merely zero.
    EXPECT_FALSE(probe->images || probe->length || probe->height || probe->areaHeight ||
                 probe->children || probe->caret);
    // Nothing beyond the field's own batched read was asked.
    EXPECT_EQ(accessibility.calls(accessibility.nodeOf(accessibility.handle(m_webArea)),
                                  platform::sim::SimAXCall::Kind::copy),
              0);
}

TEST_F(WebImageProbing, SecureAndSingleLine)
{
    struct Case
    {
        const char* label;
        QString role;
        std::optional<QString> subrole;
        // Empty leaves the attribute unset. The combo box sets it to false, which must not count
        // as secure.
        std::optional<bool> protectedContent;
        bool singleLine;
        bool secure;
    };
    // The two flags are independent. In these cases singleLine follows the role, so a text field
    // with a secure subrole has both flags, while the secure role has just the secure one. Role,
    // subrole or protected content is each enough for secure.
    const Case cases[] = {
        {"text area", "AXTextArea", {}, {}, false, false},
        {"text field", "AXTextField", {}, {}, true, false},
        {"search field", "AXSearchField", {}, {}, true, false},
        {"combo box", "AXComboBox", {}, false, true, false},
        {"secure role", "AXSecureTextField", {}, {}, false, true},
        {"secure subrole of a text field", "AXTextField", "AXSecureTextField", {}, true, true},
        {"protected content", "AXTextArea", {}, true, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        const SimNode field = fieldBelow(0, each.role);
        if (each.subrole)
            accessibility.setAttribute(field, "AXSubrole", *each.subrole);
        if (each.protectedContent)
            accessibility.setAttribute(field, AX::protectedContentAttribute(),
                                       *each.protectedContent);
        const auto probe = AX::probeWebImageField(AX::WebProbeDepth::quick);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->singleLine, each.singleLine);
        EXPECT_EQ(probe->secure, each.secure);
        accessibility.remove(field);
    }
}

TEST_F(WebImageProbing, NoProbeWithoutATrustedReadableFocus)
{
    // This must come before fieldBelow, which sets the focus.
    EXPECT_FALSE(AX::probeWebImageField(AX::WebProbeDepth::full)) << "nothing focused";

    const SimNode field = fieldBelow(0);
    accessibility.setError(field, "AXRole", platform::AXError::attributeUnsupported);
    EXPECT_FALSE(AX::probeWebImageField(AX::WebProbeDepth::full)) << "role unreadable";

    // Makes the role readable again, so that the missing trust is the one reason left for the
    // probe to fail.
    accessibility.setAttribute(field, "AXRole", QString("AXTextArea"));
    accessibility.setTrusted(false);
    EXPECT_FALSE(AX::probeWebImageField(AX::WebProbeDepth::full)) << "untrusted";
}

TEST_F(WebImageProbing, AHungFieldCostsItsOwnTimeOutOnly)
{
    const SimNode field = fieldBelow(0);
    accessibility.setLatency(field, SimAccessibility::kHangs);
    const double start = m_time.now();
    EXPECT_FALSE(AX::probeWebImageField(AX::WebProbeDepth::full));
    // The whole call takes a single wait of 0.15 s. Asking the hung field again after the time-out
    // would add further waits.
    EXPECT_DOUBLE_EQ(m_time.now() - start, 0.15);
}

TEST_F(WebImageProbing, ImageCountsAreExactOrAbsent)
{
    struct Case
    {
        const char* label;
        int elements; // below the root, images among them every tenth
        double latency;
        // The root counts against it too: 799 elements and the root fill a budget of 800, and one
        // element more leaves the count empty.
        int budget;
        std::optional<qint64> count;
    };
    const Case cases[] = {
        {"small", 30, 0, 800, 3},
        {"exactly the budget", 799, 0, 800, 79},
        {"one over the budget", 800, 0, 800, std::nullopt},
        {"a negative budget counts nothing", 3, 0, -1, std::nullopt},
        // 0.01 s per element: the 0.25 s run out after 25 elements.
        {"too slow", 30, 0.01, 800, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        const SimNode root = accessibility.addChild(m_webArea, "AXGroup");
        for (int index = 0; index < each.elements; ++index) {
            // Images sit at index 9, 19, 29 and so on: 30 elements hold 3, and 799 hold 79, the
            // last at index 789.
            const SimNode node =
                accessibility.addChild(root, index % 10 == 9 ? "AXImage" : "AXStaticText");
            accessibility.setLatency(node, each.latency);
        }
        EXPECT_EQ(AX::countImages(accessibility.handle(root), each.budget, 0.25), each.count);
        accessibility.remove(root);
    }
}

TEST_F(WebImageProbing, AFailedBatchEndsTheCount)
{
    const SimNode root = accessibility.addChild(m_webArea, "AXGroup");
    accessibility.addChild(root, "AXImage");
    // Stands after the image, so a readable image precedes the failure and the count must still
    // come back empty.
    const SimNode broken = accessibility.addChild(root, "AXGroup");
    for (auto mode : {platform::sim::SimAXNode::BatchMode::callError,
                      platform::sim::SimAXNode::BatchMode::wrongCount}) {
        accessibility.setBatchMode(broken, mode);
        EXPECT_FALSE(AX::countImages(accessibility.handle(root), 800, 0.25));
    }
    // Each counted element is asked with the 0.1 s time-out.
    accessibility.setBatchMode(broken, platform::sim::SimAXNode::BatchMode::perSlot);
    // 0.11 s is past the limit for one element but well below the 0.25 s for the whole count, so
    // the element's own time-out is what ends it.
    accessibility.setLatency(broken, 0.11);
    EXPECT_FALSE(AX::countImages(accessibility.handle(root), 800, 0.25));
    // Now the group answers in time. It is no image itself, so the count is 1.
    accessibility.setLatency(broken, 0.09);
    EXPECT_EQ(AX::countImages(accessibility.handle(root), 800, 0.25), 1);
}

TEST_F(WebImageProbing, StepVerdictsInTheirOrder)
{
    const SimNode field = fieldBelow(0, "AXTextField");
    const AX::AXElement here = accessibility.handle(field);
    const AX::AXElement elsewhere = accessibility.handle(m_webArea);
    // Meets two conditions at once, which lets the cases show which check comes first.
    AX::WebImageProbe secureSingleLine{.focus = here, .singleLine = true, .secure = true};
    AX::WebImageProbe singleLine{.focus = here, .singleLine = true};
    AX::WebImageProbe area{.focus = here};
    struct Case
    {
        const char* label;
        std::optional<AX::AXElement> focusAtPaste;
        std::optional<AX::WebImageProbe> probe;
        AX::WebStepVerdict verdict;
    };
    // The checks run from unreadable over focusMoved and secure to singleLine, and paste is what
    // remains. With the focus elsewhere, secureSingleLine gives focusMoved; with the focus
    // unchanged it gives secure and not singleLine.
    const Case cases[] = {
        {"no focus at paste", std::nullopt, area, AX::WebStepVerdict::unreadable},
        {"no probe", here, std::nullopt, AX::WebStepVerdict::unreadable},
        {"focus moved, even for a secure field", elsewhere, secureSingleLine,
         AX::WebStepVerdict::focusMoved},
        {"secure before single-line", here, secureSingleLine, AX::WebStepVerdict::secure},
        {"single line", here, singleLine, AX::WebStepVerdict::singleLine},
        {"a multi-line field", here, area, AX::WebStepVerdict::paste},
        // A fresh handle on the same element is the same element.
        {"same element, other handle", accessibility.handle(field), area,
         AX::WebStepVerdict::paste},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(AX::webStepVerdict(each.focusAtPaste, each.probe), each.verdict);
    }
}

TEST_F(WebImageProbing, ComparingSnapshots)
{
    const AX::AXElement field = accessibility.handle(fieldBelow(0));
    const AX::AXElement other = accessibility.handle(m_webArea);
    const AX::WebImageProbe base{.focus = field,
                                 .images = 1,
                                 .length = 40,
                                 .height = 40.0,
                                 .areaHeight = 120.0,
                                 .children = 3,
                                 .caret = platform::AXValue(AXTextMarker{"a"})};
    auto with = [&](auto change) {
        AX::WebImageProbe probe = base;
        change(probe);
        return probe;
    };
    struct Case
    {
        const char* label;
        std::optional<AX::WebImageProbe> after;
        // True for a sign of change, false when the facts compare without one, empty when they do
        // not allow an answer.
        std::optional<bool> changed;
    };
    // Images, children and the field's height count when they grow, the height from 8 points on:
    // 40 to 48 is a change, 40 to 47.9 is not. The length counts in both directions, since 39 and
    // 41 against 40 are both changes. A missing image count or length leaves the answer open, but
    // a missing caret does not.
    const Case cases[] = {
        {"no after snapshot", std::nullopt, std::nullopt},
        {"another element", with([&](auto& p) { p.focus = other; }), std::nullopt},
        {"an image more", with([](auto& p) { p.images = 2; }), true},
        {"fewer images", with([](auto& p) { p.images = 0; }), false},
        {"longer", with([](auto& p) { p.length = 41; }), true},
        {"shorter", with([](auto& p) { p.length = 39; }), true},
        {"7.9 points taller", with([](auto& p) { p.height = 47.9; }), false},
        {"8 points taller", with([](auto& p) { p.height = 48.0; }), true},
        {"shrunk", with([](auto& p) { p.height = 20.0; }), false},
        {"area 8 points taller", with([](auto& p) { p.areaHeight = 128.0; }), true},
        {"a child more", with([](auto& p) { p.children = 4; }), true},
        {"a child fewer", with([](auto& p) { p.children = 2; }), false},
        {"caret moved, counts equal", with([](auto& p) { p.caret = AXTextMarker{"b"}; }), true},
        {"caret gone", with([](auto& p) { p.caret.reset(); }), false},
        {"nothing changed", base, false},
        {"length unknown after", with([](auto& p) { p.length.reset(); }), std::nullopt},
        {"images unknown after", with([](auto& p) { p.images.reset(); }), std::nullopt},
        {"images unknown, but taller", with([](auto& p) {
             // A sign that is present outweighs a fact that is missing: 20 points of growth give
             // true although the images are unknown.
             p.images.reset();
             p.height = 60.0;
         }),
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(AX::compareWebProbes(base, each.after), each.changed);
    }
    // Two quick snapshots of one field know nothing to compare.
    const AX::WebImageProbe quick{.focus = field};
    EXPECT_EQ(AX::compareWebProbes(quick, quick), std::nullopt);
}

} // namespace
} // namespace quillon
