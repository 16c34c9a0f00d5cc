/*
 * Runs the screen-text filter and the code that assembles its output over fixed inputs, and turns
 * each check into an outcome holding a verdict, a label and a detail text. Table rows and
 * hand-written cases go through small helpers that call the real filter with the polisher's own
 * limits, and screenFilterCases() gathers the results in a fixed order. The record cases write to
 * a per-process scratch folder, read the file back and remove the folder. The timed cases build
 * their text from a seeded generator, so the input repeats from run to run while the measured time
 * does not. The functions after the unnamed namespace are the shared part: the generator, the
 * click-event builder and the formatting of case lines, summaries and line differences.
 */
#include "diagnostics/screen/ScreenFilterCheck.h"

#include "core/Files.h"
#include "core/Json.h"
#include "core/Text.h"
#include "diagnostics/support/CaseLines.h"
#include "services/SessionFiles.h"
#include "session/ScreenParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace quillon::diagnostics {

namespace {

using TranscriptPolisher::ScreenParts;

// Both limits come from TranscriptPolisher, so the cases follow a change made there. The label of
// the cap case spells out 2,500 as text and has to be updated by hand.
constexpr double kFilterSeconds = TranscriptPolisher::kScreenFilterSeconds;
constexpr int kBudget = TranscriptPolisher::kScreenBudget;
constexpr double kTimedCaseLimitMs = 400;

// Drops the reason for an unfiltered result, so a caller that must tell "all lines matched" from
// "filter did not run" has to call ScreenFilter::filter itself, as unfilteredCase() does.
QStringList filterKeptLines(const QStringList& lines, const QString& transcript)
{
    return ScreenFilter::filter(lines, transcript, kFilterSeconds).keptLines();
}

// Puts the reason in front of the lines when the filter stood aside, and the number of kept lines
// when it ran, so a failed case shows which of the two happened.
QString outcomeText(const ScreenFilter::Result& result)
{
    if (result.unfiltered)
        return QStringLiteral("不筛（") + *result.unfiltered + QStringLiteral("） ") +
               quotedList(result.keptLines());
    return QStringLiteral("筛完了（留 ") + QString::number(result.kept.size()) +
           QStringLiteral(" 行） ") + quotedList(result.keptLines());
}

// The comparison is exact and ordered: an extra line, a missing line or a changed order fails the
// case. The kept lines become the detail, while the expected ones stay in the table.
ScreenCaseOutcome keptLinesCase(const QString& label, const QStringList& lines,
                                const QString& transcript, const QStringList& expected)
{
    const QStringList kept = filterKeptLines(lines, transcript);
    return {kept == expected, label, quotedList(kept)};
}

// ---- A. line matching ----

struct LineCase
{
    // Plain UTF-8 bytes, converted with fromUtf8() when the case runs.
    const char* label;
    QStringList lines;
    QString transcript;
    QStringList kept;
};

// The order of the lines matters, because the limits favour earlier ones. In the first row GLM
// occurs in two lines and the first is kept; in the Wispr row the fourth matching line, "Quit
// Wispr", falls to the limit of three and "Help" to having no match. In the Superbase row,
// "superbase" becomes "supabase" in two edits: e turns into a, and r goes.
const LineCase kLineCases[] = {
    {"一样的词只留第一行（够看出写法），无关的行去掉",
     {"GLM-4 model card", "GLM pricing", "Settings"},
     "我们看一下 GLM 的结果",
     {"GLM-4 model card"}},
    {"去掉元音一样（Wispr / Whisper）算相近，相近的最多留 3 行",
     {"Wispr Flow", "Open Wispr", "Wispr settings", "Quit Wispr", "Help"},
     "用 Whisper 做对比",
     {"Wispr Flow", "Open Wispr", "Wispr settings"}},
    {"相邻两个词连起来也算（super base → Superbase），拼写差两个以内的长词算相近（Supabase）",
     {"Superbase docs", "Supabase", "Postgres"},
     "把数据放到 super base 里",
     {"Superbase docs", "Supabase"}},
    {"五个字母差一个算相近（Cursr），一样的照留",
     {"Cursr", "Cursor IDE"},
     "在 Cursor 里打开",
     {"Cursr", "Cursor IDE"}},
    {"三个字的词也比（只要一样）",
     {"the and for", "abc"},
     "the abc and for",
     {"the and for", "abc"}},
    {"四个字母的词不按拼写相近算（Adam / Aidan 都不留）", {"Aiden", "Aidan"}, "问一下 Adam", {}},
    {"两个字一样：只留第一行", {"顶栏设置", "顶栏图标", "菜单"}, "顶栏的按钮点不动", {"顶栏设置"}},
    {"读音一样、字不一样（顶蓝 / 顶栏）算相近，最多 3 行",
     {"顶栏设置", "顶栏图标", "顶栏颜色", "顶栏大小"},
     "顶蓝的按钮点不动",
     {"顶栏设置", "顶栏图标", "顶栏颜色"}},
    {"三个字头尾读音一样（剪切版 / 剪贴板）算相近",
     {"剪贴板历史", "粘贴"},
     "先放到剪切版里",
     {"剪贴板历史"}},
    {"常用词（我们、可以）、带虚字的两个字不算", {"我们的产品", "可以试试"}, "我们觉得可以", {}},
};

// ---- B. and G.: one line kept or dropped ----

struct SingleLineCase
{
    QString transcript;
    QString line;
    // Selects both the expected result (the line itself or an empty list) and the word 留 or 丢 in
    // the label.
    bool kept;
    const char* note;
};

// The rows with false fix the limits of the matching: they expect the line to be dropped, so a
// looser sound rule or a shorter list of function words shows up here as a failure.
const SingleLineCase kNearSoundCases[] = {
    {"不过如果本期的Whisper没有下载怎么办呢？", "转写改用本机，文字不经过整理直接贴出去", true,
     "本期 / 本机：第一个字一样，第二个字韵母一样（i）"},
    {"拒绝的话会 fall back 到本金的方案吗？", "转写改用本机，文字不经过整理直接贴出去", true,
     "本金 / 本机：声母一样（j）"},
    {"我记得我是不是之前就给过你迷药？", "上线后需要你在 Vercel 里加 Groq 密钥", true,
     "迷药 / 密钥：拼音一样（原来的规则）"},
    {"炖一下吧。", "想让我发邮件问一下也可以", false, "炖 / 问不同音、“一”是虚字：筛选管不到"},
    {"这个功能的名字帮我改成英文的", "这个功能是用 TypeLess 做的，你看一下", false,
     "“能”是虚字，虚字表不改"},
    {"今天先这样吧。", "本期更新内容", false, "转写里没有“本”字：两字近音不能误触发"},
};

// Transcripts are mostly typed without the accents the screen line carries, so a match depends on
// both sides being folded. The last two rows guard the other direction: "strasse" is the tail of
// "hauptstrasse" but not a whole word of the line, and "resume" must not be taken for "summary".
const SingleLineCase kAccentCases[] = {
    {"frag Herrn Wustrel", "Café Wüstrel GmbH", true, "德语 ü：Wüstrel / Wustrel"},
    {"dile al senor velirez", "Señor Velírez llamó", true, "西班牙语 ñ、í"},
    {"ça marche au cafe du coin", "Réservation Café", true, "法语 é"},
    {"gui cho Thien nhe", "Thiễn Văn Lân", true, "越南文 ễ（叠了两个附加符号）"},
    {"istanbul toplantisi", "İstanbul ofisi", true, "土耳其文 İ（小写后是 i 加一点）"},
    {"kirmizi dugmeye bas", "Kırmızı düğme", true, "土耳其文 ı（没有点的 i）、ü、ğ"},
    {"die strasse ist gesperrt", "Hauptstraße 5", false,
     "ß → ss 之后是 hauptstrasse，和 strasse 不是同一个词，也不算相近"},
    {"send the summary", "Résumé template", false, "去掉重音不会造出不相干的匹配"},
};

// Takes the table by reference to its array, so N is deduced and a new row needs no count changed
// anywhere. Outcomes are appended in table order.
template<std::size_t N>
void appendSingleLineCases(const QString& prefix, const SingleLineCase (&cases)[N],
                           std::vector<ScreenCaseOutcome>& out)
{
    for (const SingleLineCase& c : cases) {
        const QString label = prefix + (c.kept ? QStringLiteral("留") : QStringLiteral("丢")) +
                              QStringLiteral("：") + QString::fromUtf8(c.note);
        out.push_back(keptLinesCase(label, {c.line}, c.transcript,
                                    c.kept ? QStringList{c.line} : QStringList{}));
    }
}

// ---- C. sound classes ----

ScreenCaseOutcome pinyinCase()
{
    // The pair zhi-zu must be false: if the initial were cut as z instead of zh, both would start
    // with z and count as near. The pair with an empty string expects that nothing is near to it.
    const struct
    {
        const char* x;
        const char* y;
        bool near;
    } pairs[] = {{"qi", "ji", true},   {"jin", "ji", true}, {"zhi", "zhu", true},
                 {"zhi", "zu", false}, {"yi", "ya", true},  {"", "ji", false}};
    bool held = true;
    // One outcome covers all pairs. After the first mismatch the && skips the remaining calls, and
    // the detail stays empty, so a failure does not say which pair broke.
    for (const auto& pair : pairs)
        held = held && ScreenFilter::pinyinNear(QString::fromLatin1(pair.x),
                                                QString::fromLatin1(pair.y)) == pair.near;
    return {held,
            QStringLiteral("声母 / 韵母：qi-ji 韵母一样，jin-ji 声母一样，zhi-zu 都不一样（zh "
                           "先认，不当成 z），y 算声母"),
            {}};
}

// ---- D. the screen parts ----

const QStringList kShotTexts = {QStringLiteral("Slack — 产品群\n顶栏设置\n完全无关的一行字"),
                                QStringLiteral("另一张截图上的字")};
// Shares 顶栏 with one line of the first screenshot and nothing with the other lines, which gives
// one kept and two dropped lines in the cases below.
const QString kSentence = QStringLiteral("顶栏的按钮点不动");

// The window title is repeated as the first line of kShotTexts, so the removal of duplicates has
// something to remove. The element is given as 按钮「发送」, while the structured line expected from it
// is the bare 发送.
std::vector<InputEvent> assemblyEvents()
{
    return {makeClickEvent(QStringLiteral("Slack — 产品群"), std::nullopt, std::nullopt),
            makeClickEvent(std::nullopt, QStringLiteral("按钮「发送」"),
                           QStringLiteral("选中的那句话"))};
}

// Fixes the budget and time limit, so the cases differ just in events, screenshot texts and
// sentences.
ScreenParts partsOf(const std::vector<InputEvent>& events, const QStringList& shotTexts,
                    const QStringList& sentences)
{
    return TranscriptPolisher::screenParts(events, shotTexts, sentences, kBudget, kFilterSeconds);
}

QString capFixtureLine(int n)
{
    return QStringLiteral("GLM") + QString::number(n) + u' ' + QString(100, u'x');
}

// Names the same number as the matching capFixtureLine(), so each long line has a sentence of its
// own to be matched by, and the one-line limit for a repeated word is not what shortens the text.
QString capFixtureSentence(int n)
{
    return QStringLiteral("说 GLM") + QString::number(n);
}

// Each group of checks needs its own call of partsOf(); the first result is reused for the order
// of the lines, the joined text, the dropped lines and the expected value of the case without
// screenshots.
void appendAssemblyCases(std::vector<ScreenCaseOutcome>& out)
{
    const ScreenParts parts = partsOf(assemblyEvents(), kShotTexts, {kSentence});
    const QStringList structLines = {QStringLiteral("Slack — 产品群"), QStringLiteral("发送"),
                                     QStringLiteral("选中的那句话")};
    // These are the screenshot lines before filtering but after duplicates are removed, so the two
    // unrelated lines are still expected here and disappear only from parts.text.
    const QStringList ocrLines = {QStringLiteral("顶栏设置"), QStringLiteral("完全无关的一行字"),
                                  QStringLiteral("另一张截图上的字")};
    out.push_back({parts.structLines == structLines && parts.ocrLines == ocrLines,
                   QStringLiteral("结构化的行在前、截图文字里和它们重复的行去掉"),
                   quotedList(parts.structLines) + u' ' + quotedList(parts.ocrLines)});
    out.push_back({parts.text == QStringLiteral("Slack — 产品群\n发送\n选中的那句话\n顶栏设置"),
                   QStringLiteral("窗口标题、元素名、选中的文字全留，截图文字只留有关的"),
                   parts.text});
    const QStringList dropped = {QStringLiteral("完全无关的一行字"),
                                 QStringLiteral("另一张截图上的字")};
    out.push_back({parts.filter.dropped == dropped, QStringLiteral("去掉的行按原来的顺序记下"),
                   quotedList(parts.filter.dropped)});

    // With no sentences there is nothing to match against, so no screenshot line may get through,
    // while the structured lines do not depend on the transcript.
    const ScreenParts silent = partsOf(assemblyEvents(), kShotTexts, {});
    out.push_back({silent.text == QStringLiteral("Slack — 产品群\n发送\n选中的那句话"),
                   QStringLiteral("转写是空的：只发窗口标题、元素名、选中的文字"), silent.text});

    // The events are the same as for parts, so parts.structLines joined within the budget is
    // exactly what the text must be when no screenshot adds to it.
    const ScreenParts noShots = partsOf(assemblyEvents(), {}, {kSentence});
    out.push_back({noShots.text == TranscriptPolisher::joinWithinBudget(parts.structLines, kBudget),
                   QStringLiteral("没有截图文字：和以前一样"), noShots.text});

    QStringList capLines;
    QStringList capSentences;
    for (int n = 1; n <= 40; ++n) {
        capLines.append(capFixtureLine(n));
        capSentences.append(capFixtureSentence(n));
    }
    const ScreenParts capped = partsOf({}, {capLines.join(u'\n')}, capSentences);
    // Counts graphemes, not UTF-16 units, to measure the text as a reader would count its
    // characters.
    const qsizetype length = text::graphemeCount(capped.text);
    // Starting with "GLM1 " shows that the cut takes lines from the end and leaves the first in
    // place; the missing final line break shows that no separator is left behind by a line that
    // did not fit.
    out.push_back({length <= kBudget && capped.text.startsWith(QStringLiteral("GLM1 ")) &&
                       !capped.text.endsWith(u'\n'),
                   QStringLiteral("筛完照旧最多 2,500 字（放不下的整行不要）"),
                   QString::number(length)});
}

// ---- E. and J.: the record beside a session ----

QString scratchFolder(const QString& prefix)
{
    // The process id in the name keeps two runs at the same time from sharing a folder. The caller
    // removes the folder with removeTree() once it has read what it needs.
    const QString folder =
        QDir(privateTempRoot())
            .filePath(prefix + QString::number(QCoreApplication::applicationPid()));
    QDir().mkpath(folder);
    return folder;
}

// A missing file, one that cannot be read within the size limit, broken JSON and a top-level value
// that is not an object all give an empty object. Callers need no error path: their key lookups
// find nothing and the case fails.
JsonObject readRecord(const QString& folder)
{
    const Result<QByteArray> read = readRegularFile(
        QDir(folder).filePath(SessionFiles::kScreenFilter), SessionFiles::kTextFileLimitBytes);
    const Result<JsonValue> parsed = read ? parseJson(*read) : Result<JsonValue>(Error{});
    return parsed && parsed->isObject() ? parsed->toObject() : JsonObject{};
}

// A missing key gives false, because the null pointer from find() is tested before it is
// dereferenced.
bool isInteger(const JsonObject& record, const char* key, std::int64_t expected)
{
    const JsonValue* value = record.find(QString::fromLatin1(key));
    return value && exactInteger(*value) == expected;
}

// Sorted keys give the same detail text for the same record, whatever order the keys were written
// in.
QString recordText(const JsonObject& record)
{
    return QString::fromUtf8(writeJson(record, {.sortedKeys = true}));
}

ScreenCaseOutcome recordCase()
{
    const QString folder = scratchFolder(QStringLiteral("quillon-screen-filter-"));
    TranscriptPolisher::writeFilterJSON(folder, partsOf(assemblyEvents(), kShotTexts, {kSentence}));
    const JsonObject record = readRecord(folder);
    // The record is already in memory, so the folder can go before the checks and is removed
    // whether or not they pass.
    removeTree(folder);

    const JsonValue* dropped = record.find(QStringLiteral("dropped"));
    const JsonValue* kept = record.find(QStringLiteral("kept"));
    // Checks run from the outside in: front() needs a non-empty array, and the lookup of "terms"
    // needs an object. The value must be exactly one term, "=顶栏".
    const bool firstKeptTerms = kept && kept->isArray() && !kept->toArray().empty() &&
                                kept->toArray().front().isObject() &&
                                kept->toArray().front()[QStringLiteral("terms")] ==
                                    JsonValue(JsonArray{QStringLiteral("=顶栏")});
    // Of the three screenshot lines left after duplicates are removed, 顶栏设置 is kept and two are
    // dropped, hence 1 and 2. Structured lines are not part of these counts.
    return {isInteger(record, "kept_lines", 1) && isInteger(record, "dropped_lines", 2) &&
                dropped && dropped->isArray() && dropped->toArray().size() == 2 && firstKeptTerms,
            QStringLiteral(".screen-filter.json：数目、留下的行和命中的词、去掉的行"),
            recordText(record)};
}

// The two steps share one folder and must run in this order: the first leaves a record on disk,
// and the second has to delete it. Without the first write, the check that the file is gone would
// hold without proving anything.
void appendUnfilteredRecordCases(std::vector<ScreenCaseOutcome>& out)
{
    const QString folder = scratchFolder(QStringLiteral("quillon-screen-record-"));
    const QString recordPath = QDir(folder).filePath(SessionFiles::kScreenFilter);
    TranscriptPolisher::writeFilterDump(
        partsOf({}, {QStringLiteral("カーソル エディタ")}, {QStringLiteral("カーソル")}), folder);
    const JsonObject record = readRecord(folder);
    const JsonValue* unfiltered = record.find(QStringLiteral("unfiltered"));
    // An unfiltered result still reports its lines as kept, so the single kana line counts as 1.
    out.push_back(
        {unfiltered &&
             unfiltered->stringValue() == QString::fromLatin1(ScreenFilter::kKanaHangul) &&
             isInteger(record, "kept_lines", 1),
         QStringLiteral(".screen-filter.json 记下没筛的原因"), recordText(record)});

    TranscriptPolisher::writeFilterDump(partsOf({}, {}, {QStringLiteral("说了话")}), folder);
    out.push_back({!QFileInfo::exists(recordPath),
                   QStringLiteral("这次没有截图文字：旧的 .screen-filter.json 删掉"),
                   {}});
    removeTree(folder);
}

// ---- F. and H.: what is not filtered ----

ScreenCaseOutcome unfilteredCase(const QString& label, const QStringList& lines,
                                 const QString& transcript, const QString& reason)
{
    // Both halves matter: the reason must be the expected one, and the lines must come back
    // complete and in order. A filter that ran gives no reason, which never equals the expected
    // text.
    const ScreenFilter::Result result = ScreenFilter::filter(lines, transcript, kFilterSeconds);
    return {result.unfiltered == reason && result.keptLines() == lines, label, outcomeText(result)};
}

// The last transcript mixes Chinese with Cyrillic and still expects "cyrillic", so text in a
// script the filter does handle must not hide one it does not.
void appendScriptCases(std::vector<ScreenCaseOutcome>& out)
{
    const struct
    {
        QString transcript;
        const char* reason;
    } scripts[] = {
        {"Открой настройки", "cyrillic"},
        {"Άνοιξε τις ρυθμίσεις", "greek"},
        {"افتح الإعدادات", "arabic"},
        {"פתח את ההגדרות", "hebrew"},
        {"सेटिंग्स खोलो", "devanagari"},
        {"เปิดการตั้งค่า", "thai"},
        {"打开设置，然后 нажми кнопку", "cyrillic"},
    };
    // Neither line relates to the transcripts, so if the filter ran by mistake it would drop lines
    // and the case would fail on them too.
    const QStringList lines = {QStringLiteral("Settings"), QStringLiteral("完全无关的一行")};
    for (const auto& script : scripts)
        out.push_back(
            unfilteredCase(QStringLiteral("说的是 ") + QString::fromLatin1(script.reason) +
                               QStringLiteral("：不筛，记下文字（") + script.transcript + u'）',
                           lines, script.transcript, QString::fromLatin1(script.reason)));

    // These guard against the script test reaching too far: accented Latin letters, digits,
    // punctuation and the ¥ sign must not stop the filter. Just the fact that it ran is checked,
    // not which lines it kept.
    const QString filteredTranscripts[] = {"打开 Settings 页面", "Öffne die Einstellungen",
                                           "Mở cài đặt", "Ayarları aç", "价格 3.5 元，¥20"};
    for (const QString& transcript : filteredTranscripts) {
        const ScreenFilter::Result result =
            ScreenFilter::filter({QStringLiteral("Settings")}, transcript, kFilterSeconds);
        out.push_back(
            {!result.unfiltered,
             QStringLiteral("说的是中文 / 拉丁字母（") + transcript + QStringLiteral("）：照常筛"),
             outcomeText(result)});
    }
}

// Covers letters that need their own replacement: ß, ı, Ł, Ø and Đ have no canonical decomposition
// in Unicode, so stripping combining marks would leave them as they are. The expected text has
// mixed case on purpose: "Strasse" keeps its capital, while Łódź becomes "lodz".
ScreenCaseOutcome foldAccentsCase()
{
    return {ScreenFilter::foldAccents(u"Straße İstanbul Kırmızı Thiễn Łódź Øre Đà") ==
                QStringLiteral("Strasse Istanbul Kirmizi Thien lodz ore da"),
            QStringLiteral("foldAccents：ß → ss、İ → I、ı → i、ễ → e、Ł → l、Ø → o、Đ → "
                           "d（换掉的几个都给小写，后面本来就转小写）"),
            {}};
}

// ---- I. time budget ----

const QString kCommonCharacters = QStringLiteral(
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子"
    "说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机"
    "当"
    "使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反"
    "你"
    "明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五"
    "果"
    "料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运"
    "农"
    "指几九区强放决西被干做必战先回则任取据处府研需");

struct TimedFilter
{
    ScreenFilter::Result result;
    double milliseconds = 0;
};

// The input is built before the clock starts, so the time covers the filter call and not the
// making of the text.
TimedFilter timedFilter(const QStringList& lines, const QString& transcript)
{
    const double start = ScreenFilter::monotonicSeconds();
    ScreenFilter::Result result = ScreenFilter::filter(lines, transcript, kFilterSeconds);
    return {std::move(result), (ScreenFilter::monotonicSeconds() - start) * 1000};
}

// The ending of a timed case's label.
QString timedOutcome(const TimedFilter& timed)
{
    // The cast cuts off the fraction, so 399.9 shows as 399 in the label; the detail text keeps
    // one decimal.
    const QString ms =
        QString::number(std::int64_t(timed.milliseconds)) + QStringLiteral(" 毫秒，");
    // Any reason is worded as a timeout here, since the timed inputs consist of a to z or common
    // Chinese characters.
    if (timed.result.unfiltered)
        return ms + QStringLiteral("超时，不筛");
    return ms + QStringLiteral("筛完了（留 ") + QString::number(timed.result.kept.size()) +
           QStringLiteral(" 行）");
}

void appendTimedCases(std::vector<ScreenCaseOutcome>& out)
{
    // One generator serves both sizes and its state runs on, so changing the counts of the first
    // pair, or the order in which words and lines are drawn, also changes the text of the second.
    SeededText latin{42};
    for (const auto& [lineCount, wordCount] : {std::pair{2000, 1500}, std::pair{5000, 3000}}) {
        QStringList words;
        for (int i = 0; i < wordCount; ++i)
            words.append(latin.word());
        QStringList lines;
        for (int i = 0; i < lineCount; ++i)
            lines.append(latin.line());
        const TimedFilter timed = timedFilter(lines, words.join(u' '));
        // How far the filter gets depends on the machine, so two results are accepted: it
        // finished, or it gave up for lack of time and returned every line. Stopping halfway with
        // some lines lost is a failure.
        const bool finishedOrGaveUp =
            !timed.result.unfiltered ||
            (timed.result.unfiltered == QString::fromLatin1(ScreenFilter::kTimeBudget) &&
             timed.result.keptLines() == lines);
        out.push_back({finishedOrGaveUp,
                       QString::number(lineCount) + QStringLiteral(" 行截图文字 × ") +
                           QString::number(wordCount) + QStringLiteral(" 个不同的词：") +
                           timedOutcome(timed),
                       QString::number(timed.milliseconds, 'f', 1) + QStringLiteral(" 毫秒 ") +
                           outcomeText(timed.result).left(200),
                       timed.milliseconds});
    }

    // A fresh generator with its own seed keeps this text independent of the Latin cases above.
    SeededText chinese{7};
    const QString transcript = chinese.text(3000, kCommonCharacters);
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines.append(chinese.text(30, kCommonCharacters));
    const TimedFilter timed = timedFilter(lines, transcript);
    // The verdict is fixed to true, so the outcome rests on the time limit applied in passed().
    // The input is 5,000 lines of 30 characters, 150,000 in all.
    out.push_back({true,
                   QStringLiteral("5000 行汉字截图文字 × 3000 字的转写：") + timedOutcome(timed),
                   QString::number(timed.milliseconds, 'f', 1) + QStringLiteral(" 毫秒"),
                   timed.milliseconds});

    // A budget of 0 seconds has run out at once, which tests giving up without depending on the
    // speed of the machine. "Settings" would be dropped by a filter that ran, so its presence
    // shows that all lines were kept.
    const QStringList budgetLines = {QStringLiteral("GLM pricing"), QStringLiteral("Settings")};
    const ScreenFilter::Result exhausted =
        ScreenFilter::filter(budgetLines, QStringLiteral("看一下 GLM"), 0);
    out.push_back({exhausted.unfiltered == QString::fromLatin1(ScreenFilter::kTimeBudget) &&
                       exhausted.keptLines() == budgetLines,
                   QStringLiteral("超过时间：全留，记下原因"), outcomeText(exhausted)});
}

} // namespace

