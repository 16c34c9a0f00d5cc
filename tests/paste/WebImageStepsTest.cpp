// A web site's image sequence in virtual time on the simulated desktop: the page is a scripted
// chat field in a browser that takes the text, then each screenshot, and shows an image in the
// field for each screenshot some time after reading it, or never.
#include "paste/PasteController.h"

#include "core/VirtualTime.h"
#include "paste/WebImageMemory.h"
#include "services/L.h"
#include "tests/support/SimPasteDesktop.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quillon;
using platform::sim::SimNode;
namespace Type = platform::PasteboardType;
using Blindness = PasteController::Blindness;

namespace {

const QString kChrome = "com.google.Chrome";
const QString kSite = "chat.example.org";
constexpr qint64 kBrowser = 300;

struct Notice
{
    QString text;
    QStringList files;
};

class WebImageStepsTest : public ::testing::Test
{
protected:
    VirtualTime time;
    quillon::testing::SimPasteDesktop desktop;
    platform::sim::SimAccessibility& sim = desktop.accessibility;
    QTemporaryDir folder;
    std::shared_ptr<PasteController> controller = PasteController::make(desktop.board);
    SimNode page;
    SimNode field;
    qint64 typed = 0;
    // Seconds after its read at which a screenshot shows in the field; none: it never does.
    std::optional<double> showsAfter = 0;
    // Runs at each screenshot's read (the user acting meanwhile).
    std::function<void(int screenshot)> onScreenshotRead = [](int) {};
    int screenshotsRead = 0;
    std::vector<Notice> notices;
    QStringList shots;

    void SetUp() override
    {
        WebImageMemory::useFile(folder.filePath("web-images.json"));
        time.advance(100);
        desktop.front(kChrome, kBrowser);
        time.runPending();
        const SimNode window = sim.addWindow(sim.addApplication(kBrowser), QRectF(0, 0, 800, 600));
        page = sim.addChild(window, "AXWebArea", {{"AXURL", QUrl("https://" + kSite + "/c/1")}});
        field = chatField("AXTextArea");
        controller->setFocusKeyReader(
            [](const QString&, qint64) { return FocusKeyRead{.key = kSite, .conclusive = true}; });
        controller->setImagesNotice([this](const QString& text, const QStringList& files) {
            notices.push_back({text, files});
        });
        desktop.events.setOnKeystroke(
            [this](const platform::sim::SimInputEvents::Keystroke&) { takePaste(); });
        for (const char* name : {"1.jpg", "2.jpg"}) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            shots << folder.filePath(name);
            EXPECT_TRUE(image.save(shots.back(), "JPEG"));
        }
    }
    void TearDown() override { time.runPending(); }

    SimNode chatField(const QString& role)
    {
        const SimNode node = sim.addChild(
            page, role, {{"AXNumberOfCharacters", qint64(0)}, {"AXSize", QSizeF(600, 40)}});
        sim.setFocus(node);
        typed = 0;
        return node;
    }

    void takePaste()
    {
        const auto text = desktop.board.readAs(Type::kString, kBrowser);
        if (text) {
            typed += text->size();
            sim.setAttribute(field, "AXNumberOfCharacters", typed);
            return;
        }
        if (!desktop.board.readAs(Type::kPng, kBrowser))
            return;
        onScreenshotRead(++screenshotsRead);
        if (showsAfter)
            mainExecutor().postAfter(Seconds(*showsAfter),
                                     [this] { sim.addChild(field, "AXImage"); });
    }

    // The three web versions of a result with two screenshots, as a result offers them.
    std::vector<PasteTarget> webTargets() const
    {
        const QString text = "words (picture 1) (picture 2)";
        const std::vector<PasteStep> steps = {PasteStep::ofText(text), PasteStep::ofImage(shots[0]),
                                              PasteStep::ofImage(shots[1])};
        return {PasteTarget{.name = "WebText", .text = text},
                PasteTarget{.name = "WebTry", .text = text, .files = shots, .steps = steps},
                PasteTarget{.name = "Web", .text = text, .files = shots, .steps = steps}};
    }

    void pasteAndWait()
    {
        controller->set({.agentText = "agent text", .targets = webTargets()});
        time.runPending();
        ASSERT_EQ(controller->frontTargetName(), "WebTry") << "a site with no memory yet";
        std::optional<bool> sent;
        controller->autoPaste(Blindness::normal, kBrowser, std::nullopt, nullptr,
                              [&sent](bool pasted) { sent = pasted; });
        time.advance(15);
        ASSERT_EQ(sent, true);
    }
};

