// The debug log as a user or a test reads it on standard error: each line once, after the
// program's name, only while the log is on; a test's record takes the lines instead.
#include "platform/DebugLog.h"

#include "tests/support/DebugLogRecord.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillon::platform {
namespace {

// The log's launch setting for the scope, back off afterwards as a test process has it.
class ScopedDebugLogging
{
public:
    explicit ScopedDebugLogging(DebugLogging logging) { setDebugLogging(logging); }
    ~ScopedDebugLogging() { setDebugLogging(DebugLogging::Off); }
    ScopedDebugLogging(const ScopedDebugLogging&) = delete;
    ScopedDebugLogging& operator=(const ScopedDebugLogging&) = delete;
};

TEST(DebugLog, WritesEachLineAfterTheProgramsNameOnlyWhileOn)
{
    enum class Record { none, inPlace };
    struct Case
    {
        const char* name;
        DebugLogging logging;
        Record record;
        const char* standardError;
    };
    const Case cases[] = {
        {"on", DebugLogging::On, Record::none, "Quillon keychain read: -25308\n"},
        {"off", DebugLogging::Off, Record::none, ""},
        {"on, with a record in place", DebugLogging::On, Record::inPlace, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDebugLogging logging(c.logging);
        std::optional<testing::DebugLogRecord> record;
        if (c.record == Record::inPlace)
            record.emplace();
        ::testing::internal::CaptureStderr();
        debugLog(QStringLiteral("keychain read: -25308"));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.standardError);
        if (record) {
            EXPECT_EQ(record->lines(), QStringList{"keychain read: -25308"});
        }
    }
}

} // namespace
} // namespace quillon::platform
