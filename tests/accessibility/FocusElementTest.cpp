/*
 * Runs the focus classifier, which decides whether a focused element takes text and why, against a
 * simulated accessibility tree and workspace. One table of facts goes through it twice, as a plain
 * fake and as a live element the fixture builds from the same facts, so both sources have to
 * agree. Other tests count simulated calls to pin how little is asked, or cover Chromium
 * detection, the web accessibility switches and the web area search. Chromium is recognised by
 * files in a bundle, so the fixture first writes one to disk and launches two process ids.
 */
#include "accessibility/FocusElement.h"

#include "accessibility/WebAccessibility.h"
#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXError;
using platform::sim::SimAccessibility;
using platform::sim::SimAXCall;
using platform::sim::SimNode;

constexpr qint64 kNative = 100;
constexpr qint64 kChromium = 200;

// The parent directories come first because QFile::open creates the file but not its folders.
// ASSERT_TRUE returns from this function only, so a caller carries on after a failed open, with
// the test marked as failed.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class FocusClassification : public testing::Test
{
protected:
    VirtualTime m_time;
    SimAccessibility m_sim;
    platform::sim::SimWorkspace m_workspace;
    platform::ScopedAccessibility m_scopedAccessibility{m_sim};
    platform::ScopedWorkspace m_scopedWorkspace{m_workspace};
    QTemporaryDir m_bundles;

    void SetUp() override
    {
        // An empty file is enough to make Chat.app count as Chromium. Native.app gets a path but
        // no folder on disk, so nothing there can mark it.
        touch(m_bundles.path() + "/Chat.app/Contents/Resources/app.asar");
        m_workspace.launch({.bundleId = "com.example.native",
                            .pid = kNative,
                            .bundlePath = m_bundles.path() + "/Native.app"});
        m_workspace.launch({.bundleId = "com.example.chat",
                            .pid = kChromium,
                            .bundlePath = m_bundles.path() + "/Chat.app"});
    }

    // A live element with the same facts as the fake.
    SimNode elementLike(const FakeFocus& facts)
    {
        // The fake states the Chromium fact directly, but a live element can show it only through
        // its process, so the fact is turned into a pid whose launched bundle has the matching
        // layout.
        const qint64 pid = facts.chromiumValue ? kChromium : kNative;
        SimNode app = m_sim.applicationNode(pid);
        if (!app)
            app = m_sim.addApplication(pid);
        SimNode parent = m_sim.addWindow(app, QRectF(0, 0, 100, 100));
        if (facts.inWebAreaValue)
            parent = m_sim.addChild(parent, "AXWebArea");
        SimNode node = m_sim.addChild(parent, facts.roleValue.value_or(QString()));
        // addChild is handed a role in either case, so a missing role is modelled as a read that
        // fails with noValue. The "empty role" row differs, as its read succeeds without giving a
        // name, yet both must end as no_role.
        if (!facts.roleValue)
            m_sim.setError(node, "AXRole", AXError::noValue);
        if (facts.subroleValue)
            m_sim.setAttribute(node, "AXSubrole", *facts.subroleValue);
        if (facts.protectedValue)
            m_sim.setAttribute(node, AX::protectedContentAttribute(), true);
        m_sim.setSettable(node, "AXValue", facts.valueSettableValue);
        if (facts.editableAncestorValue)
            m_sim.setAttribute(node, AX::editableAncestorAttribute(), m_sim.handle(parent));
        if (facts.selectedRangeValue)
            m_sim.setAttribute(node, "AXSelectedTextRange", platform::AXRange{0, 0});
        if (facts.replacesTextValue)
            m_sim.setParameterized(node, {InputFocus::textReplacementAttribute(),
                                          InputFocus::textReadAttributes().value(0)});
        for (qint64 i = 0; i < facts.childCountValue; ++i)
            m_sim.addChild(node, "AXStaticText");
        return node;
    }
};

FakeFocus fake(std::optional<QString> role, std::function<void(FakeFocus&)> more = {})
{
    FakeFocus facts;
    facts.roleValue = std::move(role);
    if (more)
        more(facts);
    return facts;
}

