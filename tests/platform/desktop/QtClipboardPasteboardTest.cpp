// The real X11 clipboard, read and taken by another client (xclip) while this process keeps
// answering selection requests from its event loop.
#include "platform/linux/QtClipboardPasteboard.h"
#include "tests/support/ClipboardClient.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

using testing::kClipboardClientDeadlineMs;

// Puts items on the X11 clipboard through QtClipboardPasteboard and has xclip, a separate process,
// read or replace them. The fixture announces types whose bytes a provider makes on request, and
// logs each request so that the tests can see what was asked for, in what order and by which
// process. X11 hands a selection over by asking its owner, so this process has to keep its event
// loop turning while xclip reads. An xclip run that does not finish is recorded as a failure, and
// its output is returned all the same.
QByteArray readAsOtherClient(const QString& target)
{
    const testing::ClientRun run =
        testing::runXclip({QStringLiteral("-selection"), QStringLiteral("clipboard"),
                           QStringLiteral("-o"), QStringLiteral("-t"), target});
    EXPECT_TRUE(run.finished) << target.toStdString();
    return run.output;
}

class QtClipboardPasteboardTest : public ::testing::Test
{
protected:
    QtClipboardPasteboard m_board;
    // Filled in the order the requests come and not cleared within a test, so its size counts the
    // provider's calls since the test began.
    std::vector<PasteboardRequest> m_requests;

    // Offers three types by name only and the transient mark with its bytes ready, so a read of
    // the mark does not reach the provider. The provider holds this fixture's pointer and must not
    // be called after the fixture is gone.
    std::vector<PasteboardItemId> writeLazyItem()
    {
        m_board.clearContents();
        return m_board.writeItems({PasteboardItem{
            .lazyTypes = {PasteboardType::kHtml, PasteboardType::kString,
                          PasteboardType::kWebCustomData},
            .data = {{PasteboardType::kTransient, QByteArrayLiteral("secret")}},
            .provider = [this](const PasteboardRequest& request) -> std::optional<QByteArray> {
                m_requests.push_back(request);
                if (request.type == PasteboardType::kString)
                    return QStringLiteral("schön <b> 你好").toUtf8();
                if (request.type == PasteboardType::kHtml)
                    return QByteArrayLiteral("<p>x</p>");
                // Reached for the web custom data, the one lazy type left. The length is given
                // because the bytes contain zeros: taken as a C string, they would end after the
                // first byte.
                return QByteArray("\x04\x00\x00\x00\x00\x00\x00\x00", 8);
            }}});
    }
};

TEST_F(QtClipboardPasteboardTest, AnotherClientReadsEachAnnouncedTypeProducedOnlyWhenAsked)
{
    const auto ids = writeLazyItem();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(m_requests.empty());

    const QByteArray targets = readAsOtherClient(QStringLiteral("TARGETS"));
    // The plain string is expected under two names, text/plain and UTF8_STRING, so four types make
    // five targets here.
    for (const char* name : {"text/html", "text/plain", "UTF8_STRING", "chromium/x-web-custom-data",
                             "x-kde-passwordManagerHint"})
        EXPECT_TRUE(targets.contains(name)) << name << " in " << targets.toStdString();
    EXPECT_TRUE(m_requests.empty()) << "listing the types produces nothing";

    EXPECT_EQ(readAsOtherClient(QStringLiteral("UTF8_STRING")),
              QStringLiteral("schön <b> 你好").toUtf8());
    EXPECT_EQ(readAsOtherClient(QStringLiteral("text/html")), QByteArrayLiteral("<p>x</p>"));
    EXPECT_EQ(readAsOtherClient(QStringLiteral("chromium/x-web-custom-data")),
              QByteArray("\x04\x00\x00\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(readAsOtherClient(QStringLiteral("x-kde-passwordManagerHint")), "secret");

    // Four contents were read but only three were produced: the password manager hint came from
    // the ready bytes.
    ASSERT_EQ(m_requests.size(), 3u);
    EXPECT_EQ(m_requests[0].type, PasteboardType::kString);
    EXPECT_EQ(m_requests[0].item, ids[0]);
    EXPECT_EQ(m_requests[1].type, PasteboardType::kHtml);
    EXPECT_EQ(m_requests[2].type, PasteboardType::kWebCustomData);
}

TEST_F(QtClipboardPasteboardTest, AReadIsAttributedToTheReadingProcess)
{
    // xclip's requestor window carries no _NET_WM_PID: the process comes from the X server.
    writeLazyItem();
    QProcess reader;
    QEventLoop loop;
    // Connected before the start, so the exit cannot be missed. The timer below quits the same
    // loop, and the state check after it tells an exit from a timeout.
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kClipboardClientDeadlineMs, &loop, &QEventLoop::quit);
    reader.start(QStringLiteral("xclip"),
                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                  QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    ASSERT_TRUE(reader.waitForStarted(kClipboardClientDeadlineMs));
    // Taken while xclip runs, since QProcess gives 0 once the process has ended.
    const qint64 readerPid = reader.processId();
    // Answers xclip's request and waits for its exit in one go. A blocking waitForFinished would
    // leave the request unanswered, and xclip would not end.
    loop.exec();
    ASSERT_EQ(reader.state(), QProcess::NotRunning);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].readerPid, readerPid);
}

TEST_F(QtClipboardPasteboardTest, TheTransientMarkTellsClipboardManagersSecret)
{
    // Marked as the paste controller marks it, by the type alone.
    m_board.clearContents();
    m_board.writeItems({PasteboardItem{.data = {{PasteboardType::kString, "hidden"},
                                                {PasteboardType::kTransient, QByteArray()}}}});
    // The mark was written with empty data, so the word read here is supplied by the pasteboard,
    // not by the item.
    EXPECT_EQ(readAsOtherClient(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    EXPECT_EQ(readAsOtherClient(QStringLiteral("UTF8_STRING")), "hidden");
}

TEST_F(QtClipboardPasteboardTest, ChangeCountMovesWhenAnotherClientTakesTheClipboard)
{
    writeLazyItem();
    const qint64 ours = m_board.changeCount();
    EXPECT_EQ(m_board.changeCount(), ours) << "our own write is not another client's";

    // xclip owns the clipboard until one client has read it, then exits.
    QProcess owner;
    // With -quiet xclip stays in the foreground, so this QProcess follows the process that really
    // owns the clipboard.
    owner.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"),
                 QStringLiteral("-loops"), QStringLiteral("1"), QStringLiteral("-quiet")});
    owner.write("theirs");
    // xclip reads its input to the end before it takes the clipboard, so the channel has to be
    // closed.
    owner.closeWriteChannel();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_board.changeCount() != ours)
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(kClipboardClientDeadlineMs, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_NE(m_board.changeCount(), ours);
    // This is the one read xclip waits for; after it xclip exits, and the wait below can end.
    EXPECT_EQ(m_board.read(PasteboardType::kString), "theirs");
    owner.waitForFinished(kClipboardClientDeadlineMs);

    writeLazyItem();
    const qint64 oursAgain = m_board.changeCount();
    // Taking the clipboard back must give a new, higher count, not the earlier one, or a holder of
    // the old count would believe nothing had happened in between.
    EXPECT_GT(oursAgain, ours);
    EXPECT_EQ(m_board.changeCount(), oursAgain);
}

} // namespace
} // namespace quillon::platform
