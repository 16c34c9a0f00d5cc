/*
 * Exercises the simulated pasteboard and named boards through the cycle of clearContents,
 * writeItems and reads. An item carries its bytes at once in data, or promises types in lazyTypes
 * whose bytes its provider makes when a reader asks. The provider built here appends each request
 * to a vector owned by the test, which shows when it was called, for which item and by which
 * process.
 */
#include "platform/Pasteboard.h"
#include "platform/sim/SimPasteboard.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

using sim::SimPasteboard;

// The provider keeps the raw pointer, so the vector must outlive every read of the board the item
// is written to.
PasteboardItem lazyItem(QStringList types, std::vector<PasteboardRequest>* requests)
{
    return PasteboardItem{
        .lazyTypes = std::move(types),
        .provider = [requests](const PasteboardRequest& request) -> std::optional<QByteArray> {
            requests->push_back(request);
            // HTML is promised and then withheld, which gives a lazy read that fails. The request
            // is recorded first, so it still counts.
            if (request.type == PasteboardType::kHtml)
                return std::nullopt;
            // The item's id goes into the bytes: a text read of item 7 gives "text/plain of 7", so
            // serving the wrong item shows in the data.
            return request.type.toUtf8() + " of " + QByteArray::number(request.item);
        }};
}

TEST(SimPasteboardTest, ProducesEachTypeOnlyWhenReadAndTellsTheProviderWhichItem)
{
    SimPasteboard board;
    std::vector<PasteboardRequest> requests;
    board.clearContents();
    const auto ids =
        board.writeItems({lazyItem({PasteboardType::kString, PasteboardType::kHtml}, &requests),
                          PasteboardItem{.data = {{PasteboardType::kTransient, QByteArray()}}}});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(board.types(), (QStringList{PasteboardType::kString, PasteboardType::kHtml,
                                          PasteboardType::kTransient}));

    EXPECT_EQ(board.readAs(PasteboardType::kString, 4711),
              "text/plain of " + QByteArray::number(ids[0]));
    EXPECT_EQ(board.readAs(PasteboardType::kHtml, std::nullopt), std::nullopt);
    // An empty value still counts as present: the result holds zero bytes, unlike the nullopt for
    // PNG, which neither item offers.
    EXPECT_EQ(board.readAs(PasteboardType::kTransient, 4711), QByteArray());
    EXPECT_EQ(board.readAs(PasteboardType::kPng, 4711), std::nullopt);

    // Four reads but two requests: the transient type is served from data and PNG is not on the
    // board, so neither reaches the provider.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].item, ids[0]);
    EXPECT_EQ(requests[0].readerPid, 4711);
    // The log holds the lazy reads only, served or not.
    const auto log = board.readLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].served);
    EXPECT_EQ(log[0].type, PasteboardType::kString);
    EXPECT_FALSE(log[1].served);
}

TEST(SimPasteboardTest, ChangeCountMovesWhenAnyoneTakesTheBoard)
{
    SimPasteboard board;
    const qint64 start = board.changeCount();
    const qint64 ours = board.clearContents();
    board.writeItems({PasteboardItem{.data = {{PasteboardType::kString, "ours"}}}});
    EXPECT_GT(ours, start);
    // Writing the items does not move the count, so the value clearContents returned stays good
    // for telling whether the board is still ours.
    EXPECT_EQ(board.changeCount(), ours);

    board.foreignWrite({{PasteboardType::kString, "theirs"}});
    EXPECT_NE(board.changeCount(), ours);
    EXPECT_EQ(board.read(PasteboardType::kString), "theirs");
    EXPECT_EQ(board.itemCount(), 1u);
}

TEST(SimPasteboardTest, ObserversHearReadsAfterTheBytesAreServed)
{
    SimPasteboard board;
    std::vector<PasteboardRequest> requests;
    std::vector<PasteboardRead> heard;
    const int token = board.addReadObserver([&](const PasteboardRead& read) {
        // The provider has logged this read and heard has not yet, hence the one more: 1 against 0
        // + 1.
        EXPECT_EQ(requests.size(), heard.size() + 1);
        heard.push_back(read);
    });
    board.clearContents();
    board.writeItems({lazyItem({PasteboardType::kString}, &requests)});
    board.readAs(PasteboardType::kString, 12);
    board.removeReadObserver(token);
    board.readAs(PasteboardType::kString, 12);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].readerPid, 12);
}

TEST(NamedPasteboardTest, NamedBoardsAreIsolatedFromEachOther)
{
    auto first = makeNamedPasteboard(QStringLiteral("quillon.selftest.a"));
    auto second = makeNamedPasteboard(QStringLiteral("quillon.selftest.b"));
    first->clearContents();
    first->writeItems({PasteboardItem{.data = {{PasteboardType::kString, "first"}}}});
    EXPECT_EQ(first->name(), QStringLiteral("quillon.selftest.a"));
    EXPECT_EQ(first->read(PasteboardType::kString), "first");
    EXPECT_EQ(second->read(PasteboardType::kString), std::nullopt);
    EXPECT_TRUE(second->types().isEmpty());
}

} // namespace
} // namespace quillon::platform