struct Row
{
    const char* label;
    FakeFocus facts;
    bool terminal;
    InputFocusState state;
    QString reason;
};

std::vector<Row> rows()
{
    using S = InputFocusState;
    // A secure role gives secure even inside a terminal, while a terminal without a role is still
    // an input, so security is tested before the terminal and the terminal before the role.
    // AXTextField turns from read_only to text once its value is settable; AXWebArea gives
    // web_page with 2 children and web_empty with 0.
    return {
        {"secure role", fake("AXSecureTextField"), false, S::notInput, "secure"},
        {"secure subrole",
         fake("AXTextField", [](auto& f) { f.subroleValue = "AXSecureTextField"; }), false,
         S::notInput, "secure"},
        {"protected", fake("AXTextArea", [](auto& f) { f.protectedValue = true; }), false,
         S::notInput, "secure"},
        {"secure inside a terminal", fake("AXSecureTextField"), true, S::notInput, "secure"},
        {"terminal without role", fake(std::nullopt), true, S::input, "terminal"},
        {"no role", fake(std::nullopt), false, S::unknown, "no_role"},
        {"empty role", fake(""), false, S::unknown, "no_role"},
        {"settable text field", fake("AXTextField", [](auto& f) { f.valueSettableValue = true; }),
         false, S::input, "text"},
        {"text area in an editable region",
         fake("AXTextArea", [](auto& f) { f.editableAncestorValue = true; }), false, S::input,
         "text"},
        {"read-only text field", fake("AXTextField"), false, S::notInput, "read_only"},
        {"editable static text",
         fake("AXStaticText", [](auto& f) { f.editableAncestorValue = true; }), false, S::input,
         "editable"},
        {"button", fake("AXButton"), false, S::notInput, "control"},
        {"web page", fake("AXWebArea", [](auto& f) { f.childCountValue = 2; }), false, S::notInput,
         "web_page"},
        {"empty web page", fake("AXWebArea"), false, S::unknown, "web_empty"},
        {"group in a web page", fake("AXGroup", [](auto& f) { f.inWebAreaValue = true; }), false,
         S::notInput, "web_page"},
        {"window", fake("AXWindow"), false, S::unknown, "opaque"},
        {"native custom text",
         fake("AXGroup",
              [](auto& f) {
                  f.valueSettableValue = true;
                  f.selectedRangeValue = true;
              }),
         false, S::input, "custom_text"},
        {"Chromium custom text",
         fake("AXGroup",
              [](auto& f) {
                  // Same facts as the native row above except for the process: a settable value
                  // with a selection range is taken as custom text natively but does not suffice
                  // in Chromium, so the answer drops to unknown.
                  f.valueSettableValue = true;
                  f.selectedRangeValue = true;
                  f.chromiumValue = true;
              }),
         false, S::unknown, "opaque"},
        {"text replacement", fake("AXUnknownThing", [](auto& f) { f.replacesTextValue = true; }),
         false, S::input, "replace_text"},
        {"layout area", fake("AXLayoutArea"), false, S::notInput, "canvas"},
        {"plain group", fake("AXGroup"), false, S::unknown, "opaque"},
        {"unlisted role", fake("AXSomethingElse"), false, S::notInput, "other"},
    };
}

TEST_F(FocusClassification, FakeAndLiveElementsGiveTheSameAnswers)
{
    for (Row& row : rows()) {
        SCOPED_TRACE(row.label);
        const AX::FocusClass expected{row.state, row.reason};
        EXPECT_EQ(AX::classifyFocus(row.facts, row.terminal), expected);
        AX::FocusElement live(m_sim.handle(elementLike(row.facts)));
        EXPECT_EQ(AX::classifyFocus(live, row.terminal), expected);
    }
}

