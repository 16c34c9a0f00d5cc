/*
 * Writes small session folders to disk, runs recordingCounts over them and compares the
 * diagnostics snapshot with expected integers. countsOf is the one path from a folder to a
 * snapshot, so the cases see the numbers in the form RecordingDiag hands out. The two written
 * fixtures live only until the end of recordingCountsCases, so whatever reads a folder has to run
 * before they are removed. The runner prints the rows and turns a failed one into exit status 1.
 */
#include "diagnostics/recording/RecordingCountsCheck.h"

#include "core/Files.h"
#include "diagnostics/recording/CountsFixture.h"
#include "diagnostics/support/CaseReport.h"
#include "history/HistoryItem.h"
#include "services/RecordingDiag.h"

#include <QUuid>

namespace quillon::diagnostics {

namespace {

using diagnostics::FixtureSegment;

// An optional without a value leaves its key out instead of writing null, so an event made without
// shown looks like a record from before that mark existed.
JsonObject event(const char* kind, double t, double x, double y, std::optional<double> endT,
                 std::optional<bool> shown)
{
    JsonObject object{{"kind", kind}, {"t", t}, {"x", x}, {"y", y}};
    if (endT)
        object.insert("endT", *endT);
    if (shown)
        object.insert("shown", *shown);
    return object;
}

const QString kFixtureAText = QStringLiteral(
    "> Point (00:01-00:02, Claude)\n\n这个按钮太小 make it bigger\n\n> Click (00:05, Claude)\n");

QString writeFixtureA()
{
    // Two of the four are expected to count: the pointings at 1.0 (no mark) and 3.0 (marked true).
    const JsonArray events{
        event("point", 1.0, 0.5, 0.5, 2.0, std::nullopt), // written before the mark existed
        event("point", 3.0, 0.2, 0.2, 4.0, true),
        event("point", 4.5, 0.3, 0.3, 4.9, false), // the pointing was replaced by a click
        event("click", 5.0, 0.3, 0.3, std::nullopt, std::nullopt),
    };
    return diagnostics::writeCountsFixture(
        kFixtureAText, events,
        {FixtureSegment{1.0, 3.0, QStringLiteral("这个按钮太小 make it bigger")}});
}

JsonObject countsOf(const QString& folder)
{
    RecordingDiag diag;
    diag.setCounts(recordingCounts(folder));
    return diag.lockedSnapshot();
}

// An absent key fails just like a wrong number, so an expected 0 means that the snapshot really
// holds a 0.
bool isInteger(const JsonObject& snapshot, const QString& key, std::int64_t expected)
{
    const JsonValue* value = snapshot.find(key);
    return value && value->isInteger() && value->toInteger() == expected;
}

QString printed(const JsonObject& snapshot, const QString& key)
{
    const JsonValue* value = snapshot.find(key);
    return value ? QString::fromUtf8(writeJson(*value)) : QStringLiteral("nil");
}

// Searches nested arrays and objects to any depth. Object keys are not searched, only their
// values.
bool holdsText(const JsonValue& value, const QString& word)
{
    if (value.isString())
        return value.toString().contains(word);
    if (value.isArray()) {
        for (const JsonValue& element : value.toArray()) {
            if (holdsText(element, word))
                return true;
        }
    }
    if (value.isObject()) {
        for (const JsonMember& member : value.toObject().members()) {
            if (holdsText(member.value, word))
                return true;
        }
    }
    return false;
}

bool zeroAndZero(const JsonObject& snapshot)
{
    return isInteger(snapshot, "points", 0) && isInteger(snapshot, "words", 0);
}

} // namespace

std::vector<CountsCase> recordingCountsCases()
{
    std::vector<CountsCase> cases;
    const QString fixtureA = writeFixtureA();
    const JsonObject a = countsOf(fixtureA);
    cases.push_back(
        {isInteger(a, "points", 2),
         QStringLiteral("points：列出的指向 2 处（旧版本没有 shown 标记的算；被点击顶替的 "
                        "shown == false、点击不算）"),
         printed(a, "points")});
    // 这个按钮太小 gives 6 and "make it bigger" gives 3, so 9. The "> Point" and "> Click" heading lines
    // in the text must add nothing.
    cases.push_back({isInteger(a, "words", 9),
                     QStringLiteral("words：中文按字（6）、英文按词（3）"), printed(a, "words")});

    const auto item = HistoryItem::load(fixtureA);
    const JsonValue* words = a.find("words");
    // If the history item can't be loaded, the case holds only when the snapshot has no "words"
    // entry either.
    const bool sameNumber = item ? isInteger(a, "words", item->words) : words == nullptr;
    cases.push_back({sameNumber, QStringLiteral("words 和历史统计用同一个数"), {}});
    bool spoken = false;
    for (const JsonMember& member : a.members())
        spoken = spoken || holdsText(member.value, QStringLiteral("按钮"));
    cases.push_back({!spoken, QStringLiteral("只记数，不带字"), {}});

    const QString fixtureB =
        diagnostics::writeCountsFixture(QStringLiteral("没有录到说话。\n"), {}, {});
    const JsonObject b = countsOf(fixtureB);
    cases.push_back(
        {zeroAndZero(b), QStringLiteral("没说话、没指：0 和 0"), QString::fromUtf8(writeJson(b))});

    // This path is never created, and the fresh UUID keeps it from matching a folder left by
    // another run.
    const QString missing = privateTempRoot() + QStringLiteral("/quillon-counts-missing-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
    cases.push_back(
        {zeroAndZero(countsOf(missing)), QStringLiteral("录制文件夹不在了：0 和 0"), {}});

    removeTree(fixtureA);
    removeTree(fixtureB);
    return cases;
}

int runRecordingCountsCheck()
{
    bool failed = false;
    for (const CountsCase& c : recordingCountsCases()) {
        diagnostics::printLine(diagnostics::caseLine(c.ok, c.label) + u' ' +
                               (c.ok ? QString() : c.detail));
        // The flag stays set after the first failure while the loop goes on, so later cases are
        // still printed.
        failed = failed || !c.ok;
    }
    return failed ? 1 : 0;
}

} // namespace quillon::diagnostics
