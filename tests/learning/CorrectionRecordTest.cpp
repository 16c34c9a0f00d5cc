/*
 * Checks how an edit of pasted text becomes a JSON record, and how that record is stored on disk.
 * draft() builds the input with fixed times, CorrectionRecord::make() answers with a record or
 * with nothing, and changes() reaches the list of changes inside it. The last test hands the
 * result of make() straight to save() in a temporary directory, so a result without a record also
 * has an effect there.
 */
#include "learning/CorrectionRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace Qt::StringLiterals;

namespace {

// The base is the instant that the pasted_at check spells out as 2025-06-15T15:06:40Z, so moving
// it breaks that string.
WallTime at(int seconds)
{
    return WallTime(std::chrono::seconds(1'750'000'000 + seconds));
}

// Without chunks the whole old text counts as the pasted passage, so an empty list can't stand for
// "nothing pasted". Settling comes 65 seconds after the paste.
CorrectionRecord::Draft draft(const QString& before, const QString& after, QStringList chunks = {})
{
    CorrectionRecord::Draft d;
    d.before = before;
    d.after = after;
    d.chunks = chunks.isEmpty() ? QStringList{before} : chunks;
    d.info = {QString(), at(0), u"timeout"_s};
    d.confirmed = true;
    d.settledAt = at(65);
    return d;
}

// Callers keep the record in a local variable for as long as they use the returned reference.
const JsonArray& changes(const JsonObject& record)
{
    return record.value(u"changes"_s).toArray();
}

TEST(CorrectionRecord, NoChangeInThePassageGivesNoRecord)
{
    EXPECT_FALSE(CorrectionRecord::make(draft(u"去看一下 JRM"_s, u"去看一下 JRM"_s)));
    // Both edits lie outside the passage: 前面 becomes 后面 on the line before it, and 好 is added
    // after its end.
    const QString field = u"写在前面\n去看一下 JRM"_s;
    EXPECT_FALSE(
        CorrectionRecord::make(draft(field, u"写在后面\n去看一下 JRM 好"_s, {u"去看一下 JRM"_s})));
}

TEST(CorrectionRecord, ChangesInsideThePassageWithContext)
{
    // 别的 becomes 别处 before the passage starts. That edit must show up neither in the excerpts nor
    // as a second change.
    auto d = draft(u"先说别的。去看一下 JRM 的存档"_s, u"先说别处。去看一下 GLM 的存档"_s,
                   {u"去看一下 JRM 的存档"_s});
    d.candidateTerms = {u"GLM"_s};
    const auto record = CorrectionRecord::make(d);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value(u"before"_s).toString(), u"去看一下 JRM 的存档");
    EXPECT_EQ(record->value(u"after"_s).toString(), u"去看一下 GLM 的存档");
    EXPECT_EQ(record->value(u"pasted_at"_s).toString(), u"2025-06-15T15:06:40Z");
    EXPECT_EQ(record->value(u"settled_by"_s).toString(), u"timeout");
    EXPECT_EQ(record->value(u"version"_s).toInteger(), 1);
    ASSERT_EQ(changes(*record).size(), 1u);
    const JsonValue& change = changes(*record)[0];
    EXPECT_EQ(change[u"before"_s].toString(), u"JRM");
    EXPECT_EQ(change[u"after"_s].toString(), u"GLM");
    // The context is expected without the space that separates it from JRM in the text.
    EXPECT_EQ(change[u"context_before"_s].toString(), u"去看一下");
    EXPECT_EQ(change[u"context_after"_s].toString(), u"的存档");
    // No decide function is set in this draft, so the change is "ignored" although GLM was found
    // as a term.
    EXPECT_EQ(change[u"decision"_s].toString(), u"ignored");
    EXPECT_EQ(change[u"terms"_s].toArray(), JsonArray({u"GLM"_s}));
}

TEST(CorrectionRecord, DecisionsForEveryTermFound)
{
    auto d = draft(u"用 JRM 和 Gira 跑"_s, u"用 GLM-4 Jira 跑"_s);
    // The terms keep the order of this list, not of the text: Jira comes before GLM although GLM-4
    // stands first. Figma isn't in the new text and drops out.
    d.candidateTerms = {u"Jira"_s, u"GLM"_s, u"Figma"_s};
    d.decide = [](const QString& term) { return term == u"GLM" ? u"learned"_s : u"pending"_s; };
    const auto record = CorrectionRecord::make(d);
    ASSERT_TRUE(record);
    // JRM 和 Gira has no unchanged token inside, so the two corrected names share one change. Its
    // decisions then run parallel to its terms.
    ASSERT_EQ(changes(*record).size(), 1u);
    const JsonValue& change = changes(*record)[0];
    EXPECT_EQ(change[u"terms"_s].toArray(), JsonArray({u"Jira"_s, u"GLM"_s}));
    EXPECT_EQ(change[u"decision"_s].toString(), u"pending");
    EXPECT_EQ(change[u"decisions"_s].toArray(), JsonArray({u"pending"_s, u"learned"_s}));
}

TEST(CorrectionRecord, KeepsTheFirstFiftyChanges)
{
    QStringList before;
    QStringList after;
    // The unchanged "same" after each word keeps neighbouring edits from merging, which gives 60
    // separate changes.
    for (int i = 0; i < 60; ++i) {
        before << u"w%1"_s.arg(i) << u"same"_s;
        after << u"x%1"_s.arg(i) << u"same"_s;
    }
    const auto record = CorrectionRecord::make(draft(before.join(u' '), after.join(u' ')));
    ASSERT_TRUE(record);
    EXPECT_EQ(changes(*record).size(), 50u);
    // Index 49 holds x49, so the cut drops changes from the end and keeps text order.
    EXPECT_EQ(changes(*record)[49][u"after"_s].toString(), u"x49");
}

TEST(CorrectionRecord, SecretsAndLongNumbersNeverReachTheFile)
{
    auto d = draft(u"密码是 blue sky 卡号 4111 1111"_s, u"密码是 a8Kd93Lm2Q 卡号 4111 2222"_s);
    // The secret is also offered as a term, so masking the excerpts alone would not pass. The
    // checks search the whole serialized record for that reason.
    d.candidateTerms = {u"a8Kd93Lm2Q"_s};
    const auto record = CorrectionRecord::make(d);
    ASSERT_TRUE(record);
    const QString bytes = QString::fromUtf8(writeJson(*record));
    EXPECT_FALSE(bytes.contains(u"a8Kd93Lm2Q"));
    EXPECT_FALSE(bytes.contains(u"4111"));
    EXPECT_FALSE(bytes.contains(u"2222"));
    EXPECT_TRUE(bytes.contains(u"[redacted]"));
    // The grouped number is masked, while the short 42 stays readable.
    EXPECT_EQ(CorrectionRecord::mask(u"call 555-0100 or 42 now"_s), u"call [redacted] or 42 now");
}

TEST(CorrectionRecord, LongExcerptsAreCut)
{
    const QString longText = QString(4100, QChar(u'字'));
    // The edit at index 2000 falls inside the part that is kept.
    const QString edited = QString(longText).replace(2000, 1, u"好"_s);
    const auto record = CorrectionRecord::make(draft(longText, edited));
    ASSERT_TRUE(record);
    const QString before = record->value(u"before"_s).toString();
    // 4000 characters plus the ellipsis.
    EXPECT_EQ(before.size(), 4001);
    EXPECT_TRUE(before.endsWith(u"…"));
}

TEST(CorrectionRecord, SavesSortedAndRemovesAnOlderRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(u".corrections.json"_s);
    auto d = draft(u"用 k 8 s 部署/上线"_s, u"用 k8s 部署/上线"_s);
    CorrectionRecord::save(CorrectionRecord::make(d), dir.path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Slashes and Chinese characters must be written as they are, not as JSON escapes.
    EXPECT_TRUE(bytes.contains("部署/上线"));
    EXPECT_LT(bytes.indexOf("\"after\""), bytes.indexOf("\"before\""));
    EXPECT_LT(bytes.indexOf("\"settled_by\""), bytes.indexOf("\"version\""));
    const auto parsed = parseJson(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->toObject().value(u"confirmed"_s).isNull());

    // Equal texts make no record, and saving that removes the file written above.
    CorrectionRecord::save(CorrectionRecord::make(draft(u"不变"_s, u"不变"_s)), dir.path());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
