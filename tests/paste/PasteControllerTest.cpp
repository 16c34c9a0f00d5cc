/*
 * Drives the paste controller over a simulated desktop and checks what it offers on the
 * pasteboard, to which application and for how long. A test names the front application, by
 * launching it or by an override, hands over contents, and then reads the board as another process
 * would; the text that comes back tells which variant was chosen. Focus ticks, rewrites and the
 * removal of the transient mark happen when virtual time is advanced, so the expected moments are
 * exact. The memory of which sites take images is shared by the whole process and is therefore
 * pointed at a temporary file around each test.
 */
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
// Gets the plain string alone, even when the contents have a rich variant.
const QString kNotificationUI = "com.apple.notificationcenterui";
const QString kLark = "com.larksuite.larkApp";

// The references point into m_desktop, so it has to be declared before them, and the controller
// after the board it is made with. The clock comes first and so outlives the objects whose delayed
// work it runs.
class PasteControllerTest : public ::testing::Test
{
protected:
    VirtualTime m_time;
    quillon::testing::SimPasteDesktop m_desktop;
    platform::sim::SimPasteboard& m_board = m_desktop.board;
    platform::sim::SimWorkspace& m_workspace = m_desktop.workspace;
    platform::sim::SimAccessibility& m_accessibility = m_desktop.accessibility;
    QTemporaryDir m_memoryFolder;
    std::shared_ptr<PasteController> m_controller = PasteController::make(m_board);
    // Counts up, so calling front() twice for one application gives two processes. A test that
    // must return to the same process keeps the id and calls setFront itself.
    qint64 m_nextPid = 100;

    void SetUp() override
    {
        // Without trust the controller installs no key monitor; a test that wants one turns trust
        // on before it sets the contents.
        m_accessibility.setTrusted(false);
        WebImageMemory::useFile(m_memoryFolder.filePath("web-images.json"));
    }
    void TearDown() override
    {
        // Has to happen while the folder still exists, since the temporary directory is removed
        // with the fixture.
        m_time.runPending(); // the memory's queued writes run in virtual time
        WebImageMemory::useFile(m_memoryFolder.filePath("web-images.json"));
    }

    void front(const QString& bundleId)
    {
        const qint64 pid = m_nextPid++;
        m_workspace.launch({.bundleId = bundleId, .pid = pid});
        m_workspace.setFront(pid);
        // Runs what the activation has queued, so that a test goes on with the controller already
        // told about the new front application.
        m_time.runPending();
    }

    // The variants carry different texts on purpose, so one read shows which was served: "Words"
    // is the rich variant, "Slack text" the target's, and "Words (/s/1.jpg)" the agent text. The
    // target's file is also what makes the controller watch the mouse.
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

    // Reading is not a neutral look at the board: the controller serves the data at this moment
    // and records the read, which changes readAt, providedKey and the list of read types.
    // "<nothing>" stands for a type that gave no data, as opposed to an empty string.
    QString readString(std::optional<qint64> reader = 4242)
    {
        return QString::fromUtf8(m_board.readAs(Type::kString, reader).value_or("<nothing>"));
    }
};

struct TypesCase
{
    const char* label;
    QString front;
    bool withRich;
    // Compared as a list, so the order in which the types are announced counts as well.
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
        {"rich content, the desktop's notification popups",
         "org.kde.plasmashell",
         true,
         {Type::kString}},
        {"editor data without rich decision", kSlack, true, {Type::kString, Type::kWebCustomData}},
        {"plain content", kTextEdit, false, {Type::kString}},
    };
    // One controller goes through the rows in turn, so a type left over from the row before would
    // fail the comparison.
    for (const TypesCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Names the front application directly, with no process launched for the row.
        m_controller->setFocusOwnerOverride(c.front);
        Clipboard::Contents contents = richContents();
        // Replaces the contents as a whole, which drops the editor data, the target and the rich
        // pieces together.
        if (!c.withRich)
            contents = {.agentText = "plain"};
        m_controller->setForPreview(contents, c.front, std::nullopt);
        EXPECT_EQ(m_board.types(), c.types);
        EXPECT_FALSE(m_board.types().contains(Type::kTransient));
    }
}

