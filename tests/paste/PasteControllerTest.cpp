#include "paste/PasteController.h"

#include "core/VirtualTime.h"
#include "paste/Payloads.h"
#include "paste/WebImageMemory.h"
#include "tests/support/SimPasteDesktop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
namespace Type = platform::PasteboardType;
using Piece = Clipboard::Rich::Piece;
using Transient = PasteController::Transient;
using Blindness = PasteController::Blindness;

namespace {

const QString kChrome = "com.google.Chrome";
const QString kSlack = "com.tinyspeck.slackmacgap";
const QString kWeChat = "com.tencent.xinWeChat"; // gets the rich payload
const QString kTextEdit = "org.example.notes";   // an ordinary application
const QString kNotificationUI = "com.apple.notificationcenterui";
const QString kLark = "com.larksuite.larkApp";

class PasteControllerTest : public ::testing::Test
{
protected:
    VirtualTime time;
    quillon::testing::SimPasteDesktop desktop;
    platform::sim::SimPasteboard& board = desktop.board;
    platform::sim::SimWorkspace& workspace = desktop.workspace;
    platform::sim::SimAccessibility& accessibility = desktop.accessibility;
    QTemporaryDir memoryFolder;
    std::shared_ptr<PasteController> controller = PasteController::make(board);
    qint64 nextPid = 100;

    void SetUp() override
    {
        accessibility.setTrusted(false);
        WebImageMemory::useFile(memoryFolder.filePath("web-images.json"));
    }
    void TearDown() override
    {
        time.runPending(); // the memory's queued writes run in virtual time
        WebImageMemory::useFile(memoryFolder.filePath("web-images.json"));
    }

    void front(const QString& bundleId)
    {
        const qint64 pid = nextPid++;
        workspace.launch({.bundleId = bundleId, .pid = pid});
        workspace.setFront(pid);
        time.runPending();
    }

    static Clipboard::Contents richContents()
    {
        return {.agentText = "Words (/s/1.jpg)",
                .lark = Clipboard::webCustomData({{"a", "b"}}),
                .targets = {PasteTarget{.name = "Slack",
                                        .bundleIDs = {kSlack},
                                        .text = "Slack text",
                                        .files = {"/s/1.jpg"}}},
                .rich = Clipboard::Rich{
                    .pieces = {{Piece::Kind::text, "Words"}, {Piece::Kind::image, "/s/1.jpg"}}}};
    }

