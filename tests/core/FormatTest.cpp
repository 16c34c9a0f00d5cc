/*
 * Compares formatted text with expected text, first for patterns that fit their arguments and then
 * for patterns that do not.
 */
#include "core/Format.h"

#include <gtest/gtest.h>

using quillon::format;

TEST(Format, SubstitutesTypedPlaceholders)
{
    // 2.25 is exact in binary, so one decimal is a true tie and goes to the even digit, 2.2. A
    // whole-number placeholder cuts 2.9 down to 2.
    struct Case
    {
        const char* pattern;
        std::vector<quillon::FormatArg> args;
        const char* expected;
    } cases[] = {
        {"%@ words", {"12"}, "12 words"},
        {"%d of %d", {3, 7}, "3 of 7"},
        {"%2$@ then %1$@", {"a", "b"}, "b then a"},
        {"%.1f s", {2.25}, "2.2 s"},
        {"%ld items, 100%%", {5}, "5 items, 100%"},
        {"%@ = %d", {"x", 2.9}, "x = 2"},
        {"%@", {4}, "4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected))
            << c.pattern;
}

TEST(Format, FaultyPatternsStayVisibleInsteadOfCrashing)
{
    EXPECT_EQ(format("%@ and %@", {"one"}), "one and %@");
    EXPECT_EQ(format("%d", {"text"}), "%d");
    // The single argument goes to %s; the two placeholders after it find none left and stay as
    // written.
    EXPECT_EQ(format("%s%n%x", {"a"}), "a%n%x");
    EXPECT_EQ(format("%9$@", {"a"}), "%9$@");
    EXPECT_EQ(format("trailing %", {}), "trailing %");
}
