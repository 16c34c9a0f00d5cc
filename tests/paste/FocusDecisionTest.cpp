// The focus decision over a simulated desktop, in virtual time: the three answers, the warm wait
// while web accessibility settles, the recheck after a time-out, the judged application and the
// retry when the front application changed meanwhile.
#include "paste/FocusDecision.h"

#include "accessibility/WebAXSession.h"
#include "core/VirtualTime.h"
#include "paste/BlindPaste.h"
#include "platform/DesktopConnection.h"
#include "platform/MemoryDefaults.h"
#include "platform/Process.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimSecureInput.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "services/RecordingDiag.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::sim::SimNode;
using A = FocusDecision::Action;

constexpr qint64 kEditor = 100;
constexpr qint64 kHelper = 200;

// Puts simulated accessibility, workspace and secure input in place of the platform's for the
// static FocusDecision calls. The scoped members hold references to the simulators, so they are
// declared after them: members are destroyed in reverse order, and each override is gone before
// the object it points to.
class FocusDeciding : public ::testing::Test
{
protected:
    // Declared first, so it is built before and destroyed after everything that may read the clock
    // or post delayed work.
    VirtualTime m_time;
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimAccessibility m_sim;
    platform::sim::SimWorkspace m_workspace;
    platform::sim::SimSecureInput m_secure;
    platform::ScopedAccessibility m_scopedAccessibility{m_sim};
    platform::ScopedWorkspace m_scopedWorkspace{m_workspace};
    ScopedOverride<platform::SecureInput> m_scopedSecure{m_secure};
    // The shared pointer keeps the session alive for the whole test, since the override on the
    // next lines is given only the object it points to.
    std::shared_ptr<WebAXSession> m_web = WebAXSession::make(platform::process::currentPid());
    ScopedOverride<WebAXSession> m_scopedWeb{*m_web};
    SimNode m_editor = m_sim.addApplication(kEditor);
    SimNode m_window = m_sim.addWindow(m_editor, QRectF(0, 0, 400, 300));

    // Each test starts with the editor in front and no focus set. The pid is the one m_editor was
    // added under, which ties the workspace's application to the accessibility tree.
    void SetUp() override { front("org.example.editor", kEditor); }

    // The launch comes first because setFront() takes nothing but the pid; the bundle ID and the
    // name that a decision reports come from the launch.
    void front(const QString& bundleId, qint64 pid, const QString& name = "Editor")
    {
        m_workspace.launch({.bundleId = bundleId, .pid = pid, .localizedName = name});
        m_workspace.setFront(pid);
    }
    // Adds the field to the tree without focusing it, so a test can let the focus arrive later.
    // The value is marked settable as well as given, as in a field that can be typed into.
    SimNode textField(const SimNode& parent)
    {
        SimNode field = m_sim.addChild(parent, "AXTextArea", {{"AXValue", QString("hello")}});
        m_sim.setSettable(field, "AXValue");
        return field;
    }
    // A self-drawn view: a group with nothing readable inside.
    SimNode opaqueView(const SimNode& parent) { return m_sim.addChild(parent, "AXGroup"); }

    // Drives the decision in virtual time, so waits of seconds cost no real time. A decision that
    // never finishes fails the expectation and yields a default one, because get() is called only
    // when the outcome is done.
    FocusDecision decide()
    {
        auto outcome = testing::runInVirtualTime(m_time, FocusDecision::decideNow(), 10, 0.05);
        EXPECT_TRUE(outcome->done);
        return outcome->done ? outcome->get() : FocusDecision{};
    }
};

TEST_F(FocusDeciding, WithoutTrustOrWithThisProgramInFrontNothingIsProbed)
{
    // Without trust the answer comes before the front application is even recorded, so frontPID
    // stays empty and the state is unknown. With this process in front the state is known to be no
    // input. Both end in the card, and the reason tells them apart.
    m_sim.setTrusted(false);
    const FocusDecision untrusted = decide();
    EXPECT_EQ(untrusted.action, A::card);
    EXPECT_EQ(untrusted.state, InputFocusState::unknown);
    EXPECT_EQ(untrusted.reason, "untrusted");
    EXPECT_FALSE(untrusted.frontPID);

    m_sim.setTrusted(true);
    front("org.example.quillon", platform::process::currentPid());
    const FocusDecision own = decide();
    EXPECT_EQ(own.action, A::card);
    EXPECT_EQ(own.state, InputFocusState::notInput);
    EXPECT_EQ(own.reason, "own");
}

