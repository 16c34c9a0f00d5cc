// The tracking check's rows that real X11 round trips can hold, on the real headless desktop:
// the same rows and interpreter as "--learn-track-check", driving a Qt line edit, a Qt text edit,
// a GTK 3 entry and a GTK 3 text view, each in an application of its own that a user's desktop
// would run. The learner reads the field over AT-SPI (Qt's bridge, UTF-16 offsets; GTK's, code
// points) and hears the keys, pressed with xdotool, through XInput2 as another client's; the
// pill's button is clicked with the pointer; a field goes when its window closes. The rows
// hinging on 0.05 s run only simulated.
#include "accessibility/AX.h"
#include "diagnostics/learning/LearnTrackCheck.h"
#include "pill/PillWindow.h"
#include "platform/DesktopConnection.h"
#include "platform/Workspace.h"
#include "platform/linux/AtspiAccessibility.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillon::diagnostics {
namespace {

using quillon::testing::FixtureWindow;
using quillon::testing::waitUntil;

// By their numbers in the table. 14 and 35 are not among the rows asked for, but 15 and 36
// build on what they leave.
const std::vector<int> kDesktopRows{1,  2,  3,  5,  10, 12, 14, 15, 34,
                                    35, 36, 37, 38, 39, 40, 41, 44, 47};

struct FieldApplication
{
    const char* name;
    const char* program;
    QStringList arguments;
};

// A key that leaves any field's text as it is.
const QString kHarmlessKey = QStringLiteral("End");

void xdotool(const QStringList& arguments)
{
    EXPECT_TRUE(quillon::testing::runOutside("xdotool", arguments))
        << arguments.join(' ').toStdString();
}

// A chat box's field in an application of its own: it sends (empties itself) on Return.
class DesktopField : public TrackField
{
public:
    DesktopField(const FieldApplication& application, pill::PillWindow& pillWindow,
                 pill::PillController& pill)
        : m_application(application)
        , m_pillWindow(pillWindow)
        , m_pill(pill)
    {
    }

    void prepare() override
    {
        if (m_fixture)
            return;
        m_fixture = std::make_unique<FixtureWindow>(QString::fromUtf8(m_application.program),
                                                    m_application.arguments,
                                                    FixtureWindow::Accessibility::asUsersHaveIt);
        ASSERT_TRUE(m_fixture->labelCentre) << "the field's window did not come up";
        EXPECT_TRUE(waitUntil([this] {
            const auto front = platform::workspace().frontApplication();
            const auto focused = AX::systemFocusedElement();
            return front && front->pid == m_fixture->pid() && focused &&
                   AX::pidOf(*focused) == m_fixture->pid();
        })) << "the field's window never came to the front with the field focused";
    }
    void show(const std::optional<QString>& text) override
    {
        if (!text) {
            m_fixture.reset(); // its window closes and the application ends
            return;
        }
        if (m_fixture) {
            EXPECT_TRUE(m_fixture->setFocusedValue(*text));
        }
    }
    void pressKey() override { xdotool({"key", kHarmlessKey}); }
    void pressReturn() override { xdotool({"key", "Return"}); }
    void clickNotice() override
    {
        const std::optional<QPoint> button = m_pillWindow.noticeActionPoint();
        ASSERT_TRUE(button) << "no notice button to click";
        xdotool({"mousemove", QString::number(button->x()), QString::number(button->y())});
        // Over its shape the pill takes the pointer's input.
        ASSERT_TRUE(waitUntil([this] { return m_pill.model().hovering; }));
        xdotool({"click", "1"});
        EXPECT_TRUE(waitUntil([this] {
            return m_pill.model().phase.kind != pill::PillPhase::Kind::notice;
        })) << "the click did not press the notice's button";
        // The pointer leaves, so that it holds no later notice.
        xdotool({"mousemove", "0", "0"});
        EXPECT_TRUE(waitUntil([this] { return !m_pill.model().hovering; }));
    }

private:
    FieldApplication m_application;
    pill::PillWindow& m_pillWindow;
    pill::PillController& m_pill;
    std::unique_ptr<FixtureWindow> m_fixture;
};

class LearnTrackDesktop : public ::testing::TestWithParam<FieldApplication>
{
protected:
    LearnTrackDesktop() { quillon::testing::setDesktopAccessibility(true); }

    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    platform::AtspiAccessibility m_atspi;
    platform::ScopedAccessibility m_scopedAccessibility{m_atspi};
};

// The rows carry their state from one to the next, so the subset is one test per field.
TEST_P(LearnTrackDesktop, TheRowsHoldAgainstARealField)
{
    TrackScene scene;
    pill::PillWindow pillWindow(scene.learn.pill);
    scene.useField(std::make_unique<DesktopField>(GetParam(), pillWindow, *scene.learn.pill));
    const std::vector<TrackCase>& cases = learnTrackCases();
    for (const int row : kDesktopRows) {
        const TrackCase& trackCase = cases.at(std::size_t(row - 1));
        SCOPED_TRACE(std::to_string(row) + " " + trackCase.label.toStdString());
        runTrackSteps(scene, trackCase.steps);
        const RowOutcome outcome = judgeTrackCase(scene, trackCase);
        EXPECT_TRUE(outcome.passed) << outcome.line.toStdString();
        runTrackSteps(scene, trackCase.afterwards);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LearnTrackDesktop,
    ::testing::Values(
        FieldApplication{"QtLineEdit", QUILLON_AX_FIXTURE, {"--focus", "line", "--send-on-return"}},
        FieldApplication{"QtTextEdit", QUILLON_AX_FIXTURE, {"--focus", "text", "--send-on-return"}},
        FieldApplication{"GtkEntry", QUILLON_GTK_FIXTURE, {"--send-on-return"}},
        FieldApplication{"GtkTextView", QUILLON_GTK_FIXTURE, {"--text-view", "--send-on-return"}}),
    [](const ::testing::TestParamInfo<FieldApplication>& info) { return info.param.name; });

} // namespace
} // namespace quillon::diagnostics