    QString readString(std::optional<qint64> reader = 4242)
    {
        return QString::fromUtf8(board.readAs(Type::kString, reader).value_or("<nothing>"));
    }
};

struct TypesCase
{
    const char* label;
    QString front;
    bool withRich;
    QStringList types;
};

TEST_F(PasteControllerTest, AnnouncedTypesFollowTheContentAndTheFrontApplication)
{
    const std::vector<TypesCase> cases = {
        {"rich content, rich application",
         kWeChat,
         true,
         {Type::kHtml, Type::kRtfd, Type::kString}},
        {"rich content, notification interface", kNotificationUI, true, {Type::kString}},
        {"editor data without rich decision", kSlack, true, {Type::kString, Type::kWebCustomData}},
        {"plain content", kTextEdit, false, {Type::kString}},
    };
    for (const TypesCase& c : cases) {
        SCOPED_TRACE(c.label);
        controller->setFocusOwnerOverride(c.front);
        Clipboard::Contents contents = richContents();
        if (!c.withRich)
            contents = {.agentText = "plain"};
        controller->setForPreview(contents, c.front, std::nullopt);
        EXPECT_EQ(board.types(), c.types);
        EXPECT_FALSE(board.types().contains(Type::kTransient));
    }
}

TEST_F(PasteControllerTest, EachRepresentationIsProducedWhenReadForTheFrontApplication)
{
    front(kTextEdit);
    controller->set(richContents());
    EXPECT_TRUE(board.readLog().empty());
    EXPECT_EQ(readString(), "Words") << "an ordinary application gets the rich variant's text";
    EXPECT_EQ(controller->providedKey(), "rich");
    EXPECT_TRUE(board.readAs(Type::kHtml, 4242)->startsWith("<html>"));

    front(kSlack);
    time.advance(1.1); // the focus tick and the activation rewrite the item for Slack
    EXPECT_EQ(board.types(), (QStringList{Type::kString, Type::kWebCustomData}));
    EXPECT_EQ(readString(), "Slack text");
    EXPECT_EQ(controller->providedKey(), "target:Slack");
    EXPECT_EQ(board.readAs(Type::kWebCustomData, 4242), Clipboard::webCustomData({{"a", "b"}}));
}

TEST_F(PasteControllerTest, SetStartsTrackingAndMonitorsOnlyWhenTargetsNeedThem)
{
    front(kTextEdit);
    controller->set(richContents());
    EXPECT_TRUE(controller->hasFocusTimer());
    EXPECT_TRUE(controller->hasMouseMonitor());
    EXPECT_FALSE(controller->hasKeyMonitor()) << "the key monitor needs accessibility trust";

    accessibility.setTrusted(true);
    Clipboard::Contents noFiles = richContents();
    noFiles.targets[0].files.clear();
    controller->set(noFiles);
    EXPECT_TRUE(controller->hasFocusTimer());
    EXPECT_FALSE(controller->hasMouseMonitor());

    controller->set(richContents());
    EXPECT_TRUE(controller->hasKeyMonitor());
    controller->set({.agentText = "plain"});
    EXPECT_FALSE(controller->hasFocusTimer());
    EXPECT_FALSE(controller->hasKeyMonitor());
    EXPECT_FALSE(controller->hasMouseMonitor());
}

TEST_F(PasteControllerTest, APasteAfterAForeignWriteTakesThePasteboardBack)
{
    front(kTextEdit);
    controller->set({.agentText = "ours"});
    board.foreignWrite({{Type::kString, "theirs"}});
    const auto ownership = controller->preparePasteboard(Blindness::normal);
    EXPECT_FALSE(ownership.owned);
    EXPECT_TRUE(controller->owns());
    EXPECT_TRUE(controller->transientContent());
    EXPECT_EQ(readString(), "ours");
}

TEST_F(PasteControllerTest, TheTransientMarkGoesTwelveSecondsAfterAPasteOrOnALaterTick)
{
    front(kTextEdit);
    controller->set({.agentText = "ours"});
    controller->preparePasteboard(Blindness::normal);
    EXPECT_TRUE(board.types().contains(Type::kTransient));
    time.advance(11.9);
    EXPECT_TRUE(board.types().contains(Type::kTransient));
    time.advance(0.2);
    EXPECT_FALSE(board.types().contains(Type::kTransient));

    controller->preparePasteboard(Blindness::normal);
    controller->setAutoPasting(true);
    time.advance(12.1 + 3 * 4);
    EXPECT_TRUE(board.types().contains(Type::kTransient)) << "kept while a paste runs";
    controller->setAutoPasting(false);
    time.advance(3);
    EXPECT_FALSE(board.types().contains(Type::kTransient));

    controller->preparePasteboard(Blindness::normal);
    controller->setAutoPasting(true);
    time.advance(12 + 3 * 10);
    controller->setAutoPasting(false);
    time.advance(10);
    EXPECT_TRUE(board.types().contains(Type::kTransient)) << "ten tries at most";
}

TEST_F(PasteControllerTest, AnUnreadTransientItemIsNotRewrittenAndABlindPasteKeepsItsMark)
{
    time.advance(1); // the clocks of a running system are past their start
    front(kTextEdit);
    controller->set({.agentText = "ours"});
    controller->preparePasteboard(Blindness::normal);
    const qint64 count = board.changeCount();
    controller->preparePasteboard(Blindness::normal);
    EXPECT_EQ(board.changeCount(), count) << "not read since the transient write";

    controller->set({.agentText = "blind"});
    const auto blind = controller->preparePasteboard(Blindness::blind);
    EXPECT_EQ(controller->blindWrittenAt(), blind.at);
    time.advance(60);
    EXPECT_TRUE(board.types().contains(Type::kTransient)) << "no removal scheduled for blind";
}

TEST_F(PasteControllerTest, OnlyTransientReadsOfTheCombinedItemCountAsThePastes)
{
    front(kTextEdit);
    controller->set({.agentText = "ours"});
    int woken = 0;
    controller->setWaitingRead([&woken] { ++woken; });
    time.advance(1);
    readString(); // a clipboard manager copying the ordinary entry
    EXPECT_GT(controller->readAt(), 0);
    EXPECT_EQ(controller->genuineReadAt(), 0);
    EXPECT_EQ(woken, 0);

    controller->preparePasteboard(Blindness::normal);
    controller->setLastPasteAt(time.now());
    readString();
    EXPECT_EQ(controller->genuineReadAt(), time.now());
    EXPECT_EQ(woken, 1);
    for (int i = 0; i < 10; ++i)
        readString();
    EXPECT_EQ(controller->readTypesSincePaste().size(), 8);
    EXPECT_EQ(controller->readTypesSincePaste().front(), "string");
}

TEST_F(PasteControllerTest, RewritesHappenOnlyWhileThePasteboardIsOwned)
{
    front(kTextEdit);
    controller->set(richContents());
    board.foreignWrite({{Type::kString, "theirs"}});
    const qint64 count = board.changeCount();
    front(kSlack);
    time.advance(2);
    controller->refreshVariant();
    EXPECT_EQ(board.changeCount(), count);
    EXPECT_EQ(board.read(Type::kString), "theirs");
}

TEST_F(PasteControllerTest, CancelPendingStopsTrackingAndReplaceTextWritesAgain)
{
    front(kTextEdit);
    controller->set(richContents());
    controller->cancelPending();
    EXPECT_EQ(controller->mode(), PasteController::Mode::none());
    EXPECT_FALSE(controller->hasFocusTimer());
    EXPECT_FALSE(controller->hasMouseMonitor());
    EXPECT_EQ(readString(), "<nothing>") << "nothing served once the controller let go";

    const int generation = controller->contentGen();
    controller->replaceText("new text", {});
    EXPECT_GT(controller->contentGen(), generation);
    EXPECT_EQ(controller->mode(), PasteController::Mode::combined());
    EXPECT_FALSE(controller->transientContent());
}

TEST_F(PasteControllerTest, WebTargetsFollowTheImageMemoryOfTheFocusedSite)
{
    Clipboard::Contents contents = richContents();
    contents.targets = {PasteTarget{.name = "WebText", .text = "plain"},
                        PasteTarget{.name = "WebTry", .text = "try"},
                        PasteTarget{.name = "Web", .text = "web"}};
    controller->setFocusKeyReader([](const QString&, qint64) {
        return FocusKeyRead{.key = "example.com", .conclusive = true};
    });
    front(kChrome);
    controller->set(contents);
    time.runPending();
    EXPECT_EQ(controller->focusKey(), "example.com");
    EXPECT_EQ(controller->target(kChrome)->name, "WebTry");
    WebImageMemory::record("www.example.com", true, time.wallTime());
    EXPECT_EQ(controller->target(kChrome)->name, "Web");
    WebImageMemory::record("example.com", false, time.wallTime());
    EXPECT_EQ(controller->target(kChrome)->name, "WebText");
    EXPECT_EQ(controller->target(kSlack), std::nullopt);
}

} // namespace