TEST_F(FocusDeciding, ATextInputIsPastedWithoutFallback)
{
    m_sim.setFocus(textField(m_window));
    const FocusDecision decision = decide();
    EXPECT_EQ(decision.action, A::paste);
    EXPECT_EQ(decision.reason, "text");
    EXPECT_EQ(decision.role, QString("AXTextArea"));
    // The fallback is the word none, not an empty string, while the wait is an empty optional.
    // Together they show that the first probe was enough.
    EXPECT_EQ(decision.fallback, "none");
    EXPECT_FALSE(decision.waitMs);
    EXPECT_EQ(decision.frontPID, kEditor);
    EXPECT_EQ(decision.focusPID, kEditor);
    EXPECT_FALSE(FocusDecision::isBlind(decision));
}

TEST_F(FocusDeciding, TheWarmWaitProbesUntilTheWebFieldAppears)
{
    // The focus starts on a view that says nothing about itself, which makes the first probe
    // unknown and starts the wait.
    m_sim.setFocus(opaqueView(m_window));
    const SimNode field = textField(m_window);
    // Posted before the decision starts and run while it waits. The lambda refers to the local
    // field, which is still in scope because decide() returns only after the virtual run has
    // ended.
    mainExecutor().postAfter(Seconds(1.1), [&] { m_sim.setFocus(field); });
    const FocusDecision decision = decide();
    EXPECT_EQ(decision.action, A::paste);
    // first keeps the answer of the first probe and state that of the last, so a wait that helped
    // can be told from a field that was there at once.
    EXPECT_EQ(decision.first, InputFocusState::unknown);
    EXPECT_EQ(decision.state, InputFocusState::input);
    EXPECT_EQ(decision.fallback, "warm_wait");
    // Polled every 0.2 s: the field shows at the poll after 1.1 s.
    EXPECT_EQ(decision.waitMs, 1200);
}

TEST_F(FocusDeciding, TheWarmWaitEndsAfterThreeSecondsAndTheFocusIsJudgedAsItIs)
{
    m_sim.setFocus(opaqueView(m_window));
    const FocusDecision decision = decide();
    EXPECT_EQ(decision.fallback, "warm_wait");
    // A range and not an exact figure: the wait ends at a poll, and with polls 0.2 s apart it may
    // run up to 200 ms past the three seconds, which stays under 3300.
    EXPECT_GE(*decision.waitMs, 3000);
    EXPECT_LT(*decision.waitMs, 3300);
    // The state is still unknown after the wait, so the text goes in blind, which needs all the
    // checks recorded below to agree: no refusal for the application and no held secure input.
    EXPECT_EQ(decision.action, A::blindPaste);
    EXPECT_EQ(decision.blind, QString("allowed"));
    EXPECT_EQ(decision.secureInput, QString("none"));
    EXPECT_EQ(decision.appKind, QString("native"));
    EXPECT_TRUE(FocusDecision::isBlind(decision));
}

TEST_F(FocusDeciding, AnApplicationLeavingTheFrontEndsTheWarmWait)
{
    m_sim.setFocus(opaqueView(m_window));
    // Launched now but brought to the front only at 0.5 s, so the decision begins with the editor.
    m_workspace.launch({.bundleId = "org.example.other", .pid = 300});
    mainExecutor().postAfter(Seconds(0.5), [&] { m_workspace.setFront(300); });
    // Calls decide() for a given application and not decideNow(), which decides again after a
    // switch and would report the second decision's wait instead of this one.
    auto outcome = testing::runInVirtualTime(
        m_time, FocusDecision::decide(*m_workspace.frontApplication()), 10, 0.05);
    ASSERT_TRUE(outcome->done);
    // The switch at 500 ms is seen by the next poll, at most 200 ms later, hence 700 and not the
    // full three seconds.
    EXPECT_LE(*outcome->get().waitMs, 700);
}

TEST_F(FocusDeciding, ATimedOutProbeIsReadOnceMoreAndThenRefusesABlindPaste)
{
    // Web accessibility was switched on for the editor long ago, so nothing is settling.
    m_web->prepare(kEditor, true);
    // One second past the settling time. Sooner than that, an unclear focus would start the warm
    // wait, and the recheck would not be reached.
    m_time.advance(WebAXSession::kSettlingSeconds + 1);
    // The delay sits on the system-wide element, where the search for the focus begins, so each
    // read runs into its time-out and no focused element is found.
    m_sim.setLatency(m_sim.nodeOf(m_sim.systemWide()), platform::sim::SimAccessibility::kHangs);
    const FocusDecision decision = decide();
    EXPECT_EQ(decision.fallback, "recheck");
    // Two reads that each wait out the 0.3 s time-out, and the 0.15 s pause between them.
    EXPECT_EQ(decision.waitMs, 750);
    // Not knowing because nothing answered is treated apart from knowing that the view is opaque:
    // the second may get a blind paste, the first gets the card.
    EXPECT_EQ(decision.reason, "timeout");
    EXPECT_EQ(decision.action, A::card);
    EXPECT_EQ(decision.blind, QString("timeout"));
}