TEST_F(PasteControllerTest, EachRepresentationIsProducedWhenReadForTheFrontApplication)
{
    front(kTextEdit);
    m_controller->set(richContents());
    // Setting the contents announces types but makes no data; the reads that follow are what bring
    // it about. That is why one item can serve different applications.
    EXPECT_TRUE(m_board.readLog().empty());
    EXPECT_EQ(readString(), "Words") << "an ordinary application gets the rich variant's text";
    EXPECT_EQ(m_controller->providedKey(), "rich");
    EXPECT_TRUE(m_board.readAs(Type::kHtml, 4242)->startsWith("<html>"));

    front(kSlack);
    m_time.advance(1.1); // the focus tick and the activation rewrite the item for Slack
    EXPECT_EQ(m_board.types(), (QStringList{Type::kString, Type::kWebCustomData}));
    EXPECT_EQ(readString(), "Slack text");
    // The key names the variant behind the latest read, "rich" before and the target now. It
    // changed because the front application did; the contents were not set again.
    EXPECT_EQ(m_controller->providedKey(), "target:Slack");
    EXPECT_EQ(m_board.readAs(Type::kWebCustomData, 4242), Clipboard::webCustomData({{"a", "b"}}));
}

// The contents decide what is watched: a target calls for the focus timer, a target with files
// also for the mouse monitor, and with trust for the key monitor too. The decision is made anew at
// each set, so trust gained here takes effect with the next one.
TEST_F(PasteControllerTest, SetStartsTrackingAndMonitorsOnlyWhenTargetsNeedThem)
{
    front(kTextEdit);
    m_controller->set(richContents());
    EXPECT_TRUE(m_controller->hasFocusTimer());
    EXPECT_TRUE(m_controller->hasMouseMonitor());
    EXPECT_FALSE(m_controller->hasKeyMonitor()) << "the key monitor needs accessibility trust";

    m_accessibility.setTrusted(true);
    Clipboard::Contents noFiles = richContents();
    noFiles.targets[0].files.clear();
    m_controller->set(noFiles);
    EXPECT_TRUE(m_controller->hasFocusTimer());
    EXPECT_FALSE(m_controller->hasMouseMonitor());

    m_controller->set(richContents());
    EXPECT_TRUE(m_controller->hasKeyMonitor());
    // Contents without targets also have to take down what the earlier set installed, or the timer
    // and the monitors would go on for nothing.
    m_controller->set({.agentText = "plain"});
    EXPECT_FALSE(m_controller->hasFocusTimer());
    EXPECT_FALSE(m_controller->hasKeyMonitor());
    EXPECT_FALSE(m_controller->hasMouseMonitor());
}

TEST_F(PasteControllerTest, APasteAfterAForeignWriteTakesThePasteboardBack)
{
    front(kTextEdit);
    m_controller->set({.agentText = "ours"});
    m_board.foreignWrite({{Type::kString, "theirs"}});
    const auto ownership = m_controller->preparePasteboard(Blindness::normal);
    // The result tells what the call found, a foreign item, and not what it left behind; owns()
    // below already gives the new state.
    EXPECT_FALSE(ownership.owned);
    EXPECT_TRUE(m_controller->owns());
    EXPECT_TRUE(m_controller->transientContent());
    EXPECT_EQ(readString(), "ours");
}

// Three rounds. The mark is there at 11.9 s and gone at 12.1 s. With a paste running it is still
// there at 24.1 s and goes within the 3 s after the paste ends. With a paste running for 42 s the
// tries are used up, and it stays even once the paste is over.
TEST_F(PasteControllerTest, TheTransientMarkGoesTwelveSecondsAfterAPasteOrOnALaterTick)
{
    front(kTextEdit);
    m_controller->set({.agentText = "ours"});
    m_controller->preparePasteboard(Blindness::normal);
    EXPECT_TRUE(m_board.types().contains(Type::kTransient));
    m_time.advance(11.9);
    EXPECT_TRUE(m_board.types().contains(Type::kTransient));
    m_time.advance(0.2);
    EXPECT_FALSE(m_board.types().contains(Type::kTransient));

    // A new paste puts the mark back and starts the twelve seconds again, independent of the round
    // before.
    m_controller->preparePasteboard(Blindness::normal);
    m_controller->setAutoPasting(true);
    m_time.advance(12.1 + 3 * 4);
    EXPECT_TRUE(m_board.types().contains(Type::kTransient)) << "kept while a paste runs";
    m_controller->setAutoPasting(false);
    m_time.advance(3);
    EXPECT_FALSE(m_board.types().contains(Type::kTransient));

    m_controller->preparePasteboard(Blindness::normal);
    m_controller->setAutoPasting(true);
    m_time.advance(12 + 3 * 10);
    m_controller->setAutoPasting(false);
    m_time.advance(10);
    EXPECT_TRUE(m_board.types().contains(Type::kTransient)) << "ten tries at most";
}

