/*
 * Checks the filter that keeps screen lines sharing a term with the transcript, either exactly or
 * nearly. The tests go from the outside in: whole calls of filter, then the hits that Index and
 * Matcher find for one line, then the folding, splitting and pinyin steps beneath them. An
 * infinite time budget is used where the result must not depend on the speed of the machine. Two
 * tests pass a finite budget, one to force the time limit and one to show that normal work stays
 * within it.
 */
#include "session/ScreenFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace quillon {
namespace {

using namespace ScreenFilter;

// One call of filter with its full outcome. Kept and dropped together must account for the lines,
// each in the order of the input.
struct FilterCase
{
    const char* name;
    QStringList lines;
    QString transcript;
    QStringList kept;
    QStringList dropped;
};

TEST(ScreenFilter, Cases)
{
    // A term has a limited number of lines to give. The exact word invoice carries one, so Invoice
    // archive is dropped although it holds the word too. The near word colour, for color, carries
    // three, so the fourth, Quit colour, is dropped. Both limits are separate: Foldr uses up a
    // near line of folder, and Folder view still gets the exact one. Length matters as well: for
    // card, the five letters of cards are near, while cart, also one edit away, is not.
    const FilterCase cases[] = {
        {"an exact term carries its first line only",
         {QStringLiteral("Invoice 42 preview"), QStringLiteral("Invoice archive"),
          QStringLiteral("Settings")},
         QStringLiteral("请把 invoice 发给我"),
         {QStringLiteral("Invoice 42 preview")},
         {QStringLiteral("Invoice archive"), QStringLiteral("Settings")}},
        {"a near term carries three lines",
         {QStringLiteral("Colour picker"), QStringLiteral("Open colour"),
          QStringLiteral("Colour settings"), QStringLiteral("Quit colour"), QStringLiteral("Help")},
         QStringLiteral("change the color"),
         {QStringLiteral("Colour picker"), QStringLiteral("Open colour"),
          QStringLiteral("Colour settings")},
         {QStringLiteral("Quit colour"), QStringLiteral("Help")}},
        {"joined neighbouring words",
         {QStringLiteral("Database docs"), QStringLiteral("Datebaze"), QStringLiteral("Backups")},
         QStringLiteral("把数据放到 data base 里"),
         {QStringLiteral("Database docs"), QStringLiteral("Datebaze")},
         {QStringLiteral("Backups")}},
        {"a near hit leaves the exact term alone",
         {QStringLiteral("Foldr"), QStringLiteral("Folder view")},
         QStringLiteral("打开 folder"),
         {QStringLiteral("Foldr"), QStringLiteral("Folder view")},
         {}},
        {"four units are never near four",
         {QStringLiteral("cart"), QStringLiteral("cards")},
         QStringLiteral("look at the card"),
         {QStringLiteral("cards")},
         {QStringLiteral("cart")}},
        {"an exact Chinese pair",
         {QStringLiteral("顶栏设置"), QStringLiteral("顶栏图标"), QStringLiteral("菜单")},
         QStringLiteral("顶栏的按钮点不动"),
         {QStringLiteral("顶栏设置")},
         {QStringLiteral("顶栏图标"), QStringLiteral("菜单")}},
        {"a near Chinese pair carries three lines",
         {QStringLiteral("顶栏设置"), QStringLiteral("顶栏图标"), QStringLiteral("顶栏颜色"),
          QStringLiteral("顶栏大小")},
         QStringLiteral("顶蓝的按钮点不动"),
         {QStringLiteral("顶栏设置"), QStringLiteral("顶栏图标"), QStringLiteral("顶栏颜色")},
         {QStringLiteral("顶栏大小")}},
        {"stop characters and stop words",
         {QStringLiteral("我们的产品"), QStringLiteral("可以试试")},
         QStringLiteral("我们觉得可以"),
         {},
         {QStringLiteral("我们的产品"), QStringLiteral("可以试试")}},
        {"latin scripts are filtered",
         {QStringLiteral("Einstellungen")},
         QStringLiteral("Öffne die Einstellungen"),
         {QStringLiteral("Einstellungen")},
         {}},
        {"numbers and symbols never stop filtering",
         {QStringLiteral("价格表")},
         QStringLiteral("价格 3.5 元，¥20"),
         {QStringLiteral("价格表")},
         {}},
        {"an empty transcript drops every line",
         {QStringLiteral("Anything")},
         QString(),
         {},
         {QStringLiteral("Anything")}},
        {"no lines", {}, QStringLiteral("hello there"), {}, {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An infinite budget rules out the time limit as a cause of unfiltered, so a failure here
        // points to the matching.
        const Result result = filter(c.lines, c.transcript, INFINITY);
        // Holds for the empty transcript and the empty list too. Having nothing to match counts as
        // filtering, and with an empty transcript it drops the line instead of letting it through.
        EXPECT_FALSE(result.unfiltered);
        EXPECT_EQ(result.keptLines(), c.kept);
        EXPECT_EQ(result.dropped, c.dropped);
        // The result keeps the complete input beside the split, and the lines passed by an
        // unfiltered result come from there.
        EXPECT_EQ(result.lines, c.lines);
    }
}

// For these scripts the filter does not try to match and lets the lines through, naming the script
// as the reason.
TEST(ScreenFilter, UnfilteredTranscripts)
{
    // The last row mixes Chinese, which is filtered, with Russian. One word group in an
    // unsupported script is enough to pass the whole transcript unfiltered.
    const struct
    {
        QString transcript;
        const char* reason;
    } cases[] = {
        {QStringLiteral("カーソル"), "kana_hangul"},
        {QStringLiteral("커서 열어 줘"), "kana_hangul"},
        {QStringLiteral("Открой настройки"), "cyrillic"},
        {QStringLiteral("Άνοιξε τις ρυθμίσεις"), "greek"},
        {QStringLiteral("افتح الإعدادات"), "arabic"},
        {QStringLiteral("פתח את ההגדרות"), "hebrew"},
        {QStringLiteral("सेटिंग्स खोलो"), "devanagari"},
        {QStringLiteral("เปิดการตั้งค่า"), "thai"},
        {QStringLiteral("打开设置，然后 нажми кнопку"), "cyrillic"},
    };
    const QStringList lines = {QStringLiteral("one"), QStringLiteral("two")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transcript.toStdString());
        const Result result = filter(lines, c.transcript, INFINITY);
        EXPECT_EQ(result.unfiltered, QString::fromLatin1(c.reason));
        // Both lists stay empty although the lines pass. Code that wants the lines to use must
        // therefore call keptLines(), which falls back to the whole input, and not read kept.
        EXPECT_TRUE(result.kept.empty());
        EXPECT_TRUE(result.dropped.empty());
        EXPECT_EQ(result.keptLines(), lines);
    }
    // Counterexamples: Chinese mixed with English, then Vietnamese and Turkish. The accented
    // letters of the last two are still Latin script, so they do not stop the filter.
    for (const QString& filtered : {QStringLiteral("打开 Settings 页面"),
                                    QStringLiteral("Mở cài đặt"), QStringLiteral("Ayarları aç")})
        EXPECT_FALSE(filter(lines, filtered, INFINITY).unfiltered) << filtered.toStdString();
}

// The line would match the transcript, so its passing proves little by itself. The reason and the
// empty kept list show that it passed for lack of time and not because of a hit.
TEST(ScreenFilter, ABudgetOfZeroPassesEveryLine)
{
    const QStringList lines = {QStringLiteral("Invoice")};
    const Result result = filter(lines, QStringLiteral("invoice"), 0);
    EXPECT_EQ(result.unfiltered, QStringLiteral("time_budget"));
    EXPECT_EQ(result.keptLines(), lines);
    EXPECT_TRUE(result.kept.empty());
}

TEST(ScreenFilter, TheFirstCallOfAThreadStillFilters)
{
    // A new thread builds its own transliterators for the Chinese readings.
    std::optional<Result> result;
    // Joining at once makes the result readable here without a lock. The thread exists only so
    // that nothing prepared by earlier tests on the main thread can help.
    std::thread([&result] {
        result = filter({QStringLiteral("GLM-4 model card"), QStringLiteral("顶栏设置")},
                        QStringLiteral("我们看一下 GLM 的结果"), 0.15);
    }).join();
    // Stops the test before the optional is dereferenced below.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->unfiltered, std::nullopt);
    // GLM is an exact word of both texts. The Chinese line shares no pair with the transcript, so
    // it is dropped, which an unfiltered pass would not do.
    EXPECT_EQ(result->keptLines(), QStringList{QStringLiteral("GLM-4 model card")});
}

// Builds everything afresh for one line, so cases cannot affect each other. The index comes from
// the transcript, and the line is then matched against it.
std::vector<Hit> hitsOf(const QString& line, const QString& transcript)
{
    Pinyin pinyin;
    const Index index = Index::build(transcript, pinyin);
    Matcher matcher(index, pinyin, INFINITY);
    return *matcher.hits(line);
}

TEST(ScreenFilterMatching, Hits)
{
    const struct
    {
        const char* name;
        QString line;
        QString transcript;
        // In the order they occur in the line. The term is the line's own word after folding, not
        // the transcript's, and the flag is true for a near match: düğme against dugmeye gives
        // dugme, true.
        std::vector<Hit> hits;
    } cases[] = {
        {"three-unit words only exactly",
         QStringLiteral("the abc and for teh"),
         QStringLiteral("the abc and for"),
         {{QStringLiteral("the"), false},
          {QStringLiteral("abc"), false},
          {QStringLiteral("and"), false},
          {QStringLiteral("for"), false}}},
        {"folded exact words",
         QStringLiteral("Menü Diseño Café İstanbul Kırmızı đặt"),
         QStringLiteral("menu diseno cafe istanbul kirmizi dat"),
         {{QStringLiteral("menu"), false},
          {QStringLiteral("diseno"), false},
          {QStringLiteral("cafe"), false},
          {QStringLiteral("istanbul"), false},
          {QStringLiteral("kirmizi"), false},
          {QStringLiteral("dat"), false}}},
        {"two edits at seven units",
         QStringLiteral("düğme"),
         QStringLiteral("dugmeye"),
         {{QStringLiteral("dugme"), true}}},
        {"a long folded word is not near a short one",
         QStringLiteral("Hauptstraße"),
         QStringLiteral("strasse"),
         {}},
        {"nor a different skeleton",
         QStringLiteral("Résumé"),
         QStringLiteral("send the summary"),
         {}},
        {"a near pair through a following character",
         QStringLiteral("转写改用本机，文字不经过整理直接贴出去"),
         QStringLiteral("不过如果本期的Whisper没有下载怎么办呢？"),
         {{QStringLiteral("本机"), true}}},
        {"a near pair by the initial",
         QStringLiteral("转写改用本机"),
         QStringLiteral("拒绝的话会 fall back 到本金的方案吗？"),
         {{QStringLiteral("本机"), true}}},
        {"the same pinyin",
         QStringLiteral("密钥"),
         QStringLiteral("我记得我是不是之前就给过你迷药？"),
         {{QStringLiteral("密钥"), true}}},
        {"a stop character passes over the pair",
         QStringLiteral("想让我发邮件问一下也可以"),
         QStringLiteral("炖一下吧。"),
         {}},
        {"能 is a stop character",
         QStringLiteral("这个功能是新做的"),
         QStringLiteral("这个功能的名字帮我改成英文的"),
         {}},
        {"a word twice gives two hits",
         QStringLiteral("folder folder"),
         QStringLiteral("folder"),
         {{QStringLiteral("folder"), false}, {QStringLiteral("folder"), false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison covers order, repeats and flags, so a near match reported as exact fails
        // too.
        EXPECT_EQ(hitsOf(c.line, c.transcript), c.hits);
    }
    // A pair found first keeps the triple that contains it out.
    const auto clipboard = hitsOf(QStringLiteral("剪贴板历史"), QStringLiteral("先放到剪切版里"));
    // Calling front() on an empty vector is undefined, so the test has to stop here if there are
    // no hits.
    ASSERT_FALSE(clipboard.empty());
    EXPECT_EQ(clipboard.front(), (Hit{QStringLiteral("剪贴"), true}));
    for (const Hit& hit : clipboard)
        EXPECT_NE(hit.term, QStringLiteral("剪贴板"));
    // The word shares its second character with the clipboard line above, but that is not enough
    // for a hit.
    EXPECT_TRUE(hitsOf(QStringLiteral("粘贴"), QStringLiteral("先放到剪切版里")).empty());
}

TEST(ScreenFilterText, FoldingWordsRunsAndPinyin)
{
    // Most letters keep their case, as in Strasse and Istanbul. The capitals Ł, Ø and Đ come out
    // in lower case, so callers cannot rely on the case of the result.
    EXPECT_EQ(foldAccents(QStringLiteral("Straße İstanbul Kırmızı Łódź Øre Đà tiếng")),
              QStringLiteral("Strasse Istanbul Kirmizi lodz ore da tieng"));
    // Words come out in lower case and the lone digit is left out, which is why GLM in a
    // transcript meets GLM-4 on the screen.
    EXPECT_EQ(
        words(QStringLiteral("GLM-4 model card")),
        (QStringList{QStringLiteral("glm"), QStringLiteral("model"), QStringLiteral("card")}));
    // Dropping the vowels gives color and colour the same skeleton, clr. The next check shows that
    // h and y go as well.
    EXPECT_EQ(skeleton(QStringLiteral("colour")), QStringLiteral("clr"));
    EXPECT_EQ(skeleton(QStringLiteral("rhythm")), QStringLiteral("rtm"));
    const auto runs = hanRuns(QStringLiteral("剪切版 a 好的"));
    // The elements are indexed next, so a wrong count must end the test.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), 3);
    Pinyin pinyin;
    // 栏 and 蓝 share the syllable lan, which is how 顶蓝 in a transcript finds 顶栏 in the cases above.
    for (const auto& [character, syllable] :
         {std::pair{"顶", "ding"}, {"栏", "lan"}, {"蓝", "lan"}, {"期", "qi"}, {"机", "ji"}})
        EXPECT_EQ(pinyin.syllable(QString::fromUtf8(character)), QString::fromLatin1(syllable));
    const Index index = Index::build(QStringLiteral("剪切版"), pinyin);
    EXPECT_EQ(index.bigrams, (QSet<QString>{QStringLiteral("剪切"), QStringLiteral("切版")}));
    EXPECT_EQ(index.pinyinBigrams,
              (QSet<QString>{QStringLiteral("jian qie"), QStringLiteral("qie ban")}));
    // The middle syllable is a wildcard, so three characters give one pattern that any middle one
    // fits, next to their two overlapping pairs.
    EXPECT_EQ(index.pinyinTrigrams, QSet<QString>{QStringLiteral("jian * ban")});
    // The pair zhi and zu shows that zh and z count as different initials, while zhi and zhu are
    // near. An empty syllable, with no reading to compare, does not match.
    const struct
    {
        const char* x;
        const char* y;
        bool near;
    } syllables[] = {{"qi", "ji", true},   {"jin", "ji", true}, {"zhi", "zhu", true},
                     {"zhi", "zu", false}, {"yi", "ya", true},  {"", "a", false}};
    for (const auto& s : syllables)
        EXPECT_EQ(pinyinNear(QString::fromLatin1(s.x), QString::fromLatin1(s.y)), s.near)
            << s.x << " " << s.y;
}

TEST(ScreenFilterMatching, BoundedDistance)
{
    // The index may stay empty because distance works on its arguments alone.
    Index index;
    Pinyin pinyin;
    Matcher matcher(index, pinyin, INFINITY);
    EXPECT_EQ(matcher.distance(u"kitten", u"sitting", 5), 3);
    // The true distance is 3. Past the limit of 1 the result only says that it was exceeded.
    EXPECT_EQ(matcher.distance(u"kitten", u"sitting", 1), 2);
    // Here the result is 3 and not limit + 1, so a caller must test for more than the limit and
    // not for one fixed value.
    EXPECT_EQ(matcher.distance(u"", u"abc", 1), 3);
    EXPECT_EQ(matcher.distance(u"abc", u"abc", 0), 0);
}

} // namespace
} // namespace quillon