TEST_F(FocusDeciding, ApplicationsThatRefuseABlindPasteGetTheCard)
{
    struct Case
    {
        QString bundleId;
        QString category;
        QString expectedBlind;
    };
    // The first three rows are refused by bundle ID and have no category. The last two have an ID
    // that says nothing and are refused by their declared category, where a kind of game such as
    // racing-games is reported as games and not as category.
    const std::vector<Case> cases = {
        {BlindPaste::remote().value(0), {}, "remote"},
        {"org.remmina.Remmina", {}, "remote"},
        {"org.gnome.Nautilus", {}, "files"},
        {"org.example.paint", "public.app-category.graphics-design", "category"},
        {"org.example.game", "public.app-category.racing-games", "games"},
    };
    qint64 pid = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundleId.toStdString());
        // A new pid for each row gives it an application, a window and an install location of its
        // own, so nothing set for one row reaches the next.
        ++pid;
        const QString location = "/apps/" + QString::number(pid) + ".desktop";
        // The category is reached in two steps, from bundle ID to location and from location to
        // category. For pid 1004 both calls have to use /apps/1004.desktop.
        m_workspace.install(c.bundleId, location);
        if (!c.category.isEmpty())
            m_workspace.setCategory(location, c.category);
        front(c.bundleId, pid);
        // An opaque view would be pasted into blind in the editor, so the card here comes from the
        // application and not from the focus.
        m_sim.setFocus(
            opaqueView(m_sim.addWindow(m_sim.addApplication(pid), QRectF(0, 0, 10, 10))));
        const FocusDecision decision = decide();
        EXPECT_EQ(decision.action, A::card);
        EXPECT_EQ(decision.blind, c.expectedBlind);
        // A row without a category expects the name given for none, so the field is checked in
        // every row.
        EXPECT_EQ(decision.category,
                  FocusDecision::categoryName(c.category.isEmpty() ? std::nullopt
                                                                   : std::optional(c.category)));
    }
}

TEST_F(FocusDeciding, ASystemPromptNeverGetsTheTextEvenInAnInput)
{
    const qint64 prompt = 400;
    front("polkit-gnome-authentication-agent-1", prompt);
    // The focus is the same kind of field that gets a paste in the editor. The refusal is
    // therefore about the owner of the prompt and outranks the input that was found.
    m_sim.setFocus(textField(m_sim.addWindow(m_sim.addApplication(prompt), QRectF(0, 0, 10, 10))));
    const FocusDecision decision = decide();
    EXPECT_EQ(decision.action, A::card);
    EXPECT_EQ(decision.blind, QString("system"));
}

TEST_F(FocusDeciding, ANotificationReplyIsPastedAndNamed)
{
    const qint64 notifications = 500;
    front(BlindPaste::notificationUI().value(0), notifications);
    const SimNode field =
        textField(m_sim.addWindow(m_sim.addApplication(notifications), QRectF(0, 0, 10, 10)));
    m_sim.setFocus(field);
    m_workspace.setFocusInNotification(true);
    FocusDecision decision = decide();
    EXPECT_EQ(decision.action, A::paste);
    EXPECT_TRUE(decision.notificationReply);
    // For a reply, otherApp holds a translated label and not the name of an application.
    EXPECT_EQ(decision.otherApp, L("paste.notifReply"));

    // Nothing but the holder of secure input changes between the two decisions; focus, front and
    // the notification flag stay as they were.
    m_secure.setHolder({.pid = notifications});
    decision = decide();
    EXPECT_FALSE(decision.notificationReply);
    EXPECT_EQ(decision.action, A::card) << "held secure input keeps the system interface's card";
}

