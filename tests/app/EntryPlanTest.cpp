// What the entry does with a command line, as a table.
#include "app/Entry.h"

#include <gtest/gtest.h>

using namespace quillon::app;

namespace {

SwitchRegistry sampleRegistry()
{
    SwitchRegistry registry;
    // Added out of order: comparison follows the table order, not the order of registration.
    registry.add({.name = "--main-preview", .minimumCount = 4, .order = 65});
    registry.add({.name = "--copy", .minimumCount = 3, .order = 2});
    registry.add({.name = "--tone-table", .minimumCount = 2, .order = 10});
    registry.add({.name = "--tone-table", .minimumCount = 2, .order = 40});
    // A handler's switch after the table; a table switch of the same name comes first.
    registry.add({.name = "--handled", .order = 1, .stage = Stage::AfterTable});
    registry.add({.name = "--tone-table", .order = 0, .stage = Stage::AfterTable});
    return registry;
}

struct PlanCase
{
    QStringList raw;
    QString command; // the switch run, or empty
    QString refused; // the argument refused, or empty (normal start)
    bool prepares;   // stale clean-up and isolation step
    bool useVocabulary;
    bool lineBuffered;
};

} // namespace

TEST(EntryPlan, DecidesCommandNormalStartOrRefusal)
{
    const PlanCase cases[] = {
        // nothing at all: normal start, no preparation
        {{"quillon"}, "", "", false, false, false},
        {{"quillon", "--copy", "/s"}, "--copy", "", true, false, true},
        // a minimum count not met: not recognised at all
        {{"quillon", "--copy"}, "", "--copy", true, false, true},
        {{"quillon", "--main-preview", "x"}, "", "--main-preview", true, false, true},
        {{"quillon", "--main-preview", "x", "y"}, "--main-preview", "", true, false, true},
        // only argument 1 selects; a later switch is refused instead
        {{"quillon", "/some/path", "--copy", "/s"}, "", "--copy", false, false, false},
        {{"quillon", "--no-such-switch"}, "", "--no-such-switch", true, false, true},
        // "--use-vocabulary" is removed from the arguments, but alone it is refused
        {{"quillon", "--use-vocabulary"}, "", "--use-vocabulary", false, true, false},
        {{"quillon", "--use-vocabulary", "--copy", "/s"}, "--copy", "", true, true, true},
        {{"quillon", "--copy", "/s", "--use-vocabulary"}, "--copy", "", true, true, true},
        // the application's own arguments: line-buffered, no preparation, normal start
        {{"quillon", "--relaunch"}, "", "", false, false, true},
        {{"quillon", "--eject", "--relaunch"}, "", "", false, false, true},
        {{"quillon", "--eject", "--bogus"}, "", "--bogus", false, false, true},
        // a handler's switch, compared after the table
        {{"quillon", "--handled"}, "--handled", "", true, false, true},
    };
    const SwitchRegistry registry = sampleRegistry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.join(' ').toStdString());
        const EntryPlan plan = planEntry(c.raw, registry);
        EXPECT_EQ(plan.command ? plan.command->name : QString(), c.command);
        EXPECT_EQ(plan.refused.value_or(QString()), c.refused);
        EXPECT_EQ(plan.prepareDiagnosticRun, c.prepares);
        EXPECT_EQ(plan.useVocabulary, c.useVocabulary);
        EXPECT_EQ(plan.lineBufferedOutput, c.lineBuffered);
        EXPECT_EQ(plan.runsAfterTableSteps, !plan.command || plan.command->stage != Stage::Table);
        EXPECT_FALSE(plan.arguments.list().contains(kUseVocabularyFlag));
    }
}

TEST(EntryPlan, FirstMatchInTableOrderWins)
{
    const SwitchRegistry registry = sampleRegistry();
    const EntryPlan plan = planEntry({"quillon", "--tone-table"}, registry);
    ASSERT_TRUE(plan.command);
    EXPECT_EQ(plan.command->order, 10);
    EXPECT_EQ(registry.switches().front().name, "--copy");
    EXPECT_EQ(registry.switches().back().stage, Stage::AfterTable);
}

TEST(EntryPlan, ArgumentsKeepTheirOrderWithoutTheVocabularyFlag)
{
    EXPECT_EQ(
        argumentsWithoutVocabularyFlag({"q", "--use-vocabulary", "a", "--use-vocabulary", "b"}),
        QStringList({"q", "a", "b"}));
}

TEST(EntryPlan, UnknownSwitchMessage)
{
    EXPECT_EQ(
        unknownSwitchMessage("--x"),
        QStringLiteral("Quillon: 不认识的参数 --x，不启动 App（调试命令要在这之前处理完并退出）"));
    EXPECT_FALSE(isUnknownSwitch("--relaunch"));
    EXPECT_FALSE(isUnknownSwitch("-x"));
    EXPECT_TRUE(isUnknownSwitch("--"));
}
