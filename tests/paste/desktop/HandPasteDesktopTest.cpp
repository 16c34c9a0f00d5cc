// The paste chord pressed by hand on a real (headless) X server while a result with files sits
// on the clipboard: typed through another master keyboard, or by xdotool through the very XTest
// device the program posts through, it pastes the files after the text; the program's own
// paste keystroke, coming back through the same device, does not.
#include "paste/PasteController.h"

#include "accessibility/PasteKeystroke.h"
#include "platform/MemoryDefaults.h"
#include "platform/Workspace.h"
#include "platform/linux/X11InputEvents.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/support/EventLoopWaits.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using Mode = PasteController::Mode;
using Origin = platform::KeyEvent::Origin;

namespace {

const QString kSlack = "com.tinyspeck.slackmacgap";
// Long past the 0.3 s after which a hand paste's files would go out.
constexpr int kNothingFollowsMs = 1'500;

using quillon::testing::kDeadlineMs;
using quillon::testing::runEventLoopFor;
using quillon::testing::runOutside;
using quillon::testing::waitUntil;

TEST(HandPasteDesktop, AHandPressedPasteSendsTheFilesAndTheProgramsOwnKeystrokeDoesNot)
{
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimWorkspace workspace; // the chat application in front
    platform::ScopedWorkspace scopedWorkspace{workspace};
    workspace.launch({.bundleId = kSlack, .pid = 7});
    workspace.setFront(7);
    platform::X11InputEvents events;
    ASSERT_EQ(events.availability(), platform::InputEvents::Availability::available);
    platform::ScopedInputEvents scopedEvents{events};
    // Every key-down of V, in order, by its origin.
    std::vector<Origin> vDowns;
    events.addKeyMonitor([&vDowns](const platform::KeyEvent& event) {
        if (event.type == platform::KeyEvent::Type::keyDown && event.keyCode == keycode::kV)
            vDowns.push_back(event.origin);
    });

    QTemporaryDir folder;
    QStringList shots;
    for (const char* name : {"1.jpg", "2.jpg"}) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        shots << folder.filePath(name);
        ASSERT_TRUE(image.save(shots.back(), "JPEG"));
    }
    const auto controller = PasteController::make(platform::generalPasteboard());
    controller->set(
        {.agentText = "agent text",
         .targets = {PasteTarget{
             .name = "Slack", .bundleIDs = {kSlack}, .text = "the text", .files = shots}}});
    ASSERT_TRUE(controller->hasKeyMonitor());

    struct Case
    {
        const char* label;
        std::function<bool()> press;
        Origin origin;
        bool sendsFiles;
    };
    const std::vector<Case> cases = {
        {"another master keyboard",
         [] {
             return runOutside(QUILLON_HAND_KEYBOARD, {"Control_L", "v"});
         },
         Origin::outside, true},
        {"xdotool through the program's XTest device",
         [] {
             return runOutside("xdotool", {"key", "ctrl+v"});
         },
         Origin::outside, true},
        {"the program's own paste keystroke", [] { return AX::sendPasteKeystroke(); },
         Origin::thisProcess, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        vDowns.clear();
        const qint64 written = controller->changeCount();
        ASSERT_TRUE(each.press());
        ASSERT_TRUE(waitUntil([&] { return !vDowns.empty(); }));
        EXPECT_EQ(vDowns.front(), each.origin);
        if (each.sendsFiles) {
            ASSERT_TRUE(waitUntil([&] { return controller->mode() == Mode::files("Slack"); }));
            // The files' own paste keystroke comes back as the program's, and starts nothing.
            ASSERT_TRUE(waitUntil([&] { return vDowns.size() == 2; })) << vDowns.size();
            EXPECT_EQ(vDowns.back(), Origin::thisProcess);
            ASSERT_TRUE(waitUntil([&] {
                return controller->mode() == Mode::combined() && !controller->autoPasting();
            })) << "the whole result is back";
        }
        runEventLoopFor(kNothingFollowsMs);
        EXPECT_EQ(vDowns.size(), each.sendsFiles ? 2u : 1u);
        EXPECT_EQ(controller->mode(), Mode::combined());
        EXPECT_EQ(controller->changeCount() != written, each.sendsFiles)
            << "the clipboard was written only for the files";
    }
}

} // namespace