// An outcome without a time is decided by held alone. With a time, both must be met, and the limit
// is exclusive: exactly 400 ms fails.
bool ScreenCaseOutcome::passed() const
{
    return held && (!milliseconds || *milliseconds < kTimedCaseLimitMs);
}

// A linear congruential step; the unsigned 64-bit arithmetic wraps around, which is well defined
// in C++. The low bits of such a generator repeat after short periods, so the callers shift them
// away before use.
void SeededText::step()
{
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
}

// Takes one step per word and cuts length and letters from the same state. The length is 4 to 9;
// the letter shifts go 8, 13, 18 and so on up to 48 for the ninth letter, which stays below the 64
// bits available. A longer maximum length has to respect that bound.
QString SeededText::word()
{
    step();
    const int length = int((state >> 33) % 6) + 4;
    QString word;
    for (int i = 0; i < length; ++i)
        word.append(QChar(u'a' + char16_t((state >> (5 * i + 8)) % 26)));
    return word;
}

// Eight words of 4 to 9 letters with seven spaces, so a line has 39 to 79 characters.
QString SeededText::line()
{
    QStringList words;
    for (int i = 0; i < 8; ++i)
        words.append(word());
    return words.join(u' ');
}

// Takes one step per character. The set must not be empty, because its size is the divisor, and it
// must hold characters of a single UTF-16 unit, because at() would otherwise pick half of a
// surrogate pair.
QString SeededText::text(int count, const QString& characters)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        step();
        text.append(characters.at(qsizetype((state >> 33) % std::uint64_t(characters.size()))));
    }
    return text;
}

