/*
 * Checks which forms of the start time let session metadata decode from JSON.
 */
#include "session/SessionMeta.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(SessionMeta, DecodesOnlyAStartInWholeSeconds)
{
    struct Case
    {
        const char* startedAt;
        bool decodes;
    };
    // The written form decides, not the value: .000 is refused although it adds nothing. An offset
    // is accepted as well as Z.
    const Case cases[] = {
        {"2024-05-01T12:34:56Z", true},
        {"2024-05-01T14:34:56+02:00", true},
        {"2024-05-01T12:34:56.5Z", false},
        {"2024-05-01T12:34:56.000Z", false},
        {"2024-05-01T12:34:56.25+02:00", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.startedAt);
        // The video size is the same each time, so only the start can change the outcome.
        const JsonObject meta{{QStringLiteral("startedAt"), QString::fromLatin1(each.startedAt)},
                              {QStringLiteral("videoWidth"), 1920},
                              {QStringLiteral("videoHeight"), 1080}};
        EXPECT_EQ(SessionMeta::fromJson(meta).has_value(), each.decodes);
    }
}

} // namespace
} // namespace quillon
