// The paste keystroke the user presses by hand while a result with files sits on the pasteboard,
// in virtual time on the simulated desktop: it pastes the files after the text, a text-only web
// site gets the images notice once, and the program's own keystrokes are neither the user's
// paste nor the user's typing.
#include "paste/PasteController.h"

#include "core/VirtualTime.h"
#include "paste/Payloads.h"
#include "paste/WebImageMemory.h"
#include "services/L.h"
#include "tests/support/SimPasteDesktop.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using Mode = PasteController::Mode;
using KeyEvent = platform::KeyEvent;

namespace {

const QString kSlack = "com.tinyspeck.slackmacgap";
const QString kNotes = "org.example.notes";
const QString kChrome = "com.google.Chrome";
const QString kSite = "chat.example.org";
constexpr qint64 kFrontPid = 300;
constexpr std::uint16_t kKeyA = 0;
constexpr std::uint16_t kKeyV = 9;
constexpr std::uint64_t kCommand = modifier::kCommand;

enum class PressedBy { user, program };

class HandPasteTest : public ::testing::Test
{
protected:
    VirtualTime time;
    quillon::testing::SimPasteDesktop desktop;
    platform::sim::SimInputEvents& keys = desktop.events;
    QTemporaryDir folder;
    std::shared_ptr<PasteController> controller = PasteController::make(desktop.board);
    QStringList shots;
    // Seconds after the start at which the program posted each keystroke, with the number of
    // items on the pasteboard then.
    std::vector<std::pair<double, std::size_t>> posts;
    std::vector<QString> notices;

    void SetUp() override
    {
        WebImageMemory::useFile(folder.filePath("web-images.json"));
        time.advance(100);
        for (const char* name : {"1.jpg", "2.jpg"}) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::green);
            shots << folder.filePath(name);
            EXPECT_TRUE(image.save(shots.back(), "JPEG"));
        }
        keys.setOnKeystroke([this](const platform::sim::SimInputEvents::Keystroke&) {
            posts.emplace_back(time.now() - 100, desktop.board.itemCount());
        });
        controller->setImagesNotice(
            [this](const QString& text, const QStringList&) { notices.push_back(text); });
    }
    void TearDown() override { time.runPending(); }

    void front(const QString& bundleId)
    {
        desktop.front(bundleId, kFrontPid);
        time.runPending();
    }

    PasteTarget slackTarget(QStringList files) const
    {
        return PasteTarget{
            .name = "Slack", .bundleIDs = {kSlack}, .text = "the text", .files = std::move(files)};
    }

    void set(std::vector<PasteTarget> targets)
    {
        controller->set({.agentText = "agent text", .targets = std::move(targets)});
        time.runPending();
    }

    // A key down and up: from the keyboard, or posted by the program, whose events come back to
    // the monitors through the main executor.
    void press(PressedBy by, std::uint16_t keyCode, std::uint64_t flags)
    {
        if (by == PressedBy::program) {
            keys.postKeystroke(keyCode, flags);
            time.runPending();
            return;
        }
        keys.postKey({.type = KeyEvent::Type::keyDown, .keyCode = keyCode, .flags = flags});
        keys.postKey({.type = KeyEvent::Type::keyUp, .keyCode = keyCode, .flags = flags});
    }
};

TEST_F(HandPasteTest, TheUsersPasteIntoAChatTargetPastesItsFilesAfterTheText)
{
    front(kSlack);
    set({slackTarget(shots)});
    ASSERT_TRUE(controller->hasKeyMonitor());
    press(PressedBy::user, kKeyV, kCommand);
    EXPECT_TRUE(controller->autoPasting());
    // The application does not read the result's item as the paste's own (it carries no
    // transient mark): the first-read wait of 0.6 s runs out, counted from 0.3 s before the key.
    time.advance(0.29);
    EXPECT_TRUE(posts.empty());
    time.advance(0.02);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NEAR(posts[0].first, 0.3, 1e-9);
    EXPECT_EQ(posts[0].second, 2u) << "one item for each file";
    EXPECT_EQ(desktop.board.readAs(platform::PasteboardType::kFileURL, kFrontPid),
              Clipboard::uriList({shots[0]}));
    EXPECT_EQ(controller->mode(), Mode::files("Slack"));
    time.advance(1.0);
    EXPECT_EQ(controller->mode(), Mode::combined()) << "the whole result is back";
    EXPECT_FALSE(controller->autoPasting());
    time.advance(5);
    EXPECT_EQ(posts.size(), 1u) << "the program's own keystroke for the files starts nothing";
}