// The chat assistant's mode read conclusively stands in for a later read that cannot tell:
// the work mode, for the same process, read since the content was set, for up to a minute.
TEST_F(PasteControllerTest, AWorkModeReadStandsInForALaterUndecidedReadForAMinute)
{
    const QString chatGPT = "com.openai.chat";
    const FocusKeyRead work{.key = FocusKey::kChatGPTWork, .conclusive = true};
    const FocusKeyRead chat{.conclusive = true};
    struct Case
    {
        const char* label;
        FocusKeyRead firstRead;
        double awaySeconds;
        bool newContentMeanwhile;
        std::optional<QString> key;
        std::optional<QString> target;
    };
    const std::vector<Case> cases = {
        {"a work mode read half a minute ago", work, 30, false, FocusKey::kChatGPTWork,
         std::nullopt},
        {"a work mode read over a minute ago", work, 61, false, std::nullopt, "ChatGPT"},
        {"a work mode read before the content was set", work, 30, true, std::nullopt, "ChatGPT"},
        {"a chat mode read", chat, 30, false, std::nullopt, "ChatGPT"},
    };
    const Clipboard::Contents contents{
        .agentText = "agent text",
        .targets = {PasteTarget{.name = "ChatGPT", .bundleIDs = {chatGPT}, .text = "chat text"}}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        const qint64 pid = nextPid++;
        workspace.launch({.bundleId = chatGPT, .pid = pid});
        workspace.setFront(pid);
        time.runPending();
        auto own = PasteController::make(board);
        std::optional<FocusKeyRead> next = each.firstRead;
        own->setFocusKeyReader([&next](const QString&, qint64) {
            return std::exchange(next, FocusKeyRead{}).value_or(FocusKeyRead{});
        });
        own->set(contents);
        time.runPending();
        ASSERT_EQ(own->focusKey(), each.firstRead.key);

        front(kTextEdit);
        time.advance(each.awaySeconds);
        if (each.newContentMeanwhile)
            own->set(contents);
        workspace.setFront(pid); // back to the assistant, whose mode now cannot be read
        time.runPending();
        EXPECT_EQ(own->focusKey(), each.key);
        EXPECT_EQ(own->frontTargetName(), each.target);
    }
}
