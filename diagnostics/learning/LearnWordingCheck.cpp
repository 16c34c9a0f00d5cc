#include "diagnostics/learning/LearnWordingCheck.h"

#include "core/Json.h"
#include "diagnostics/support/CaseLines.h"
#include "learning/learner/LearningSettler.h"
#include "learning/learner/NoticeTexts.h"
#include "pill/PillController.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "vocabulary/Vocabulary.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace quillon::diagnostics {

namespace {

using CorrectionRules::fixPair;
using FromTexts = QMap<QString, QString>;
using Fix = std::optional<std::pair<QString, QString>>;

const QString kSample = QStringLiteral("佐藤健太"); // a Japanese personal name of four kanji
const QString kRewrite = QStringLiteral("这一整句话都被改写成了别的样子，所以原来的那一段很长很长");
const QString kPasted = QStringLiteral("去看一下 JRM 的存档");
const QString kEdited = QStringLiteral("去看一下 GLM 的存档");

std::optional<JsonObject> tableOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Result<JsonValue> parsed = parseJson(file.readAll());
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    for (const JsonMember& member : parsed->toObject().members())
        if (!member.value.isString())
            return std::nullopt;
    return parsed->toObject();
}

// A two-argument text: both numbered placeholders, no other, and the term shows.
bool isFixFormat(const JsonObject& table, const QString& key)
{
    const std::optional<QString> text = table[key].stringValue();
    if (!text || !text->contains("%1$@") || !text->contains("%2$@"))
        return false;
    QString rest = *text;
    rest.remove("%1$@").remove("%2$@");
    return !rest.contains(u'%') && format(*text, {"Sofia", "Sophia"}).contains("Sophia");
}

QStringList tableProblems(const QString& name, const JsonObject& table)
{
    QStringList problems;
    for (const QString& key : {QStringLiteral("learn.askFix"), QStringLiteral("learn.addedFix")})
        if (!isFixFormat(table, key))
            problems.append(name + " " + key);
    if (table["capture.quote"].toString().split("%@").size() != 2)
        problems.append(name + " capture.quote");
    if (table.contains("capture.noted"))
        problems.append(name + " capture.noted 不用了");
    if (table["capture.help"].toString().isEmpty())
        problems.append(name + " capture.help");
    if (table.contains("learn.remember"))
        problems.append(name + " learn.remember 不用了");
    return problems;
}

// The learn notices as the shared pill's notices.
class PillNotices : public LearnNotices
{
public:
    explicit PillNotices(pill::PillController& pill)
        : m_pill(pill)
    {
    }
    void showNotice(LearnNotice notice) override
    {
        pill::PillNotice shown{
            .text = notice.text, .tag = notice.tag, .action = notice.actionTitle};
        if (notice.action)
            shown.perform = notice.action;
        shown.seconds = notice.seconds;
        shown.ask = notice.kind == LearnNotice::Kind::asked;
        shown.hold = notice.hold;
        shown.onShow = notice.onShow;
        m_pill.showNotice(std::move(shown));
    }
    bool hasNotice(int tag) const override { return m_pill.hasNotice(tag); }
    void dropNotice(int tag) override { m_pill.dropNotice(tag); }

private:
    pill::PillController& m_pill;
};

QString shownNotice(const pill::PillController& pill)
{
    const pill::PillPhase& phase = pill.model().phase;
    return phase.kind == pill::PillPhase::Kind::notice ? phase.text : QStringLiteral("无");
}

void checkNamingRules(int& failures)
{
    const QString ask = CorrectionRules::askNoticeText({"Sophia"}, {{"Sophia", "Sofia"}});
    const QString added = CorrectionRules::addedNoticeText({"Sophia"}, {{"Sophia", "Sofia"}});
    const auto fromIs = [](const Fix& fix, const QString& from) {
        return fix && fix->first == from;
    };
    // A case of one interface language only is neither printed nor counted under another.
    enum class Shown { always, underSimplifiedChinese };
    const struct
    {
        QString label;
        std::function<bool()> holds;
        Shown shown = Shown::always;
    } cases[] = {
        {"一个词、知道原来是 Sofia：说改过来的",
         [] {
             return fixPair({"Sophia"}, {{"Sophia", "Sofia"}}) == Fix({"Sofia", "Sophia"});
         }},
        {"两个词：照旧（“把 Sophia、GLM 加入词表？”）",
         [] {
             return !fixPair({"Sophia", "GLM"}, {{"Sophia", "Sofia"}, {"GLM", "JRM"}});
         }},
        {"不知道原来是什么：照旧", [] { return !fixPair({"Sophia"}, {}); }},
        {"原来的和改成的一样：照旧",
         [] {
             return !fixPair({"Sophia"}, {{"Sophia", "Sophia"}});
         }},
        {"原来的很长（整句改写）：照旧",
         [] {
             return !fixPair({"GLM"}, {{"GLM", kRewrite}});
         }},
        {"原来的跨行：照旧",
         [] {
             return !fixPair({"GLM"}, {{"GLM", "J\nRM"}});
         }},
        {"问：“" + ask + "” 加了：“" + added + "”",
         [&] {
             return ask == L("learn.askFix", {"Sofia", "Sophia"}) &&
                    added == L("learn.addedFix", {"Sofia", "Sophia"});
         }},
        {"中文：如实说（只是加进词表，不是替换规则）",
         [&] {
             return ask == "把 Sofia 改成了 Sophia，加进词表？" &&
                    added == "已加入词表：Sophia（刚才认成了 Sofia）";
         },
         Shown::underSimplifiedChinese},
        {"读音相近的中文：显示“这目前”，不是“这 目 前”",
         [&] {
             return fromIs(fixPair({kSample}, {{kSample, "这 目 前"}}), "这目前");
         }},
        {"知 普 → 显示“知普”",
         [&] {
             return fromIs(fixPair({"智谱"}, {{"智谱", "知 普"}}), "知普");
         }},
        {"拉丁字母的词之间照留空格（Open AI）",
         [&] {
             return fromIs(fixPair({"OpenAI"}, {{"OpenAI", "Open AI"}}), "Open AI");
         }},
        {"汉字旁边的空格去掉、韩文词之间的照留",
         [] {
             return CorrectionRules::tightenCJKSpaces("用 GLM 跑 一 下") == "用GLM跑一下" &&
                    CorrectionRules::tightenCJKSpaces("김 민수") == "김 민수";
         }},
        {"照旧的说法不变",
         [] {
             return CorrectionRules::askNoticeText({"A", "B"}, {}) ==
                    L("learn.ask", {QString("A" + L("clip.listSep") + "B")});
         }},
        {"自测用的换回原来的说法：对得上",
         [&] {
             return CorrectionRules::termInToast(added) == L("learn.added", {"Sophia"}) &&
                    CorrectionRules::termInToast(ask) == L("learn.ask", {"Sophia"}) &&
                    CorrectionRules::termInToast("别的提示") == "别的提示";
         }},
    };
    const bool simplifiedChinese = currentUILanguage() == u"zh-Hans";
    for (const auto& c : cases)
        if (c.shown == Shown::always || simplifiedChinese)
            printCase(c.holds(), c.label, failures);
}