// The process that draws the notifications may draw other fields too (a desktop shell's panel
// with its launcher search): only a field in a notification's own window is its reply field.
TEST_F(FocusDeciding, OnlyAFieldInANotificationWindowIsAReply)
{
    // The first two rows share a bundle ID and differ in the window alone, and the third is a
    // program with an unremarkable ID. So the window decides what is a reply, not a list of known
    // daemons.
    const struct
    {
        const char* name;
        QString bundleId;
        bool inNotification;
        bool reply;
    } cases[] = {
        {"the shell's launcher search", "plasmashell", false, false},
        {"the shell's notification", "plasmashell", true, true},
        {"another daemon's notification", "org.example.notifier", true, true},
        {"an editor", "org.example.editor", false, false},
    };
    qint64 pid = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++pid;
        front(c.bundleId, pid, "Shell");
        m_sim.setFocus(textField(m_sim.addWindow(m_sim.addApplication(pid), QRectF(0, 0, 10, 10))));
        // Set in every pass, also to false, because the workspace is shared by the rows and would
        // keep the value of the row before.
        m_workspace.setFocusInNotification(c.inNotification);
        const FocusDecision decision = decide();
        EXPECT_EQ(decision.action, A::paste);
        EXPECT_EQ(decision.notificationReply, c.reply);
        // Compares two truths: where no reply is expected, otherApp may hold anything except the
        // reply label.
        EXPECT_EQ(decision.otherApp == L("paste.notifReply"), c.reply);
    }
}

TEST_F(FocusDeciding, AFocusOwnedByAnotherProcessNamesThatApplication)
{
    m_workspace.launch(
        {.bundleId = "org.example.helper", .pid = kHelper, .localizedName = "Helper"});
    const SimNode helper = m_sim.addApplication(kHelper);
    m_sim.setFocus(textField(m_sim.addWindow(helper, QRectF(0, 0, 10, 10))));
    // The editor is still in front while the focused field belongs to the helper's process, so the
    // two pids differ and the helper is named.
    FocusDecision decision = decide();
    EXPECT_EQ(decision.focusPID, kHelper);
    EXPECT_EQ(decision.otherApp, QString("Helper"));

    // A browser's web application in front: its window belongs to the browser.
    front("org.example.helper.app.mail", 600);
    // The focus has not moved and the pids still differ, 600 against 200. The front's ID is the
    // helper's own followed by .app.mail, which marks it as the helper's web application, so there
    // is no other application to name.
    decision = decide();
    EXPECT_EQ(decision.focusPID, kHelper);
    EXPECT_FALSE(decision.otherApp);
}

TEST_F(FocusDeciding, AFrontApplicationThatChangedIsDecidedOnceMore)
{
    // The focus stays in the editor for the whole test, even after the switch, which is why the
    // final decision names the editor as the other application.
    m_sim.setFocus(opaqueView(m_window));
    const qint64 next = 700;
    m_workspace.launch({.bundleId = "org.example.next", .pid = next});
    m_sim.addWindow(m_sim.addApplication(next), QRectF(0, 0, 10, 10));
    // The switch lands while the first decision waits; the retry happens once.
    mainExecutor().postAfter(Seconds(1.0), [&] { m_workspace.setFront(next); });
    const FocusDecision decision = decide();
    EXPECT_EQ(decision.frontPID, next);
    // The part before the plus is the fallback of the second decision, which did not wait; the
    // wait of the first is dropped with its result. The suffix alone records that there was a
    // switch.
    EXPECT_EQ(decision.fallback, "none+switched");
    EXPECT_EQ(decision.otherApp, QString("Editor")) << "the focus still sits in the editor";
}

TEST_F(FocusDeciding, ANotificationsReplyFieldIsTracedToItsApplication)
{
    // Both applications run, so both names are candidates. The group's description begins with the
    // first, and the text beside the field begins with the second, as a decoy that must not win.
    m_workspace.launch({.bundleId = "com.example.chat", .pid = 800, .localizedName = "WeChat"});
    m_workspace.launch({.bundleId = "com.example.notes", .pid = 801, .localizedName = "Notes"});
    const SimNode banner = m_sim.addWindow(m_sim.addApplication(500), QRectF(0, 0, 300, 80));
    const SimNode group =
        m_sim.addChild(banner, "AXGroup", {{"AXDescription", QString("WeChat, Alice, see you")}});
    const SimNode reply = textField(group);
    m_sim.addChild(group, "AXStaticText", {{"AXValue", QString("Notes to self")}});
    EXPECT_EQ(FocusDecision::inspectFocus(m_sim.handle(reply), 0.1), QString("WeChat"));

    // An element that does not answer within its 0.05 s ends the walk: no name.
    m_sim.setLatency(group, 0.2);
    // The group takes 0.2 s, longer than one element is given. The walk gives up there and does
    // not go on to offer the decoy's name.
    EXPECT_EQ(FocusDecision::inspectFocus(m_sim.handle(reply), 0.1), std::nullopt);
}