TEST_F(HandPasteTest, OnlyTheUsersBarePasteChordIntoATargetWithFilesStartsTheSteps)
{
    struct Case
    {
        const char* label;
        QString frontApp;
        std::vector<PasteTarget> targets;
        PressedBy by;
        std::uint64_t flags;
        bool autoPasting;
        bool startsSteps;
    };
    const PasteTarget withFiles = slackTarget(shots);
    const PasteTarget textOnly = slackTarget({});
    const PasteTarget notesWithFiles{
        .name = "Notes", .bundleIDs = {kNotes}, .text = "notes", .files = shots};
    const std::vector<Case> cases = {
        {"the user's paste", kSlack, {withFiles}, PressedBy::user, kCommand, false, true},
        {"the program's own paste keystroke",
         kSlack,
         {withFiles},
         PressedBy::program,
         kCommand,
         false,
         false},
        {"the user's paste during an automatic paste",
         kSlack,
         {withFiles},
         PressedBy::user,
         kCommand,
         true,
         false},
        {"Shift with the chord",
         kSlack,
         {withFiles},
         PressedBy::user,
         kCommand | modifier::kShift,
         false,
         false},
        {"another modifier than the paste modifier",
         kSlack,
         {withFiles},
         PressedBy::user,
         modifier::kControl,
         false,
         false},
        {"a front application no target names",
         kSlack,
         {notesWithFiles},
         PressedBy::user,
         kCommand,
         false,
         false},
        {"a target without files",
         kSlack,
         {textOnly, notesWithFiles},
         PressedBy::user,
         kCommand,
         false,
         false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        front(each.frontApp);
        set(each.targets);
        ASSERT_TRUE(controller->hasKeyMonitor());
        posts.clear();
        controller->setAutoPasting(each.autoPasting);
        press(each.by, kKeyV, each.flags);
        const std::size_t own = each.by == PressedBy::program ? 1 : 0;
        time.advance(2);
        EXPECT_EQ(posts.size(), own + (each.startsSteps ? 1 : 0));
        EXPECT_EQ(controller->mode(), Mode::combined());
        controller->setAutoPasting(false);
    }
}

TEST_F(HandPasteTest, TheUsersTypingCountsButNotABarePasteOrTheProgramsOwnKeys)
{
    struct Case
    {
        const char* label;
        PressedBy by;
        std::uint16_t keyCode;
        std::uint64_t flags;
        bool counts;
    };
    const std::vector<Case> cases = {
        {"a typed letter", PressedBy::user, kKeyA, 0, true},
        {"Shift with the paste chord", PressedBy::user, kKeyV, kCommand | modifier::kShift, true},
        {"the bare paste chord", PressedBy::user, kKeyV, kCommand, false},
        {"the program's Delete", PressedBy::program, keycode::kDeleteKey, 0, false},
        {"the program's paste keystroke", PressedBy::program, kKeyV, kCommand, false},
    };
    // The front application has no target, so no paste starts anything here.
    front(kNotes);
    set({slackTarget(shots)});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        time.advance(1);
        const double before = controller->userInputAt();
        press(each.by, each.keyCode, each.flags);
        EXPECT_EQ(controller->userInputAt() > before, each.counts);
    }
}

TEST_F(HandPasteTest, AnotherApplicationsCopyEndsTheFollowingAtTheNextKey)
{
    front(kSlack);
    set({slackTarget(shots)});
    desktop.board.foreignWrite({{platform::PasteboardType::kString, "copied elsewhere"}});
    press(PressedBy::program, kKeyA, 0);
    EXPECT_TRUE(controller->hasKeyMonitor()) << "the program's own key is no sign of the user";
    press(PressedBy::user, kKeyA, 0);
    EXPECT_FALSE(controller->hasKeyMonitor());
    EXPECT_FALSE(controller->hasMouseMonitor());
    EXPECT_FALSE(controller->hasFocusTimer());
    EXPECT_EQ(controller->mode(), Mode::none());
    posts.clear();
    press(PressedBy::user, kKeyV, kCommand);
    time.advance(2);
    EXPECT_TRUE(posts.empty()) << "the user's paste is of what they copied";
}

// A site the images do not paste into (here a single-line field) gets the text-only version:
// the user's own paste there shows once per result that the images were left out.
TEST_F(HandPasteTest, TheUsersPasteIntoATextOnlySiteShowsTheImagesNoticeOncePerResult)
{
    controller->setFocusKeyReader([](const QString&, qint64) {
        return FocusKeyRead{.key = kSite, .conclusive = true, .singleLine = true};
    });
    front(kChrome);
    const QString text = "words (picture 1) (picture 2)";
    const std::vector<PasteStep> steps = {PasteStep::ofText(text), PasteStep::ofImage(shots[0]),
                                          PasteStep::ofImage(shots[1])};
    const std::vector<PasteTarget> web = {
        PasteTarget{.name = "WebText", .text = text},
        PasteTarget{.name = "WebTry", .text = text, .files = shots, .steps = steps},
        PasteTarget{.name = "Web", .text = text, .files = shots, .steps = steps}};
    for (int result = 0; result < 2; ++result) {
        SCOPED_TRACE(result);
        set(web);
        ASSERT_EQ(controller->frontTargetName(), "WebText");
        press(PressedBy::user, kKeyV, kCommand);
        press(PressedBy::user, kKeyV, kCommand);
        time.advance(2);
        ASSERT_EQ(notices.size(), std::size_t(result + 1));
        EXPECT_EQ(notices.back(), L("paste.imagesNotPasted"));
        EXPECT_TRUE(posts.empty());
        EXPECT_FALSE(controller->autoPasting());
    }
}

} // namespace