TEST_F(FocusClassification, ReadsStayLazy)
{
    // A settable text field: one batched read and one settable test, nothing more.
    SimNode field = elementLike(fake("AXTextField", [](auto& f) { f.valueSettableValue = true; }));
    AX::FocusElement element(m_sim.handle(field));
    AX::classifyFocus(element, false);
    AX::classifyFocus(element, false); // cached
    EXPECT_EQ(m_sim.calls(field, SimAXCall::Kind::batch), 1);
    EXPECT_EQ(m_sim.calls(field, SimAXCall::Kind::settable), 1);
    EXPECT_EQ(m_sim.reads(field, AX::editableAncestorAttribute()), 0);
    EXPECT_EQ(m_sim.calls(field, SimAXCall::Kind::pid), 0);

    // Chromium is asked only once settable and range are both true.
    SimNode group = elementLike(fake("AXGroup", [](auto& f) { f.valueSettableValue = true; }));
    AX::FocusElement plain(m_sim.handle(group));
    EXPECT_EQ(AX::classifyFocus(plain, false).reason, "opaque");
    // The group has a settable value but no selection range, so custom text is ruled out without
    // looking up the process. The one parameterizedNames call comes from the text replacement
    // check, which must fail before opaque is answered.
    EXPECT_EQ(m_sim.calls(group, SimAXCall::Kind::pid), 0);
    EXPECT_EQ(m_sim.calls(group, SimAXCall::Kind::parameterizedNames), 1);

    // A terminal never asks past the basics.
    SimNode terminal = elementLike(fake("AXTextArea"));
    AX::FocusElement inTerminal(m_sim.handle(terminal));
    EXPECT_EQ(AX::classifyFocus(inTerminal, true).reason, "terminal");
    // calls() without a node holds the calls of the whole simulator in order. A batch at its end
    // means that the secure test could read its attributes and that nothing was asked after it.
    EXPECT_EQ(m_sim.calls().back().kind, SimAXCall::Kind::batch);
}

TEST_F(FocusClassification, AnApplicationThatDoesNotAnswerIsAskedOnce)
{
    SimNode field = elementLike(fake("AXTextField"));
    m_sim.setApplicationLatency(kNative, SimAccessibility::kHangs);
    AX::FocusElement element(m_sim.handle(field));
    const double start = m_time.now();
    EXPECT_EQ(AX::classifyFocus(element, false).reason, "no_role");
    EXPECT_EQ(m_sim.calls(field, SimAXCall::Kind::batch), 1);
    EXPECT_EQ(m_sim.calls(field, SimAXCall::Kind::copy), 0);
    // One time-out of 0.3 s is spent in virtual time. Falling back to single reads after the
    // failed batch would cost further time-outs, 0.6 s in total with just one more.
    EXPECT_DOUBLE_EQ(m_time.now() - start, 0.3);
}

TEST_F(FocusClassification, ChromiumIsKnownByTheBundleLayout)
{
    const QString frameworks = m_bundles.path() + "/Browser.app/Contents/Frameworks/";
    // The pak file counts inside a .framework, as in Browser.app. Other.app holds a file of the
    // same name inside a .bundle and must not match, so the kind of folder matters and not merely
    // the file name.
    touch(frameworks + "Browser Framework.framework/Resources/chrome_100_percent.pak");
    touch(m_bundles.path() + "/Other.app/Contents/Frameworks/Other.bundle/Resources/"
                             "chrome_100_percent.pak");
    EXPECT_FALSE(AX::isChromiumOrElectron(std::nullopt));
    EXPECT_TRUE(AX::isChromiumOrElectron(m_bundles.path() + "/Chat.app"));
    EXPECT_TRUE(AX::isChromiumOrElectron(m_bundles.path() + "/Browser.app"));
    EXPECT_FALSE(AX::isChromiumOrElectron(m_bundles.path() + "/Other.app"));
    EXPECT_FALSE(AX::isChromiumOrElectron(m_bundles.path() + "/Native.app"));
    EXPECT_TRUE(AX::isChromiumOrElectronPID(kChromium));
    EXPECT_FALSE(AX::isChromiumOrElectronPID(kNative));
}