TEST_F(WebImageStepsTest, TheOutcomeIsRememberedForTheSiteAndAMissOffersTheScreenshots)
{
    struct Case
    {
        const char* label;
        std::optional<double> showsAfter;
        std::optional<bool> remembered;
        bool missedNotice;
    };
    const std::vector<Case> cases = {
        {"the images show at once: landed at the first check", 0, true, false},
        {"the images show three seconds late: landed at the second check", 3, true, false},
        {"the images never show: missed after the third check", std::nullopt, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        WebImageMemory::useFile(folder.filePath(QString("memory-%1.json").arg(&each - &cases[0])));
        field = chatField("AXTextArea");
        notices.clear();
        screenshotsRead = 0;
        showsAfter = each.showsAfter;
        pasteAndWait();
        EXPECT_EQ(screenshotsRead, 2);
        EXPECT_EQ(WebImageMemory::lookup(kSite), each.remembered);
        ASSERT_EQ(notices.size(), each.missedNotice ? 1u : 0u);
        if (each.missedNotice) {
            EXPECT_EQ(notices[0].text, L("paste.imagesMissed"));
            EXPECT_EQ(notices[0].files, shots);
        }
        EXPECT_EQ(controller->frontTargetName(), each.remembered == true ? "Web" : "WebText")
            << "the site's version follows what was learned";
    }
}

// The program's own paste keystrokes of the sequence are no input of the user's; a click or a
// key of the user's during the sequence may have changed the field itself.
TEST_F(WebImageStepsTest, ALandedPasteAfterTheUserClickedOrTypedRecordsNothing)
{
    struct Case
    {
        const char* label;
        std::function<void()> userInput;
    };
    const std::vector<Case> cases = {
        {"a click",
         [this] {
             desktop.events.postPointer({.type = platform::PointerEvent::Type::buttonDown});
         }},
        {"a typed letter",
         [this] {
             desktop.events.postKey({.type = platform::KeyEvent::Type::keyDown, .keyCode = 0});
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        WebImageMemory::useFile(folder.filePath(QString("memory-%1.json").arg(&each - &cases[0])));
        field = chatField("AXTextArea");
        notices.clear();
        onScreenshotRead = [&each](int) { each.userInput(); };
        pasteAndWait();
        EXPECT_EQ(WebImageMemory::lookup(kSite), std::nullopt);
        EXPECT_TRUE(notices.empty());
    }
}

// Before each screenshot after the first, the field must still be the one that took the text:
// otherwise the sequence stops, the whole result is put back, and the screenshots are offered.
TEST_F(WebImageStepsTest, AFieldThatLostTheFocusOrTakesNoImagesStopsTheSequence)
{
    struct Case
    {
        const char* label;
        QString role;
        bool moveFocusAfterFirstScreenshot;
        int screenshots;
    };
    const std::vector<Case> cases = {
        {"the focus moved to another field", "AXTextArea", true, 1},
        {"a password field", "AXSecureTextField", false, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        field = chatField(each.role);
        notices.clear();
        screenshotsRead = 0;
        onScreenshotRead = [this, &each](int screenshot) {
            if (each.moveFocusAfterFirstScreenshot && screenshot == 1)
                sim.setFocus(sim.addChild(page, "AXTextField", {}));
        };
        pasteAndWait();
        EXPECT_EQ(screenshotsRead, each.screenshots);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, L("paste.imagesNotPasted"));
        EXPECT_EQ(controller->mode(), PasteController::Mode::combined());
        EXPECT_FALSE(controller->autoPasting());
        EXPECT_EQ(WebImageMemory::lookup(kSite), std::nullopt) << "nothing learned";
    }
}

TEST(WebVerifyStep, EachCheckLandsMissesAsksAgainOrCannotTell)
{
    using Step = PasteController::WebVerifyStep;
    struct Case
    {
        std::optional<bool> changed;
        bool lastCheck;
        Step expected;
    };
    const Case cases[] = {
        {true, false, Step::landed},           {std::nullopt, false, Step::uncertain},
        {false, false, Step::again},           {false, true, Step::missed},
        {std::nullopt, true, Step::uncertain}, {true, true, Step::landed}};
    for (const Case& each : cases)
        EXPECT_EQ(PasteController::webVerifyStep(each.changed, each.lastCheck), each.expected);
}

} // namespace
