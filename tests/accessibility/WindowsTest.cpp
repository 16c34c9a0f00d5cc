/*
 * Checks how raw window entries become window records: first through the built-in check cases,
 * then by parsing hand-made entries, and last through the listing and point lookup over a
 * simulated window list.
 */
#include "accessibility/Windows.h"

#include "platform/sim/SimWindowList.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(Windows, TheSelfCheckCasesHold)
{
    const auto cases = Windows::checkCases();
    // The loop below would pass on a shortened or empty table, so the count is pinned; adding a
    // case means raising it.
    EXPECT_EQ(cases.size(), 15u);
    for (const Windows::CheckCase& each : cases) {
        SCOPED_TRACE(each.label.toStdString());
        EXPECT_TRUE(each.passed) << each.value.toStdString();
    }
}

TEST(Windows, EntriesAreParsedByTheirRules)
{
    // Builds a valid entry with the given changes laid over it: a valid value replaces or adds its
    // key, while an invalid QVariant removes the key, which is how a missing field is made.
    auto entry = [](QVariantMap more) {
        QVariantMap base{{"layer", 0},
                         {"pid", 42},
                         {"number", 7},
                         {"ownerName", "Slack Helper (Renderer)"},
                         {"name", "General"},
                         {"bounds", QVariantMap{{"X", 1}, {"Y", 2}, {"Width", 3}, {"Height", 4}}}};
        for (auto it = more.cbegin(); it != more.cend(); ++it) {
            if (it.value().isValid())
                base.insert(it.key(), it.value());
            else
                base.remove(it.key());
        }
        return base;
    };
    const auto helper = Windows::Info::parse(entry({}));
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->app, QString("Slack"));
    EXPECT_EQ(helper->title, QString("General"));
    EXPECT_EQ(helper->bounds, QRectF(1, 2, 3, 4));
    EXPECT_EQ(helper->id, 7);
    // A name that would vanish whole keeps its name; an empty title is absent.
    const auto bare = Windows::Info::parse(entry({{"ownerName", " Helper"}, {"name", ""}}));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->app, QString(" Helper"));
    EXPECT_FALSE(bare->title);
    // Refused in turn: a layer other than 0, no layer, no pid, no bounds, and bounds that are a
    // string instead of a map.
    for (const QVariantMap& broken :
         {entry({{"layer", 25}}), entry({{"layer", QVariant()}}), entry({{"pid", QVariant()}}),
          entry({{"bounds", QVariant()}}), entry({{"bounds", "0,0,1,1"}})})
        EXPECT_FALSE(Windows::Info::parse(broken));

    platform::sim::SimWindowList list;
    platform::ScopedWindowList scoped{list};
    // Only the middle entry survives: the first has layer 25 and the last is no map.
    list.setWindows({entry({{"layer", 25}}), entry({}), QVariant("not an entry")});
    ASSERT_EQ(Windows::list().size(), 1u);
    // The bounds span x 1 to 4 and y 2 to 6, so (2, 3) hits and (20, 30) misses.
    EXPECT_EQ(Windows::infoAt({2, 3})->pid, 42);
    EXPECT_FALSE(Windows::infoAt({20, 30}));
}

} // namespace
} // namespace quillon
