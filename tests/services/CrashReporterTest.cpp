// Crash and hang reports become telemetry events: crash over hang, one event per report, the
// 50,000-byte cut at a character boundary, the home folder shown as "~", and one subscription.
#include "services/CrashReporter.h"
#include "platform/sim/SimCrashReports.h"
#include "tests/services/TelemetryFixture.h"

using namespace quillon;
using platform::DiagnosticPayload;

namespace {

// A count of zero is the same as no report of that kind, so an empty crash list beside one hang
// gives "hang". Reports with neither crashes nor hangs give no event at all.
TEST(CrashReporterEvents, ACrashWinsOverAHangAndOtherReportsAreSkipped)
{
    struct Case
    {
        const char* label;
        DiagnosticPayload payload;
        std::optional<QString> type;
    };
    const Case cases[] = {
        {"two crashes", {.crashDiagnostics = 2}, "crash"},
        {"crashes and hangs", {.crashDiagnostics = 1, .hangDiagnostics = 3}, "crash"},
        {"hangs only", {.hangDiagnostics = 1}, "hang"},
        {"an empty crash list", {.crashDiagnostics = 0, .hangDiagnostics = 1}, "hang"},
        {"cpu and disk only",
         {.cpuExceptionDiagnostics = 1, .diskWriteExceptionDiagnostics = 2},
         std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto event = CrashReporter::eventFor(c.payload);
        // Turns a missing event into a missing type, so one comparison covers both kinds of case.
        EXPECT_EQ(event ? std::optional(event->type) : std::nullopt, c.type);
    }
}

TEST(CrashReporterEvents, TheReportIsCutAt50000BytesAndASplitCharacterReplaced)
{
    // 49,998 bytes and a character of 2 bytes make exactly 50,000, which must pass uncut.
    const QByteArray fits = QByteArray(49'998, 'a') + "\xc3\xa9";
    EXPECT_EQ(CrashReporter::eventFor({.crashDiagnostics = 1, .jsonRepresentation = fits})->payload,
              QString(49'998, u'a') + QStringLiteral("é"));

    // Characters of 2, 3 and 4 bytes cut after each of their leading bytes: one replacement
    // character each time, whatever the number of bytes left over.
    const QByteArray characters[] = {"\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80"};
    for (const QByteArray& character : characters) {
        // The number of the character's bytes that still fit under the limit. It stops one short
        // of the full size, as a whole character would not be split: 1 for the first, 1 and 2 for
        // the second, 1 to 3 for the third.
        for (qsizetype kept = 1; kept < character.size(); ++kept) {
            SCOPED_TRACE(character.toHex().toStdString() + " cut after " + std::to_string(kept));
            // The filler ends "kept" bytes before the limit. With kept at 2 that is 49,998 times
            // "a", then two bytes of the character inside the limit and the rest, with "tail",
            // beyond it.
            const QByteArray split =
                QByteArray(CrashReporter::kPayloadLimitBytes - kept, 'a') + character + "tail";
            const QString cut =
                CrashReporter::eventFor({.crashDiagnostics = 1, .jsonRepresentation = split})
                    ->payload;
            EXPECT_EQ(cut, QString(CrashReporter::kPayloadLimitBytes - kept, u'a') +
                               QChar(QChar::ReplacementCharacter));
        }
    }
}

TEST(CrashReporterEvents, TheHomeFolderIsShownAsATilde)
{
    platform::paths::ScopedSandbox sandbox("/home/ada");
    // The folder appears twice, once plain and once with its slashes escaped as JSON allows. Both
    // have to be replaced, and the escaped slash after the folder stays as it was.
    const QByteArray report = R"({"path":"/home/ada/app","escaped":"\/home\/ada\/lib"})";
    EXPECT_EQ(
        CrashReporter::eventFor({.hangDiagnostics = 1, .jsonRepresentation = report})->payload,
        R"({"path":"~/app","escaped":"~\/lib"})");
}

class CrashReports : public quillon::testing::TelemetryFixture
{
protected:
    platform::sim::SimCrashReports m_reports;
    // Puts m_reports in use as the source of reports, and being declared after it ends before it
    // does.
    platform::ScopedCrashReports m_scopedReports{m_reports};
};

TEST_F(CrashReports, TheLaunchSubscribesOnceAndEachReportBecomesOneEvent)
{
    startTelemetry();
    // A second start must not subscribe again, or each report would become two events.
    startTelemetry();
    EXPECT_EQ(m_reports.subscriberCount(), 1);
    m_time.advance(3);

    // The middle report has neither a crash nor a hang and is dropped, so three reports give two
    // events, in the order delivered. The first counts two crashes and is still one event.
    m_reports.deliver({{.crashDiagnostics = 2, .jsonRepresentation = R"({"crash":1})"},
                       {.cpuExceptionDiagnostics = 1, .jsonRepresentation = R"({"cpu":1})"},
                       {.hangDiagnostics = 1, .jsonRepresentation = R"({"hang":1})"}});
    m_time.advance(3);
    const JsonArray events = sentBodies().back()["events"].toArray();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["type"], "crash");
    EXPECT_EQ(events[0]["props"]["payload"], R"({"crash":1})");
    EXPECT_EQ(events[1]["type"], "hang");
}

TEST_F(CrashReports, WithoutSharingReportsLeaveNoTrace)
{
    // Has to be set before the start, so that sharing is already off when the launch runs.
    m_store->setBool("shareUsageData", false);
    startTelemetry();
    m_reports.deliver({{.crashDiagnostics = 1, .jsonRepresentation = "{}"}});
    m_time.advance(3);
    EXPECT_TRUE(m_transport.sent().empty());
    // Nothing is queued either, so the report cannot go out later if sharing is turned on.
    EXPECT_TRUE(queuedWords().empty());
}

} // namespace
