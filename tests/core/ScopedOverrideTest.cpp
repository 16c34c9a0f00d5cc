/*
 * Checks that an override placed for a scope is what greet() sees, that a nested one hides the
 * outer one, and that leaving a scope brings back the one before. The tests also check that a
 * Result holds either a value or an error with its kind; parseCount() produces both. The two parts
 * share no state.
 */
#include "core/ScopedOverride.h"
#include "core/Result.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

struct Greeter
{
    QString greeting;
};

QString greet()
{
    static Greeter standard{QStringLiteral("hello")};
    const Greeter* greeter = ScopedOverride<Greeter>::active();
    return (greeter ? *greeter : standard).greeting;
}

Result<int> parseCount(const QString& text)
{
    bool ok = false;
    const int count = text.toInt(&ok);
    if (!ok)
        return Error{ErrorKind::Malformed, QStringLiteral("not a count: ") + text};
    return count;
}

} // namespace

TEST(ScopedOverride, NestsAndRestoresThePreviousOne)
{
    // The count is compared with its value on entry and not with 0, so overrides already in place
    // do not disturb the test.
    const int before = overridesInPlace();
    Greeter outer{QStringLiteral("outer")};
    Greeter inner{QStringLiteral("inner")};
    {
        ScopedOverride<Greeter> first(outer);
        EXPECT_EQ(greet(), "outer");
        {
            ScopedOverride<Greeter> second(inner);
            EXPECT_EQ(greet(), "inner");
            EXPECT_EQ(overridesInPlace(), before + 2);
        }
        EXPECT_EQ(greet(), "outer");
    }
    EXPECT_EQ(greet(), "hello");
    EXPECT_EQ(overridesInPlace(), before);
}

TEST(Result, CarriesAValueOrAnErrorWithItsKind)
{
    const Result<int> good = parseCount(QStringLiteral("12"));
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 12);
    const Result<int> bad = parseCount(QStringLiteral("twelve"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, ErrorKind::Malformed);
    EXPECT_EQ(bad.error().message, "not a count: twelve");
    EXPECT_EQ(bad.valueOr(-1), -1);
    const Status failed = bad.error();
    EXPECT_FALSE(failed);
    EXPECT_TRUE(Status());
}