// A second preparation leaves the change count alone while the marked item is unread, so an
// application about to read it does not lose it to a rewrite. The blind paste keeps its mark for
// 60 s, five times the usual delay.
TEST_F(PasteControllerTest, AnUnreadTransientItemIsNotRewrittenAndABlindPasteKeepsItsMark)
{
    m_time.advance(1); // the clocks of a running system are past their start
    front(kTextEdit);
    m_controller->set({.agentText = "ours"});
    m_controller->preparePasteboard(Blindness::normal);
    const qint64 count = m_board.changeCount();
    m_controller->preparePasteboard(Blindness::normal);
    EXPECT_EQ(m_board.changeCount(), count) << "not read since the transient write";

    // New contents are written without the mark, so the blind preparation has to write again and
    // its time can be compared with blindWrittenAt.
    m_controller->set({.agentText = "blind"});
    const auto blind = m_controller->preparePasteboard(Blindness::blind);
    EXPECT_EQ(m_controller->blindWrittenAt(), blind.at);
    m_time.advance(60);
    EXPECT_TRUE(m_board.types().contains(Type::kTransient)) << "no removal scheduled for blind";
}

// A read before the paste raises readAt but not genuineReadAt, and does not wake the waiting code.
// After the marked write and the paste time, the same kind of read does both. Without the
// difference, a clipboard manager would make a paste look as if it had landed.
TEST_F(PasteControllerTest, OnlyTransientReadsOfTheCombinedItemCountAsThePastes)
{
    front(kTextEdit);
    m_controller->set({.agentText = "ours"});
    int woken = 0;
    m_controller->setWaitingRead([&woken] { ++woken; });
    // Zero stands for "not read", so the clock must have moved before the first read or readAt
    // could not be above it.
    m_time.advance(1);
    readString(); // a clipboard manager copying the ordinary entry
    EXPECT_GT(m_controller->readAt(), 0);
    EXPECT_EQ(m_controller->genuineReadAt(), 0);
    EXPECT_EQ(woken, 0);

    m_controller->preparePasteboard(Blindness::normal);
    m_controller->setLastPasteAt(m_time.now());
    readString();
    EXPECT_EQ(m_controller->genuineReadAt(), m_time.now());
    EXPECT_EQ(woken, 1);
    for (int i = 0; i < 10; ++i)
        readString();
    // One read and ten more make eleven since the paste, but the list stops at eight, so a reader
    // that polls cannot make it grow without end.
    EXPECT_EQ(m_controller->readTypesSincePaste().size(), 8);
    EXPECT_EQ(m_controller->readTypesSincePaste().front(), "string");
}

// Tries three causes of a rewrite in turn: the activation of Slack, two seconds of focus ticks and
// a direct refresh. None may touch a foreign item; just a paste takes the board back.
TEST_F(PasteControllerTest, RewritesHappenOnlyWhileThePasteboardIsOwned)
{
    front(kTextEdit);
    m_controller->set(richContents());
    m_board.foreignWrite({{Type::kString, "theirs"}});
    const qint64 count = m_board.changeCount();
    front(kSlack);
    m_time.advance(2);
    m_controller->refreshVariant();
    EXPECT_EQ(m_board.changeCount(), count);
    EXPECT_EQ(m_board.read(Type::kString), "theirs");
}

