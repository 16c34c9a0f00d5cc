// A dictation on the real (headless) desktop delivers its text through the paste adapter: the
// result goes onto the X11 clipboard and the paste keystroke into the focused field of another
// application, where it replaces the selection at the caret, spaced to the text around it (read
// back over AT-SPI).
#include "accessibility/AX.h"
#include "app/DictationController.h"
#include "app/PasteAdapter.h"
#include "app/StandIns.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using quillon::testing::FixtureWindow;
using quillon::testing::kDeadlineMs;

class PasteAdapterDesktop : public ::testing::Test
{
protected:
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox{root.path()};
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    platform::AtspiAccessibility atspi;
    platform::ScopedAccessibility scopedAccessibility{atspi};
    StandInSet standIns;

    // The front application is whatever the X server focuses: the desktop tells no process.
    std::shared_ptr<DictationController> controllerOverTheDesktop()
    {
        standIns.desktop->front.reset();
        ControllerPorts ports = standIns.ports();
        ports.paste = std::make_shared<PasteAdapter>();
        return std::make_shared<DictationController>(ports);
    }

    std::optional<QString> focusedValueOf(const FixtureWindow& fixture)
    {
        const auto focused = AX::systemFocusedElement();
        if (!focused || AX::pidOf(*focused) != fixture.pid())
            return std::nullopt;
        return AX::stringAttribute(*focused, "AXValue");
    }
};

TEST_F(PasteAdapterDesktop, ADictationLandsItsTextAtTheCaretOfTheFocusedField)
{
    FixtureWindow fixture("line"); // "a😀b世界c" with "b世" selected
    ASSERT_TRUE(fixture.labelCentre) << "the fixture window did not come up";
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedValueOf(fixture).has_value(); }, kDeadlineMs))
        << "the fixture's field never had the focus";
    standIns.postProcessing->text = QStringLiteral("Meet at noon.");

    const auto controller = controllerOverTheDesktop();
    controller->toggle();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller->state().phase == DictationPhase::recording; }, kDeadlineMs));
    controller->toggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->state().phase == DictationPhase::idle; },
                                kDeadlineMs));

    // Spaced from the emoji before the caret; none before the CJK character after it.
    const QString expected = QString::fromUtf8("a😀 Meet at noon.界c");
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusedValueOf(fixture) == expected; }, kDeadlineMs))
        << "the field holds "
        << focusedValueOf(fixture).value_or(QStringLiteral("(unreadable)")).toStdString();
    // Counted as pasted, not as copied to the card.
    EXPECT_EQ(standIns.trace->matching("pill.done"),
              QStringList{"pill.done " + L("status.pasted")});
}

} // namespace
} // namespace quillon::app