void checkLiveLearner(int& failures)
{
    auto settings = std::make_shared<platform::MemoryDefaults>();
    const std::shared_ptr<VocabularyStore> isolated = VocabularyStore::isolatedForSelfCheck();
    {
        Vocabulary::ScopedReferences references(isolated, settings);
        auto pill = pill::PillController::make();
        auto settler = std::make_shared<LearningSettler>(
            LearningSettler::Collaborators{std::make_shared<PillNotices>(*pill), {}});
        const auto lists = [&] { return isolated->lists(); };

        settler->learnFromEdit(kPasted, kEdited, {kPasted});
        printCase(lists().terms == QStringList{"GLM"} &&
                      shownNotice(*pill) == L("learn.addedFix", {"JRM", "GLM"}),
                  "改对了：加进词表，说“" + shownNotice(*pill) + "”", failures);
        pill->runNoticeAction();
        printCase(lists().terms.isEmpty() && lists().rejected.contains("glm"),
                  QStringLiteral("点撤销：拿掉，记成撤销过的"), failures);

        pill->reset();
        settler->learnFromEdit(kPasted, kEdited, {kPasted});
        printCase(shownNotice(*pill) == L("learn.askFix", {"JRM", "GLM"}) &&
                      pill->model().noticeAction == L("learn.add") && pill->model().noticeProminent,
                  "撤销过的又改对：问“" + shownNotice(*pill) + "”+“" + pill->model().noticeAction +
                      "”",
                  failures);
        pill->runNoticeAction();
        const pill::PillPhase& phase = pill->model().phase;
        const QString done = phase.kind == pill::PillPhase::Kind::done ? phase.text : QString();
        printCase(lists().terms == QStringList{"GLM"} &&
                      done == L("learn.addedFix", {"JRM", "GLM"}),
                  "点了：加进词表，说“" + done + "”", failures);
        pill->reset();
    }
    VocabularyStore::discardIsolated(isolated);
}

} // namespace

const QStringList& shippedStringTables()
{
    static const QStringList tables = [] {
        QStringList names;
        for (const UILanguage& language : supportedUILanguages())
            names.append(language.code + QStringLiteral(".json"));
        return names;
    }();
    return tables;
}

bool StringTablesReport::ok() const
{
    return files == shippedStringTables().size() && problems.isEmpty();
}

StringTablesReport checkStringTables(const QString& folder)
{
    StringTablesReport report;
    QStringList names = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    names.sort();
    report.files = int(names.size());
    for (const QString& name : names) {
        const std::optional<JsonObject> table = tableOf(QDir(folder).filePath(name));
        if (!table)
            report.problems.append(name);
        else
            report.problems.append(tableProblems(name, *table));
    }
    for (const QString& shipped : shippedStringTables())
        if (!names.contains(shipped))
            report.problems.append(shipped);
    return report;
}

int runLearnWordingCheck(const QString& tablesFolder)
{
    int failures = 0;
    const StringTablesReport tables = checkStringTables(tablesFolder);
    printCase(tables.ok(),
              QString::number(tables.files) + " 种语言的新文案都在、占位符对 " +
                  quotedList(tables.problems),
              failures);
    checkNamingRules(failures);
    checkLiveLearner(failures);
    return finishCases(failures);
}

int runLearnWordingCheck()
{
    for (const QString& folder : i18nFolders())
        if (QDir(folder).exists())
            return runLearnWordingCheck(folder);
    return runLearnWordingCheck(QString());
}

} // namespace quillon::diagnostics