TEST(FocusDecisionRules, BlindnessFollowsTheActionAndTheReplaceTextReason)
{
    // The reason counts only together with a paste: the last row has the same reason as the second
    // but shows a card, and nothing is inserted.
    const struct
    {
        A action;
        QString reason;
        bool blind;
    } cases[] = {{A::blindPaste, "opaque", true},
                 {A::paste, "replace_text", true},
                 {A::paste, "text", false},
                 {A::card, "replace_text", false}};
    for (const auto& c : cases) {
        FocusDecision decision;
        decision.action = c.action;
        decision.reason = c.reason;
        EXPECT_EQ(FocusDecision::isBlind(decision), c.blind) << c.reason.toStdString();
    }
}

TEST(FocusDecisionRules, DiagnosticsLeaveOutWhatSaysNothing)
{
    FocusDecision plain;
    plain.action = A::paste;
    // With first equal to state, and the remaining fields at their defaults, there is nothing to
    // add to action and state, so the six keys below stay out altogether and are not written as
    // empty values.
    plain.state = plain.first = InputFocusState::input;
    plain.reason = "text";
    RecordingDiag quiet;
    FocusDecision::writeDiagnostics(quiet, plain);
    const JsonObject written = quiet.lockedSnapshot();
    EXPECT_EQ(written.value("focus_action").stringValue(), QString("paste"));
    EXPECT_EQ(written.value("focus_state").stringValue(), QString("input"));
    for (const char* absent : {"focus_first", "focus_fallback", "focus_wait_ms", "focus_moved",
                               "focus_blind", "focus_secure_input"})
        EXPECT_FALSE(written.contains(QString::fromLatin1(absent))) << absent;

    // Starts from the plain decision, so each assignment accounts for one further key. focus_first
    // appears because unknown now differs from the state, which is still input.
    FocusDecision waited = plain;
    waited.first = InputFocusState::unknown;
    waited.fallback = "warm_wait+switched";
    waited.waitMs = 1200;
    waited.moved = true;
    waited.blind = "allowed";
    RecordingDiag full;
    FocusDecision::writeDiagnostics(full, waited);
    const JsonObject all = full.lockedSnapshot();
    EXPECT_EQ(all.value("focus_first").stringValue(), QString("unknown"));
    EXPECT_EQ(all.value("focus_fallback").stringValue(), QString("warm_wait+switched"));
    EXPECT_EQ(exactInteger(all.value("focus_wait_ms")), 1200);
    EXPECT_EQ(all.value("focus_moved"), JsonValue(true));
    EXPECT_EQ(all.value("focus_blind").stringValue(), QString("allowed"));
}

TEST(FocusDecisionRules, ToolkitsAreToldFromTheLoadedLibraries)
{
    // Rank decides and not the order of loading: gtk is listed before flutter in one row and after
    // java in another, and loses both times, while Qt wins over a Java library. The Chromium flag
    // outranks even a loaded Qt. Libraries that belong to no toolkit leave native.
    const struct
    {
        bool chromium;
        QStringList libraries;
        const char* kind;
    } cases[] = {
        {true, {"libQt6Core.so.6"}, "chromium"},
        {false, {"libc.so.6", "libQt6Core.so.6", "libjvm.so"}, "qt"},
        {false, {"libgtk-3.so.0", "libflutter_linux_gtk.so"}, "flutter"},
        {false, {"libjvm.so", "libgtk-3.so.0"}, "java"},
        {false, {"libgtk-4.so.1"}, "gtk"},
        {false, {"libc.so.6", "libX11.so.6"}, "native"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FocusDecision::toolkitKind(c.chromium, c.libraries), c.kind) << c.kind;
}

TEST(FocusDecisionRules, SecureInputBelongsToTheFrontOrToSomeoneElse)
{
    using H = platform::SecureInputHolder;
    // The front has pid 42. A pid of zero or below counts as no holder, but a client known to
    // exist without a pid still counts as someone else, so that held input is not overlooked.
    const struct
    {
        H holder;
        const char* owner;
    } cases[] = {{H{.pid = 42}, "front"}, {H{.pid = 7}, "other"},
                 {H{}, "none"},           {H{.pid = 0}, "none"},
                 {H{.pid = -1}, "none"},  {H{.unnamedClient = true}, "other"}};
    for (const auto& c : cases)
        EXPECT_EQ(FocusDecision::secureInputOwner(c.holder, 42), c.owner) << c.owner;
}

TEST(FocusDecisionRules, ThisProgramsOwnQtProcessIsSeenAsQt)
{
    // Uses a desktop connection and the real process in place of the fixture's simulators, so the
    // answer comes from the libraries this test program has loaded.
    const platform::ScopedDesktopConnection desktop;
    const auto kind =
        FocusDecision::applicationKind({.bundleId = "", .pid = platform::process::currentPid()});
    // An assertion and not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->kind, "qt");
}

} // namespace
} // namespace quillon
