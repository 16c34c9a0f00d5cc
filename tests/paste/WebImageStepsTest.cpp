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
    VirtualTime m_time;
    quillon::testing::SimPasteDesktop m_desktop;
    platform::sim::SimAccessibility& m_sim = m_desktop.accessibility;
    QTemporaryDir m_folder;
    std::shared_ptr<PasteController> m_controller = PasteController::make(m_desktop.board);
    SimNode m_page;
    SimNode m_field;
    qint64 m_typed = 0;
    // Seconds after its read at which a screenshot shows in the field; none: it never does.
    std::optional<double> m_showsAfter = 0;
    // Runs at each screenshot's read (the user acting meanwhile).
    std::function<void(int screenshot)> m_onScreenshotRead = [](int) {};
    int m_screenshotsRead = 0;
    std::vector<Notice> m_notices;
    QStringList m_shots;

    void SetUp() override
    {
        WebImageMemory::useFile(m_folder.filePath("web-images.json"));
        m_time.advance(100);
        m_desktop.front(kChrome, kBrowser);
        m_time.runPending();
        const SimNode window =
            m_sim.addWindow(m_sim.addApplication(kBrowser), QRectF(0, 0, 800, 600));
        m_page =
            m_sim.addChild(window, "AXWebArea", {{"AXURL", QUrl("https://" + kSite + "/c/1")}});
        m_field = chatField("AXTextArea");
        m_controller->setFocusKeyReader(
            [](const QString&, qint64) { return FocusKeyRead{.key = kSite, .conclusive = true}; });
        m_controller->setImagesNotice([this](const QString& text, const QStringList& files) {
            m_notices.push_back({text, files});
        });
        m_desktop.events.setOnKeystroke(
            [this](const platform::sim::SimInputEvents::Keystroke&) { takePaste(); });
        for (const char* name : {"1.jpg", "2.jpg"}) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            m_shots << m_folder.filePath(name);
            EXPECT_TRUE(image.save(m_shots.back(), "JPEG"));
        }
    }
    void TearDown() override { m_time.runPending(); }

    SimNode chatField(const QString& role)
    {
        const SimNode node = m_sim.addChild(
            m_page, role, {{"AXNumberOfCharacters", qint64(0)}, {"AXSize", QSizeF(600, 40)}});
        m_sim.setFocus(node);
        m_typed = 0;
        return node;
    }

    void takePaste()
    {
        const auto text = m_desktop.board.readAs(Type::kString, kBrowser);
        if (text) {
            m_typed += text->size();
            m_sim.setAttribute(m_field, "AXNumberOfCharacters", m_typed);
            return;
        }
        if (!m_desktop.board.readAs(Type::kPng, kBrowser))
            return;
        m_onScreenshotRead(++m_screenshotsRead);
        if (m_showsAfter)
            mainExecutor().postAfter(Seconds(*m_showsAfter),
                                     [this] { m_sim.addChild(m_field, "AXImage"); });
    }

    // The three web versions of a result with two screenshots, as a result offers them.
    std::vector<PasteTarget> webTargets() const
    {
        const QString text = "words (picture 1) (picture 2)";
        const std::vector<PasteStep> steps = {PasteStep::ofText(text),
                                              PasteStep::ofImage(m_shots[0]),
                                              PasteStep::ofImage(m_shots[1])};
        return {PasteTarget{.name = "WebText", .text = text},
                PasteTarget{.name = "WebTry", .text = text, .files = m_shots, .steps = steps},
                PasteTarget{.name = "Web", .text = text, .files = m_shots, .steps = steps}};
    }

    // One case of a table: its own site memory, a fresh chat field and no notices yet.
    void startCase(std::ptrdiff_t index)
    {
        WebImageMemory::useFile(m_folder.filePath(QString("memory-%1.json").arg(index)));
        m_field = chatField("AXTextArea");
        m_notices.clear();
    }

    void pasteAndWait()
    {
        m_controller->set({.agentText = "agent text", .targets = webTargets()});
        m_time.runPending();
        ASSERT_EQ(m_controller->frontTargetName(), "WebTry") << "a site with no memory yet";
        std::optional<bool> sent;
        m_controller->autoPaste(Blindness::normal, kBrowser, std::nullopt, nullptr,
                                [&sent](bool pasted) { sent = pasted; });
        m_time.advance(15);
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
        startCase(&each - &cases[0]);
        m_screenshotsRead = 0;
        m_showsAfter = each.showsAfter;
        pasteAndWait();
        EXPECT_EQ(m_screenshotsRead, 2);
        EXPECT_EQ(WebImageMemory::lookup(kSite), each.remembered);
        ASSERT_EQ(m_notices.size(), each.missedNotice ? 1u : 0u);
        if (each.missedNotice) {
            EXPECT_EQ(m_notices[0].text, L("paste.imagesMissed"));
            EXPECT_EQ(m_notices[0].files, m_shots);
        }
        EXPECT_EQ(m_controller->frontTargetName(), each.remembered == true ? "Web" : "WebText")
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
             m_desktop.events.postPointer({.type = platform::PointerEvent::Type::buttonDown});
         }},
        {"a typed letter",
         [this] {
             m_desktop.events.postKey({.type = platform::KeyEvent::Type::keyDown, .keyCode = 0});
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        startCase(&each - &cases[0]);
        m_onScreenshotRead = [&each](int) { each.userInput(); };
        pasteAndWait();
        EXPECT_EQ(WebImageMemory::lookup(kSite), std::nullopt);
        EXPECT_TRUE(m_notices.empty());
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
        m_field = chatField(each.role);
        m_notices.clear();
        m_screenshotsRead = 0;
        m_onScreenshotRead = [this, &each](int screenshot) {
            if (each.moveFocusAfterFirstScreenshot && screenshot == 1)
                m_sim.setFocus(m_sim.addChild(m_page, "AXTextField", {}));
        };
        pasteAndWait();
        EXPECT_EQ(m_screenshotsRead, each.screenshots);
        ASSERT_EQ(m_notices.size(), 1u);
        EXPECT_EQ(m_notices[0].text, L("paste.imagesNotPasted"));
        EXPECT_EQ(m_controller->mode(), PasteController::Mode::combined());
        EXPECT_FALSE(m_controller->autoPasting());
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