// Data is made at the time of a read, so after the cancel a read finds nothing to serve. The
// controller is still usable: replaceText starts a new generation and writes an ordinary item,
// without the transient mark.
TEST_F(PasteControllerTest, CancelPendingStopsTrackingAndReplaceTextWritesAgain)
{
    front(kTextEdit);
    m_controller->set(richContents());
    m_controller->cancelPending();
    EXPECT_EQ(m_controller->mode(), PasteController::Mode::none());
    EXPECT_FALSE(m_controller->hasFocusTimer());
    EXPECT_FALSE(m_controller->hasMouseMonitor());
    EXPECT_EQ(readString(), "<nothing>") << "nothing served once the controller let go";

    const int generation = m_controller->contentGen();
    m_controller->replaceText("new text", {});
    EXPECT_GT(m_controller->contentGen(), generation);
    EXPECT_EQ(m_controller->mode(), PasteController::Mode::combined());
    EXPECT_FALSE(m_controller->transientContent());
}

// A site with no record gets the try variant, a recorded success the image variant, a recorded
// failure the text one. The choice is made when target() is called, so a new record counts at
// once, without another set. These contents have no target for Slack, hence the empty last answer.
TEST_F(PasteControllerTest, WebTargetsFollowTheImageMemoryOfTheFocusedSite)
{
    Clipboard::Contents contents = richContents();
    contents.targets = {PasteTarget{.name = "WebText", .text = "plain"},
                        PasteTarget{.name = "WebTry", .text = "try"},
                        PasteTarget{.name = "Web", .text = "web"}};
    m_controller->setFocusKeyReader([](const QString&, qint64) {
        return FocusKeyRead{.key = "example.com", .conclusive = true};
    });
    front(kChrome);
    m_controller->set(contents);
    m_time.runPending();
    EXPECT_EQ(m_controller->focusKey(), "example.com");
    EXPECT_EQ(m_controller->target(kChrome)->name, "WebTry");
    WebImageMemory::record("www.example.com", true, m_time.wallTime());
    EXPECT_EQ(m_controller->target(kChrome)->name, "Web");
    WebImageMemory::record("example.com", false, m_time.wallTime());
    EXPECT_EQ(m_controller->target(kChrome)->name, "WebText");
    EXPECT_EQ(m_controller->target(kSlack), std::nullopt);
}

} // namespace

// The chat assistant's mode read conclusively stands in for a later read that cannot tell:
// the work mode, for the same process, read since the content was set, for up to a minute.
TEST_F(PasteControllerTest, AWorkModeReadStandsInForALaterUndecidedReadForAMinute)
{
    const QString chatGPT = "com.openai.chat";
    const FocusKeyRead work{.key = FocusKey::kChatGPTWork, .conclusive = true};
    // Conclusive without a key: the mode was read and is not the work mode. The default
    // FocusKeyRead used further down is the undecided one.
    const FocusKeyRead chat{.conclusive = true};
    struct Case
    {
        const char* label;
        FocusKeyRead firstRead;
        double awaySeconds;
        bool newContentMeanwhile;
        // What the controller should hold after the return: the work key if the old read stands
        // in, nothing otherwise. In work mode the chat target does not apply, so key and target
        // are never both set.
        std::optional<QString> key;
        std::optional<QString> target;
    };
    // The first row is inside the minute at 30 s and the second just outside at 61 s. The third is
    // as recent as the first but older than the contents, and the fourth has no work mode to carry
    // over.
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
        const qint64 pid = m_nextPid++;
        m_workspace.launch({.bundleId = chatGPT, .pid = pid});
        m_workspace.setFront(pid);
        m_time.runPending();
        // A new controller and a new process for each row, so that nothing remembered from one row
        // can stand in during the next.
        auto own = PasteController::make(m_board);
        std::optional<FocusKeyRead> next = each.firstRead;
        own->setFocusKeyReader([&next](const QString&, qint64) {
            // Hands out the first read once and leaves an undecided one in its place, so later
            // calls get that, including those after the return.
            return std::exchange(next, FocusKeyRead{}).value_or(FocusKeyRead{});
        });
        own->set(contents);
        m_time.runPending();
        // Stops the test if the first read did not arrive, since the expectations after the return
        // would then mean nothing.
        ASSERT_EQ(own->focusKey(), each.firstRead.key);

        front(kTextEdit);
        m_time.advance(each.awaySeconds);
        // The same contents set again count as new, because what matters is whether the read came
        // after the latest set.
        if (each.newContentMeanwhile)
            own->set(contents);
        m_workspace.setFront(pid); // back to the assistant, whose mode now cannot be read
        m_time.runPending();
        EXPECT_EQ(own->focusKey(), each.key);
        EXPECT_EQ(own->frontTargetName(), each.target);
    }
}
