#include "diagnostics/contribution/ContribRemovedCheck.h"

#include "contribution/CleanedEvents.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/StandardOutput.h"
#include "diagnostics/support/CaseLines.h"
#include "learning/CorrectionRecord.h"
#include "learning/SpokenParagraphs.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace quillon::diagnostics {

namespace {

using Contribute::CorrectionMarks;

constexpr qint64 kCopyLimitBytes = 1024 * 1024;

// The card as the result first showed it: six paragraphs, action lines among spoken ones.
const QString kPointing =
    QStringLiteral("> 指向 按钮「Invalid email (beta)」 (00:01, Safari, `%1/1.jpg`)");
const QString kClick = QStringLiteral("> 点击 (00:04, Safari, `%1/2.jpg`)");
const QString kFirstSentence = QStringLiteral("先说第一句");
const QString kPlainClick = QStringLiteral("> 点击 (00:05, Safari)");
const QString kSelection = QStringLiteral("> 划选 \"abc\" (00:07-00:08, Safari, `%1/3.jpg`)");
const QString kRewordedSelection =
    QStringLiteral("> 划选 abc 改了说明 (00:07-00:08, Safari, `%1/3.jpg`)");
const QString kSendSentence = QStringLiteral("把这一段发给助手");
const QString kEarlierLine = QStringLiteral("我以前写的一行");

const QByteArray kEvents =
    "{\"id\":1,\"kind\":\"point\",\"shot\":1,\"shown\":true,\"t\":1.2,\"x\":10,\"y\":20}\n"
    "{\"id\":2,\"kind\":\"click\",\"shot\":2,\"shown\":true,\"t\":3.5,\"x\":11,\"y\":21}\n"
    "{\"id\":3,\"kind\":\"click\",\"shown\":true,\"t\":5.1,\"x\":12,\"y\":22}\n"
    "{\"id\":4,\"kind\":\"drag\",\"shot\":3,\"shown\":true,\"t\":7,\"x\":13,\"y\":23}\n"
    "{\"id\":5,\"kind\":\"click\",\"shown\":false,\"t\":8,\"x\":14,\"y\":24}\n";

const QString kMarkedFirstLine = QStringLiteral(
    "{\"removed\":\"card\",\"id\":1,\"kind\":\"point\",\"shot\":1,\"shown\":true,\"t\":1.2,"
    "\"x\":10,\"y\":20}");

struct Paragraphs
{
    QString p1, p2, p3, p4, p5, p6, reworded;
};

Paragraphs paragraphsIn(const QString& folder)
{
    return {kPointing.arg(folder),
            kClick.arg(folder),
            kFirstSentence,
            kPlainClick,
            kSelection.arg(folder),
            kSendSentence,
            kRewordedSelection.arg(folder)};
}

QString joined(const QStringList& paragraphs)
{
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString cardText(const Paragraphs& p)
{
    return joined({p.p1, p.p2, p.p3, p.p4, p.p5, p.p6}) + u'\n';
}

QString fieldText(const Paragraphs& p)
{
    return joined({p.p3, p.p4, p.p5, p.p6});
}

void writeText(const QString& folder, const QString& name, const QString& text)
{
    (void)writeAtomically(QDir(folder).filePath(name), text.toUtf8());
}

void removeQuietly(const QString& path)
{
    (void)removeTree(path);
}

// The cleaned copy's lines, the copy removed; none without a copy.
QList<QByteArray> cleanedCopyLines(const QString& folder)
{
    const std::optional<QString> copy = Contribute::cleanEvents(folder, CorrectionMarks::on);
    if (!copy)
        return {};
    const Result<QByteArray> bytes = readRegularFile(*copy, kCopyLimitBytes, Links::Refuse);
    removeQuietly(*copy);
    if (!bytes)
        return {};
    return bytes->split('\n');
}

std::vector<JsonObject> cleanedEventLines(const QString& folder)
{
    std::vector<JsonObject> events;
    for (const QByteArray& line : cleanedCopyLines(folder)) {
        if (line.isEmpty())
            continue;
        if (const Result<JsonValue> parsed = parseJson(line); parsed && parsed->isObject())
            events.push_back(parsed->toObject());
    }
    return events;
}

QString listText(const std::vector<int>& ids)
{
    QStringList items;
    for (int id : ids)
        items.append(QString::number(id));
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

RemovedCheckVerdict idsVerdict(const std::vector<int>& ids, const std::vector<int>& expected)
{
    return {ids == expected, listText(ids)};
}

std::vector<int> cardIds(const QString& folder)
{
    return removedEventIds(QStringLiteral("card"), folder);
}

std::vector<int> fieldIds(const QString& folder)
{
    return removedEventIds(QStringLiteral("field"), folder);
}

void saveCorrectionFixture(const QString& after, bool confirmed, const QString& before,
                           const QString& folder)
{
    JsonObject record;
    record.insert(QStringLiteral("version"), 1);
    record.insert(QStringLiteral("confirmed"), confirmed);
    record.insert(QStringLiteral("before"), before);
    record.insert(QStringLiteral("after"), after);
    record.insert(QStringLiteral("changes"), JsonArray{});
    CorrectionRecord::save(record, folder);
}

enum class Confirmed { no, yes };

// A field case: the record of the paste of F edited into `after`, then the field ids.
RemovedCheckCase fieldCase(QString label, std::function<QStringList(const Paragraphs&)> after,
                           Confirmed confirmed, std::vector<int> expected)
{
    return {std::move(label),
            [after = std::move(after), confirmed, expected](const QString& folder) {
                const Paragraphs p = paragraphsIn(folder);
                saveCorrectionFixture(joined(after(p)), confirmed == Confirmed::yes, fieldText(p),
                                      folder);
                return idsVerdict(fieldIds(folder), expected);
            }};
}

QString removedEverywhere(QString text, const QString& paragraph)
{
    return text.remove(paragraph + QStringLiteral("\n\n"));
}

// The record the learner's own builder writes when tracking settles with `before` and `after`.
bool saveSettledRecord(const QString& folder, const QString& before, const QString& after)
{
    const WallTime now = currentClock().wallTime();
    CorrectionRecord::Draft draft;
    draft.before = before;
    draft.after = after;
    draft.chunks = CorrectionRules::speechParagraphs(cardText(paragraphsIn(folder)));
    draft.info = {folder, now, QStringLiteral("cleared")};
    draft.confirmed = true;
    draft.settledAt = now;
    const std::optional<JsonObject> record = CorrectionRecord::make(draft);
    CorrectionRecord::save(record, folder);
    return record.has_value();
}

QString trimmedCard(const QString& folder)
{
    return cardText(paragraphsIn(folder)).trimmed();
}

QString optionalText(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QStringLiteral("nil");
}

QString optionalText(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("nil");
}

RemovedCheckCase referenceCase(const QString& line, Contribute::ShotReference expected)
{
    return {QStringLiteral("认操作行：") + line, [line, expected](const QString&) {
                const Contribute::ShotReference found = Contribute::parseShotReference(line);
                const bool same = found.shot == expected.shot && found.time == expected.time;
                return RemovedCheckVerdict{same, u'(' + optionalText(found.shot) +
                                                     QStringLiteral(", ") +
                                                     optionalText(found.time) + u')'};
            }};
}

std::vector<RemovedCheckCase> cardCases()
{
    return {
        {QStringLiteral("没改过卡片：一条都不带 removed，被筛掉的不传"),
         [](const QString& folder) {
             const std::size_t lines = cleanedEventLines(folder).size();
             return RemovedCheckVerdict{cardIds(folder).empty() && lines == 4,
                                        QString::number(lines)};
         }},
        {QStringLiteral("删掉指向（有截图）和没截图的点击：这两条带 removed，换位置的不算"),
         [](const QString& folder) {
             const Paragraphs p = paragraphsIn(folder);
             writeText(folder, QStringLiteral("session.orig.md"), cardText(p));
             writeText(folder, QStringLiteral("session.md"), joined({p.p5, p.p2, p.p3, p.p6}));
             return idsVerdict(cardIds(folder), {1, 3});
         }},
        {QStringLiteral("带 removed 的那一行别的字段原样"),
         [](const QString& folder) {
             const QList<QByteArray> lines = cleanedCopyLines(folder);
             const auto first =
                 std::find_if(lines.cbegin(), lines.cend(),
                              [](const QByteArray& line) { return !line.isEmpty(); });
             const QString text = first == lines.cend() ? QString() : QString::fromUtf8(*first);
             return RemovedCheckVerdict{text == kMarkedFirstLine, text};
         }},
        {QStringLiteral("删了又放回去（撤销）：都不带"),
         [](const QString& folder) {
             writeText(folder, QStringLiteral("session.md"), cardText(paragraphsIn(folder)));
             const RemovedCheckVerdict verdict = idsVerdict(cardIds(folder), {});
             // From here on the card counts as untouched.
             removeQuietly(QDir(folder).filePath(QStringLiteral("session.orig.md")));
             return verdict;
         }},
    };
}

std::vector<RemovedCheckCase> fieldCases()
{
    return {
        {QStringLiteral("输入框里删掉没截图的点击：带 removed field"),
         [](const QString& folder) {
             const Paragraphs p = paragraphsIn(folder);
             saveCorrectionFixture(joined({p.p3, p.p5, p.p6}), true, fieldText(p), folder);
             const std::vector<int> field = fieldIds(folder);
             return RemovedCheckVerdict{field == std::vector<int>{3} && cardIds(folder).empty(),
                                        listText(field)};
         }},
        fieldCase(QStringLiteral("两行都删：都带 field"),
                  [](const Paragraphs& p) {
                      return QStringList{p.p3, p.p6};
                  },
                  Confirmed::yes, {3, 4}),
        fieldCase(QStringLiteral("改了一行的说明、截图还在：只算删掉的那行"),
                  [](const Paragraphs& p) {
                      return QStringList{p.p3, p.reworded, p.p6};
                  },
                  Confirmed::yes, {3}),
        fieldCase(QStringLiteral("记录没法确定改完了（confirmed false）：不标"),
                  [](const Paragraphs& p) {
                      return QStringList{p.p3, p.p6};
                  },
                  Confirmed::no, {}),
        fieldCase(QStringLiteral("整段清空（多半是发出去了）：不标"),
                  [](const Paragraphs&) { return QStringList{}; }, Confirmed::yes, {}),
    };
}

std::vector<RemovedCheckCase> cardAndFieldCases()
{
    return {
        {QStringLiteral("卡片里删了、输入框里也删了：算 card，输入框里另删的算 field"),
         [](const QString& folder) {
             const Paragraphs p = paragraphsIn(folder);
             saveCorrectionFixture(joined({p.p3, p.p6}), true, fieldText(p), folder);
             writeText(folder, QStringLiteral("session.orig.md"), cardText(p));
             writeText(folder, QStringLiteral("session.md"), joined({p.p1, p.p2, p.p3, p.p6}));
             const std::vector<int> card = cardIds(folder);
             const std::vector<int> field = fieldIds(folder);
             return RemovedCheckVerdict{card == std::vector<int>{3, 4} && field.empty(),
                                        QStringLiteral("card ") + listText(card) +
                                            QStringLiteral(" field ") + listText(field)};
         }},
        {QStringLiteral("第一句话上面的“指向”在修改记录之外：输入框里删了也看不出，不标"),
         [](const QString& folder) {
             writeText(folder, QStringLiteral("session.md"), cardText(paragraphsIn(folder)));
             const std::vector<int> field = fieldIds(folder);
             return RemovedCheckVerdict{std::find(field.begin(), field.end(), 1) == field.end(),
                                        listText(field)};
         }},
        {QStringLiteral("跟踪结算时写的修改记录里看得出来：删掉的那行带 field"),
         [](const QString& folder) {
             const QString before = kEarlierLine + u'\n' + trimmedCard(folder);
             const QString after = removedEverywhere(before, kPlainClick);
             const bool built = saveSettledRecord(folder, before, after);
             const std::vector<int> field = fieldIds(folder);
             return RemovedCheckVerdict{built && field == std::vector<int>{3}, listText(field)};
         }},
        {QStringLiteral(
             "删的是第一句话上面的“指向”：修改记录里没有（记录只记那几句话那一段），不标"),
         [](const QString& folder) {
             const QString before = trimmedCard(folder);
             const QString after = removedEverywhere(before, paragraphsIn(folder).p1);
             saveSettledRecord(folder, before, after);
             return idsVerdict(fieldIds(folder), {});
         }},
    };
}

std::vector<RemovedCheckCase> referenceCases()
{
    return {
        referenceCase(QStringLiteral("> 点击 按钮「OK」 (00:05, My App (Beta), "
                                     "`/home/Jo Ann (work)/.quillon/s/2.jpg`)"),
                      {2, std::nullopt}),
        referenceCase(QStringLiteral("> 点击 (00:05, Foo (Beta))"),
                      {std::nullopt, QStringLiteral("00:05")}),
        referenceCase(QStringLiteral("> 划选 \"a (b)\" (00:07-00:08, Safari)"),
                      {std::nullopt, QStringLiteral("00:07")}),
        referenceCase(kPointing.arg(QStringLiteral("/tmp/x")), {1, std::nullopt}),
        referenceCase(QStringLiteral("我们 (10:30 开会) 再说"), {std::nullopt, std::nullopt}),
    };
}

} // namespace

const std::vector<RemovedCheckCase>& removedCheckCases()
{
    static const std::vector<RemovedCheckCase> cases = [] {
        std::vector<RemovedCheckCase> all;
        for (auto group : {cardCases(), fieldCases(), cardAndFieldCases(), referenceCases()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return cases;
}

void writeRemovedCheckSession(const QString& folder)
{
    QDir().mkpath(folder);
    (void)writeAtomically(QDir(folder).filePath(QStringLiteral("events.jsonl")), kEvents);
    writeText(folder, QStringLiteral("session.md"), cardText(paragraphsIn(folder)));
}

std::vector<int> removedEventIds(const QString& kind, const QString& sessionFolder)
{
    std::vector<int> ids;
    for (const JsonObject& event : cleanedEventLines(sessionFolder)) {
        const JsonValue& id = event.value(QStringLiteral("id"));
        if (event.value(QStringLiteral("removed")) == JsonValue(kind) && id.isInteger())
            ids.push_back(int(id.toInteger()));
    }
    return ids;
}

QString removedCheckLine(const RemovedCheckCase& check, const RemovedCheckVerdict& verdict)
{
    return caseLine(verdict.passed, check.label) + QStringLiteral(" → ") + verdict.observed;
}

int runContribRemovedCheck()
{
    const QString folder =
        QDir(privateTempRoot())
            .filePath(QStringLiteral("quillon-removed-check-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    writeRemovedCheckSession(folder);
    bool allPassed = true;
    for (const RemovedCheckCase& check : removedCheckCases()) {
        const RemovedCheckVerdict verdict = check.run(folder);
        printLine(removedCheckLine(check, verdict));
        allPassed = allPassed && verdict.passed;
    }
    removeQuietly(folder);
    return allPassed ? 0 : 1;
}

} // namespace quillon::diagnostics