// An absent value stays absent in the event and is not turned into an empty string. The kind is
// always click.
InputEvent makeClickEvent(const std::optional<QString>& window,
                          const std::optional<QString>& element,
                          const std::optional<QString>& selectedText)
{
    InputEvent event;
    event.kind = InputEvent::Kind::click;
    event.window = window;
    event.element = element;
    event.selectedText = selectedText;
    return event;
}

// The order here is the order of the output; the timed cases sit near the end, before the last
// record cases. A new group has to be added here to run at all.
std::vector<ScreenCaseOutcome> screenFilterCases()
{
    std::vector<ScreenCaseOutcome> out;
    for (const LineCase& c : kLineCases)
        out.push_back(keptLinesCase(QString::fromUtf8(c.label), c.lines, c.transcript, c.kept));
    appendSingleLineCases(QStringLiteral("两字近音 "), kNearSoundCases, out);
    out.push_back(pinyinCase());
    appendAssemblyCases(out);
    out.push_back(recordCase());
    out.push_back(unfilteredCase(QStringLiteral("说的是日文（カーソル）：不筛，截图文字全留"),
                                 {QStringLiteral("カーソル エディタ"), QStringLiteral("メニュー")},
                                 QStringLiteral("カーソル"),
                                 QString::fromLatin1(ScreenFilter::kKanaHangul)));
    out.push_back(unfilteredCase(QStringLiteral("说的是韩文：不筛"),
                                 {QStringLiteral("커서 편집기")}, QStringLiteral("커서 열어 줘"),
                                 QString::fromLatin1(ScreenFilter::kKanaHangul)));
    appendSingleLineCases(QStringLiteral("重音 "), kAccentCases, out);
    out.push_back(foldAccentsCase());
    appendScriptCases(out);
    appendTimedCases(out);
    appendUnfilteredRecordCases(out);
    return out;
}

