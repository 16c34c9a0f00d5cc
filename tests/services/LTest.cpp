#include "services/L.h"

#include <gtest/gtest.h>

using quillon::L;

TEST(L, AnUnknownKeyFallsBackToTheKeyItself)
{
    EXPECT_EQ(L("no.such.key"), QStringLiteral("no.such.key"));
    EXPECT_EQ(L("no.such.key %@", {"x"}), QStringLiteral("no.such.key x"));
}