TEST_F(FocusClassification, WebAccessibilitySwitches)
{
    struct Case
    {
        const char* label;
        qint64 pid;
        bool alreadyOn;
        AXError setError;
        bool webAreaShown;
        bool allowFallback;
        QString expected;
        bool fallbackSet;
    };
    const QString web = AX::webAccessibilitySwitch();
    const QString fallback = AX::fallbackSwitch();
    // The row "Chromium falls back" is the base: the first switch is unsupported, the process is
    // Chromium, no web area is shown and the fallback is allowed. The rows that end without a
    // fallback after a failed set change one of these: a native pid, allowFallback false, a web
    // area already there, or cannotComplete in place of attributeUnsupported.
    const Case cases[] = {
        {"already on", kNative, true, AXError::success, false, true, {}, false},
        {"set", kNative, false, AXError::success, false, true, web, false},
        {"rejected natively",
         kNative,
         false,
         AXError::attributeUnsupported,
         false,
         true,
         {},
         false},
        {"Chromium falls back", kChromium, false, AXError::attributeUnsupported, false, true,
         fallback, true},
        {"Chromium without fallback",
         kChromium,
         false,
         AXError::attributeUnsupported,
         false,
         false,
         {},
         false},
        {"Chromium already showing web content",
         kChromium,
         false,
         AXError::attributeUnsupported,
         true,
         true,
         {},
         false},
        {"other set failure", kChromium, false, AXError::cannotComplete, false, true, {}, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // A new simulator per case takes over from the fixture's until the end of the iteration,
        // so calls() holds this case alone. The workspace is still the fixture's, which is how the
        // pids keep their bundles.
        SimAccessibility fresh;
        platform::ScopedAccessibility scoped{fresh};
        SimNode app = fresh.addApplication(each.pid);
        SimNode window = fresh.addWindow(app, QRectF(0, 0, 10, 10));
        if (each.webAreaShown)
            fresh.addChild(fresh.addChild(window, "AXGroup"), "AXWebArea");
        if (each.alreadyOn)
            fresh.setAttribute(app, web, true);
        // A rejecting application rejects every set; the fallback's result is not checked.
        fresh.setSetError(app, each.setError);
        const auto turned = AX::turnOnWebAccessibility(each.pid, each.allowFallback).switchedOn;
        EXPECT_EQ(turned.value_or(QString()), each.expected);
        int fallbackSets = 0;
        for (const auto& call : fresh.calls())
            fallbackSets += call.kind == SimAXCall::Kind::set && call.name == fallback;
        EXPECT_EQ(fallbackSets, each.fallbackSet ? 1 : 0);
        for (const auto& call : fresh.calls())
            EXPECT_EQ(call.timeout, 0.3);
    }
}

TEST_F(FocusClassification, WebAreaSearchIsBounded)
{
    SimNode app = m_sim.addApplication(300);
    SimNode window = m_sim.addWindow(app, QRectF(0, 0, 10, 10));
    SimNode chain = window;
    for (int i = 0; i < 299; ++i)
        chain = m_sim.addChild(chain, "AXGroup");
    SimNode area = m_sim.addChild(chain, "AXWebArea");
    // The web area is the 301st element.
    EXPECT_FALSE(AX::hasWebArea(m_sim.handle(app)));
    m_sim.remove(area);
    // Beside the 299th element, it is the 300th.
    const auto parent = AX::elementAttribute(m_sim.handle(chain), "AXParent");
    // The 300th place depends on a breadth-first walk. The area becomes a sibling of the
    // second-last group and is met before that group's child; a depth-first walk would go down to
    // the last group first and reach the area as the 301st.
    m_sim.addChild(m_sim.nodeOf(*AX::elementAttribute(*parent, "AXParent")), "AXWebArea");
    EXPECT_TRUE(AX::hasWebArea(m_sim.handle(app)));
    // A slow application runs out of the 0.3 s first.
    m_sim.setApplicationLatency(300, 0.01);
    EXPECT_FALSE(AX::hasWebArea(m_sim.handle(app)));
}

} // namespace
} // namespace quillon