// The detail appears for failed cases only, but the space before it is added either way, so the
// line of a passed case ends in a space.
QString screenCaseLine(const ScreenCaseOutcome& outcome)
{
    return caseLine(outcome.passed(), outcome.label) + u' ' +
           (outcome.passed() ? QString() : outcome.detail);
}

// With failures the total is left out: 3 failures give "3 个不符合预期", while 12 cases without one give
// "全部符合预期（12 个）".
QString screenSummaryLine(int cases, int failures)
{
    if (failures > 0)
        return QString::number(failures) + QStringLiteral(" 个不符合预期");
    return QStringLiteral("全部符合预期（") + QString::number(cases) + QStringLiteral(" 个）");
}

QString firstDifferingLine(const QStringList& produced, const QStringList& reference)
{
    const qsizetype count = std::max(produced.size(), reference.size());
    const QString none = QStringLiteral("（没有）");
    for (qsizetype i = 0; i < count; ++i) {
        const QString ours = i < produced.size() ? produced[i] : none;
        const QString theirs = i < reference.size() ? reference[i] : none;
        // The index tests are needed beside the text comparison, because a real line could read
        // （没有） and would then look equal to the placeholder for a missing one.
        if (i >= produced.size() || i >= reference.size() || ours != theirs)
            return QStringLiteral("第 ") + QString::number(i + 1) + QStringLiteral(" 行：App「") +
                   ours + QStringLiteral("」 参考「") + theirs + QStringLiteral("」");
    }
    return {};
}

} // namespace quillon::diagnostics
