/*
 * Turns compact literal texts into lookup tables: words are cut at spaces and line feeds, other
 * texts into single characters. The public functions hand out references to function-local
 * statics, which C++ initialises once even when several threads arrive together, so callers can
 * hold on to a reference without copying it. Lookups are exact: the English entries are lower
 * case, and a capitalised word is not found unless the caller lowers it first. Irregular forms are
 * reached through group numbers, and two forms belong together when their number sets share a
 * member.
 */
#include "learning/CorrectionTables.h"

#include "learning/LanguageHelpers.h"
#include "learning/RuleText.h"
#include "learning/Tokenizer.h"

#include <QRegularExpression>

#include <algorithm>

namespace quillon::CorrectionRules {
namespace {

QStringList wordsOf(const QString& source)
{
    // Line feeds count as separators because the longer texts are broken into lines for layout.
    // Skipping empty parts keeps an empty string out of the tables, even if a text starts or ends
    // with a separator.
    return source.split(QRegularExpression(QStringLiteral("[ \\n]+")), Qt::SkipEmptyParts);
}

QSet<QString> wordSet(const QString& source)
{
    // The list needs a name of its own: begin() and end() must come from the same container, which
    // two calls to wordsOf() would not give.
    const QStringList words = wordsOf(source);
    return QSet<QString>(words.begin(), words.end());
}

// Nothing is treated as a separator here, so a space or line feed added to a source text for
// layout would become an entry.
QSet<QString> characterSet(const QString& source)
{
    const QStringList list = characters(source);
    return QSet<QString>(list.begin(), list.end());
}

struct IrregularForms
{
    // A set and not a single number, because one spelling can belong to several words: "lay"
    // stands both beside "lie" and beside "laid".
    QHash<QString, QSet<int>> groupsByForm;
    // While the table is being built this is the number of the next group; afterwards it is the
    // total, so valid numbers run from 0 to groupCount - 1.
    int groupCount = 0;
};

// Groups are numbered in source order. "go goes went gone" is the fourth, so each of its four
// forms maps to a set holding 3, and comparing the sets of "went" and "gone" shows they are
// related.
const IrregularForms& irregularForms()
{
    static const IrregularForms table = [] {
        IrregularForms forms;
        const QStringList groups = splitGroups(
            QStringLiteral(u"be is am are was were been being|have has had|do does did done|go "
                           u"goes went gone|run ran|come came|become became\n"
                           u"see saw seen|take took taken|give gave given|get got gotten|make "
                           u"made|say said|know knew known|think thought\n"
                           u"tell told|find found|buy bought|bring brought|write wrote written|eat "
                           u"ate eaten|begin began begun|drink drank drunk\n"
                           u"swim swam swum|sing sang sung|ring rang rung|speak spoke spoken|break "
                           u"broke broken|choose chose chosen\n"
                           u"drive drove driven|ride rode ridden|rise rose risen|fall fell "
                           u"fallen|feel felt|keep kept|leave left|lose lost\n"
                           u"meet met|pay paid|send sent|sit sat|stand stood|understand "
                           u"understood|teach taught|catch caught|fight fought\n"
                           u"sell sold|hold held|win won|sleep slept|build built|spend "
                           u"spent|forget forgot forgotten|grow grew grown\n"
                           u"throw threw thrown|fly flew flown|draw drew drawn|wear wore worn|hide "
                           u"hid hidden|bite bit bitten|shake shook shaken\n"
                           u"steal stole stolen|wake woke woken|freeze froze frozen|lie lay "
                           u"lain|lay laid|lead led|mean meant|hear heard\n"
                           u"feed fed|deal dealt|seek sought|shoot shot|slide slid|stick "
                           u"stuck|strike struck|swing swung|tear tore torn\n"
                           u"child children|man men|woman women|person people|mouse mice|foot "
                           u"feet|tooth teeth|goose geese|ox oxen\n"
                           u"knife knives|life lives|wife wives|leaf leaves|half halves|wolf "
                           u"wolves|shelf shelves|thief thieves\n"
                           u"analysis analyses|crisis crises|thesis theses|basis bases|criterion "
                           u"criteria|phenomenon phenomena|index indices"));
        for (const QString& group : groups) {
            for (const QString& form : wordsOf(group))
                forms.groupsByForm[form].insert(forms.groupCount);
            // Counted after all forms of the group are stored, so they share one number.
            ++forms.groupCount;
        }
        return forms;
    }();
    return table;
}

} // namespace

// Bare endings without a hyphen, to be compared with what is left of a word once its stem is taken
// off.
const QSet<QString>& knownSuffixes()
{
    static const QSet<QString> table{QStringLiteral("s"), QStringLiteral("es"),
                                     QStringLiteral("ed"), QStringLiteral("ing")};
    return table;
}

// Single characters, so a surname of two characters cannot be an entry. Several, such as 高, 白 and
// 万, are also everyday words, and membership alone does not prove that a name follows.
const QSet<QString>& chineseSurnames()
{
    static const QSet<QString> table = characterSet(
        QStringLiteral(u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘"
                       u"于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江"
                       u"尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"));
    return table;
}

const QSet<QString>& chineseJoiners()
{
    static const QSet<QString> table{QStringLiteral("一"), QStringLiteral("之")};
    return table;
}

// Each entry is the old character followed by the new one. Both directions are listed, 再在 as well
// as 在再, because a lookup does not turn the pair round.
const QSet<QString>& confusablePairs()
{
    static const QSet<QString> table = wordSet(
        QStringLiteral(u"再在 在再 所说 说所 做作 作做 以已 已以 的得 得的 的地 地的 得地 地得"));
    return table;
}

// The union of whole English words and single Chinese characters. A Chinese word of two characters
// is therefore not found, even when both of its characters are.
const QSet<QString>& stopWords()
{
    static const QSet<QString> table =
        wordSet(QStringLiteral(
            u"a an the to of and or is are was were be been it this that these those in on at for "
            u"with by from as i you we they he she me my our your")) +
        characterSet(QStringLiteral(u"的地得在再做作他她它们门是事有又一以已位为了着过吗呢吧啊么这"
                                    u"那哪你我也都就还很不没把被给和与或而但"));
    return table;
}

// Compounds such as には are entries of their own beside に and は, since a set lookup compares the
// whole string and does not take it apart.
const QSet<QString>& japaneseParticles()
{
    static const QSet<QString> table =
        wordSet(QStringLiteral(u"は が を に で と も の へ や か ね よ から まで より ので けど "
                               u"って だけ など には では とは にも でも へは"));
    return table;
}

// The length order lets a caller that stops at the first fitting ending find 에서는 before 는, and so
// cut off the whole particle and not just its tail.
const QStringList& koreanParticles()
{
    static const QStringList table = [] {
        QStringList particles =
            wordsOf(QStringLiteral(u"에서는 에게서 으로는 에서도 이랑 하고 한테 에서 에게 께서 "
                                   u"으로 까지 부터 처럼 보다 마다 밖에 이나 에는 에도 로는\n"
                                   u"을 를 이 가 은 는 도 에 의 로 와 과 랑 만 께 나"));
        // The sort has to be stable to keep particles of equal length in source order; std::sort
        // would leave their order open.
        std::stable_sort(particles.begin(), particles.end(),
                         [](const QString& a, const QString& b) {
                             return characterCount(a) > characterCount(b);
                         });
        return particles;
    }();
    return table;
}

const QSet<QString>& koreanParticleSet()
{
    // Both calls return the same static list, so the two iterators form a valid range. The order
    // is lost here; use koreanParticles() where it matters.
    static const QSet<QString> table(koreanParticles().begin(), koreanParticles().end());
    return table;
}

// Some entries, such as 이, are also in koreanParticles(), so the answer depends on which table is
// asked and the word's position has to settle its role.
const QSet<QString>& koreanDeterminers()
{
    static const QSet<QString> table =
        wordSet(QStringLiteral(u"한 두 세 네 몇 다섯 여섯 일곱 여덟 아홉 열 스무 첫 이 그 저 이런 "
                               u"그런 저런 어떤 무슨 모든 각 온 새 헌"));
    return table;
}

const QSet<QString>& koreanBoundNouns()
{
    static const QSet<QString> table = wordSet(
        QStringLiteral(u"수 것 거 게 때 데 줄 뿐 번 개 명 분 시 살 장 잔 권 대 등 중 쪽 편 적 채 "
                       u"만큼 대로 정도 동안 다음 뒤 앞 위 안 밖 마리 가지 번째 개월 년 달 주 일"));
    return table;
}

// A list in source order, not sorted by length as the particles are. 하 comes before 해, and both
// are separate entries because the contracted forms are not derived from a stem.
const QStringList& koreanVerbStems()
{
    static const QStringList table =
        wordsOf(QStringLiteral(u"하 해 했 할 한 합 되 돼 됐 될 된 됩 입니 이에 이었 이야 있 없 싶 "
                               u"드리 드릴 드려 드렸 드립 주세 주고 주면 줘 줄게 줄래 줬 줍 주시 "
                               u"주십 봐 볼게 볼래 봤 봅 보세 보고 보면 보자 보시 보십\n"
                               u"놓 놔 놨 둬 두고 버리 버려 버렸 같"));
    return table;
}

// Source order is kept here too, which places 습니다 before its own tail 니다.
const QStringList& koreanEndings()
{
    static const QStringList table = wordsOf(
        QStringLiteral(u"습니다 니다 어요 아요 여요 해요 세요 네요 지요 는데 은데 던데 지만 려고 "
                       u"면서 니까 어서 아서 해서 게요 을게 래요 을래 겠다 었다 았다 였다 했다\n"
                       u"었어 았어 였어 했어 거든 잖아 는다 군요 더라"));
    return table;
}

// Holds code points and not strings, so a text can be tested scalar by scalar. Simplified and
// traditional forms are separate entries, as in 们 and 們.
const QSet<char32_t>& chineseOnlyCharacters()
{
    static const QSet<char32_t> table = [] {
        // The line feeds in the text are there for layout only and must be stripped first, or they
        // would become members of the set.
        const QList<char32_t> list = scalars(stripWhitespaceScalars(QStringLiteral(
            u"们这么吗呢吧啊呀嘛哦嗯啥咱你她很跟说话还给让对为时过个现发经动问题样开关车东应该专业"
            u"门见长头实谱种习书买卖读认识记讲谢请访试课词语论设计订许诉证评议调谈谁员质赞费购贵资"
            u"账货贴钱银铁错键锁镜页顺预领颜风飞饭馆马鸟鱼龙齐历场报处备复导层岁带帮广张录态总战户"
            u"换无显杂权极构标树档气汉济测热爱环电简线结统继续网联听脑节药虽视觉贝负财转软输边运进"
            u"选递适邮钟间闻阅队阶际难须频驾验\n"
            u"师欢您从两儿几怎哪啦哈码鸡汤块亿\n"
            u"們麼嗎說沒讓對發經樣關專實來裡")));
        return QSet<char32_t>(list.begin(), list.end());
    }();
    return table;
}

// The line feed is meant as an entry here, so a line break ends a clause just as a full stop does.
const QSet<QString>& clausePunctuation()
{
    static const QSet<QString> table =
        characterSet(QStringLiteral(u"。．.！!？?，,、；;：:\n「」『』“”\"()（）【】"));
    return table;
}

// Single words only, because the text is cut at spaces. "valentine" and "valentines" are both
// listed since no ending is removed on lookup.
const QSet<QString>& holidays()
{
    static const QSet<QString> table =
        wordSet(QStringLiteral(u"christmas easter halloween thanksgiving hanukkah ramadan diwali "
                               u"passover valentine valentines xmas lent advent pentecost eid"));
    return table;
}

const QSet<QString>& techAcronyms()
{
    static const QSet<QString> table = wordSet(
        QStringLiteral(u"cpu gpu ram rom ssd hdd usb lan wan vpn vpc dns cdn ssh sso ftp tcp udp "
                       u"rpc ip id ui ux qa pr mr pm hr ai ml llm gpt api sdk jdk\n"
                       u"cli gui ide url uri pdf png jpg gif svg csv xml json html css sql http "
                       u"https aws gcp ios mac pc tv dvd cd os db vm ci kb mb gb tb\n"
                       u"jwt ocr tts asr nlp rag etl iot nfc gps lcd led hdmi nas qps tps mvp mvc "
                       u"ctr cvr gmv gmt dau mau arr mrr crm erp seo poc prd sop vip\n"
                       u"ceo cto cfo coo cmo vp okr kpi roi b2b b2c faq diy eta fyi asap usa uk eu "
                       u"un nba nfl bbc cnn fbi cia nasa mba phd rpg bi ar vr"));
    return table;
}

// Written with the straight apostrophe, so "y’all" with a typographic one does not match unless
// the caller converts it.
const QSet<QString>& contractions()
{
    static const QSet<QString> table =
        wordSet(QStringLiteral(u"wanna gonna gotta kinda sorta lemme gimme dunno outta lotta "
                               u"oughta hafta hasta tryna gotcha betcha whatcha\n"
                               u"shoulda coulda woulda musta cuz coz cos 'cause y'all ya'll ain't "
                               u"innit c'mon dontcha didja wassup sup"));
    return table;
}

// Wider than adverbs: modal verbs such as 会 and 能, prepositions such as 从 and 向, and counting
// words such as 两 and 每 are in it as well.
const QSet<QString>& chineseAdverbs()
{
    static const QSet<QString> table =
        characterSet(QStringLiteral(u"最更会能想要去先跟才只太够刚从向对让用拿个两几每各些啥加"));
    return table;
}

const QSet<QString>& resultComplements()
{
    static const QSet<QString> table = characterSet(QStringLiteral(u"完到下里上出起掉"));
    return table;
}

// The same characters as the Chinese half of stopWords(), written out a second time. A change to
// one text does not reach the other.
const QSet<QString>& chineseFunctionCharacters()
{
    static const QSet<QString> table =
        characterSet(QStringLiteral(u"的地得在再做作他她它们门是事有又一以已位为了着过吗呢吧啊么这"
                                    u"那哪你我也都就还很不没把被给和与或而但"));
    return table;
}

// "march" and "may" are also ordinary words, which a lookup cannot tell apart from the months.
const QSet<QString>& calendarWords()
{
    static const QSet<QString> table = wordSet(QStringLiteral(
        u"monday tuesday wednesday thursday friday saturday sunday mon tue tues wed thu thur thurs "
        u"fri sat sun\n"
        u"january february march april may june july august september october november december\n"
        u"jan feb mar apr jun jul aug sep sept oct nov dec"));
    return table;
}

// Bare language codes. A tag with a region or script, such as "zh-TW", has to be cut down to "zh"
// before it is looked up.
const QSet<QString>& nonLatinLanguageCodes()
{
    static const QSet<QString> table =
        wordSet(QStringLiteral(u"zh ja ko yue ar he hi th ru uk el bg fa ur bn ta te ka hy mr ne "
                               u"pa gu kn ml si km lo my am sr mk be kk mn"));
    return table;
}

// Returns a copy of the set. QHash::value() gives an empty set for an unknown form without adding
// it to the shared table.
QSet<int> irregularFormGroups(const QString& form)
{
    return irregularForms().groupsByForm.value(form);
}

// Counts distinct spellings, so a form that stands in two groups is counted once.
int irregularFormCount()
{
    return int(irregularForms().groupsByForm.size());
}

int irregularGroupCount()
{
    return irregularForms().groupCount;
}

} // namespace quillon::CorrectionRules
