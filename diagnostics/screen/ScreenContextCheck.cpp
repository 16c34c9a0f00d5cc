/*
 * Runs the screen-context cases group by group, prints a line for each and then a total. The
 * groups follow the data: screen text is filtered into terms, terms join the vocabulary in the
 * cloud session's first message, that message waits a limited time for the read, and further rules
 * decide what may be read or captured at all. A last group checks what is kept on disk. Most
 * groups are plain computation, but the waiting cases start real reads and measure real time, so
 * their limits leave room for a busy machine.
 */
#include "diagnostics/screen/ScreenContextCheck.h"

#include "accessibility/ScreenContextColumn.h"
#include "accessibility/ScreenContextNode.h"
#include "accessibility/ScreenContextRead.h"
#include "core/Clock.h"
#include "core/Executor.h"
#include "core/Files.h"
#include "core/SharedResult.h"
#include "core/StandardOutput.h"
#include "diagnostics/screen/HomophoneBackstopCases.h"
#include "session/ScreenContextApps.h"
#include "session/ScreenContextReader.h"
#include "session/ScreenRegionText.h"
#include "session/ScreenTerms.h"
#include "speech/CloudMessages.h"
#include "speech/CloudTranscriber.h"

#include <QDir>
#include <QUuid>

#include <chrono>
#include <functional>
#include <thread>

namespace quillon::diagnostics {

namespace {

constexpr int kTermLimit = ScreenContext::kTermLimit;
const QString kModel = QStringLiteral("stt-rt-v6");
const QRectF kWindow(0, 0, 1200, 900);
// Shared by the region cases: a low, wide field near the bottom of kWindow, with 800 pt of window
// above it.
const QRectF kChatInput(400, 800, 600, 40);

QString listText(const QStringList& items)
{
    return quotedList(items);
}

ScreenCaseOutcome outcome(bool held, const QString& label, const QString& detail = {})
{
    return {.held = held, .label = label, .detail = detail};
}

// ---- group A ----

struct TermCase
{
    // includes and lacks name whole terms. A word in lacks may still occur inside a longer term;
    // fragmentCase is the stricter test.
    const char* label;
    QStringList texts;
    QStringList includes;
    QStringList lacks;
};

ScreenCaseOutcome termCase(const TermCase& c)
{
    const QStringList found = ScreenContext::terms(c.texts, kTermLimit);
    bool held = true;
    for (const QString& word : c.includes)
        held = held && found.contains(word);
    for (const QString& word : c.lacks)
        held = held && !found.contains(word);
    return outcome(held, QString::fromUtf8(c.label), listText(found));
}

// No term holds any of the fragments; the detail names those found.
ScreenCaseOutcome fragmentCase(const char* label, const QString& text, const QStringList& fragments,
                               Qt::CaseSensitivity sensitivity, const QStringList& includes)
{
    // The text goes in as one piece, so the filter has to find the borders of keys, addresses and
    // paths by itself.
    const QStringList found = ScreenContext::terms({text}, kTermLimit);
    QStringList leaked;
    // Each fragment is looked for inside the terms as well as against them, because a secret cut
    // into pieces still leaks through a piece.
    for (const QString& fragment : fragments) {
        if (wordListFragmentFound(found, fragment, sensitivity))
            leaked << fragment;
    }
    bool held = leaked.isEmpty();
    for (const QString& word : includes)
        held = held && found.contains(word);
    return outcome(held, QString::fromUtf8(label),
                   QStringLiteral("漏出 ") + listText(leaked) + u' ' + listText(found));
}

// ---- group B ----

QStringList contextTerms(const JsonObject& configuration)
{
    // Terms keep the order of the message, which lets callers compare whole lists and so check
    // order and duplicates in one step. A context without a list of terms gives an empty result.
    QStringList terms;
    const JsonValue& list = configuration.value("context")["terms"];
    if (!list.isArray())
        return terms;
    for (const JsonValue& term : list.toArray())
        terms << term.toString();
    return terms;
}

JsonObject firstMessage(const QStringList& vocabulary, const QStringList& screen)
{
    // The lists are merged first and the message built from the result, so a case sees the effect
    // of both steps.
    return sonioxConfiguration(kModel, ScreenContext::mergeTerms(vocabulary, screen), {});
}

// ---- group C ----

// A reader in place of the accessibility read: it sleeps, then gives one term.
ScreenContextRead::Operation stubRead(double seconds, const QString& term)
{
    // The values are captured by copy because the operation may still be running after the call
    // that made it has returned. The sleep blocks whichever thread runs the read.
    return [seconds, term] {
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        ScreenContext::Read read;
        read.source = QStringLiteral("ax");
        read.terms = {term};
        return read;
    };
}

// Key-down times and deadlines are absolute values of this uptime clock, so a change of the wall
// clock during the run doesn't disturb the measurements.
double now()
{
    return currentClock().uptime();
}

// read is empty both when there was no read and when it came too late; seconds is what tells the
// cases apart.
struct StreamOpen
{
    std::optional<ScreenContext::Read> read;
    double seconds = 0;
};

// The cloud session's wait for the key-down read, as the first message makes it: what it hands
// over and when (at most 3 s are waited for).
StreamOpen timeStreamOpen(std::shared_ptr<const ScreenContextRead> read)
{
    // Only a stop for a wait that never ends. The session is expected to give up far earlier, and
    // a run that reached 3 s would break the upper time limits of the cases.
    constexpr double kLongestWait = 3;
    const double start = now();
    // Without a read nothing is put on the pool, so the time measured is next to zero.
    if (!read)
        return {std::nullopt, now() - start};
    using Handed = std::optional<ScreenContext::Read>;
    // The callback holds its own reference, so a hand-over that arrives after the wait has ended
    // still finds a live object.
    auto handed = std::make_shared<SharedResult<Handed>>();
    spawn(pool(), CloudTranscriber::awaitScreenContext(std::move(read)),
          [handed](Handed value) { handed->succeed(std::move(value)); });
    // Two layers of optional: the outer one is empty when the 3 s ran out, the inner one when the
    // session went on without a read. Both end up as an empty read.
    std::optional<Handed> value = handed->waitUntil(start + kLongestWait);
    return {value ? std::move(*value) : std::nullopt, now() - start};
}

QString termsOf(const std::optional<ScreenContext::Read>& read)
{
    return read ? listText(read->terms) : QStringLiteral("nil");
}

QString millisecondsText(double seconds)
{
    // Cut to whole milliseconds, not rounded: 0.6999 s prints as 699 ms.
    return QString::number(qint64(seconds * 1000)) + QStringLiteral(" ms");
}

// ---- group E ----

QString rectText(const std::optional<QRectF>& rect)
{
    if (!rect)
        return QStringLiteral("nil");
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height());
}

// ---- group F ----

QString readText(const std::optional<ScreenContext::Read>& read)
{
    // A missing reason prints as "-", while "nil" means that there is no record at all.
    if (!read)
        return QStringLiteral("nil");
    return read->source + u' ' + read->reason.value_or(QStringLiteral("-")) + u' ' +
           listText(read->terms) + u' ' + listText(read->backstopWords);
}

} // namespace

QString numberedWord(int n)
{
    // The first letter runs fastest: 0 gives WordAax, 27 gives WordBbx and 299 gives WordNlx. The
    // words differ even without regard to case up to 675; 676 gives WordAax again.
    constexpr int kLetters = 26;
    return QStringLiteral("Word") + QChar(u'A' + n % kLetters) +
           QChar(u'a' + (n / kLetters) % kLetters) + u'x';
}

QString longVocabularyTerm(int n)
{
    // 12 fixed characters plus the digits of n, so 13 to 15 characters for the numbers 0 to 399.
    return QStringLiteral("术语") + QString::number(n) + QStringLiteral("号很长的一个词条名字");
}

bool wordListFragmentFound(const QStringList& terms, const QString& fragment,
                           Qt::CaseSensitivity sensitivity)
{
    // An empty list holds no fragment, so the result is then false.
    return std::any_of(terms.cbegin(), terms.cend(),
                       [&](const QString& term) { return term.contains(fragment, sensitivity); });
}

std::vector<ScreenCaseOutcome> screenTermCases()
{
    std::vector<ScreenCaseOutcome> cases;
    // Where a row requires nothing, its includes stay empty and only the absences count. 356r and
    // the row after it use the same sentence, once for what must be found and once for what must
    // not.
    const TermCase tables[] = {
        {"cb47：问|一下 拼回“问一下”（不然会听成“炖一下”）",
         {"想让我发邮件问一下也可以"},
         {"问一下", "邮件"},
         {}},
        {"fa3g / zbqu：有“本机”（不然听成“本期”“本金”）",
         {"转写改用本机，文字不经过整理直接贴出去"},
         {"本机", "转写"},
         {}},
        {"n7uw：有“密钥”和英文名字",
         {"上线后需要你在 Vercel 里加 Groq 密钥"},
         {"密钥", "Vercel", "Groq"},
         {}},
        {"356r：有“内测”", {"0.6 版本先发给内测用户试一下，没问题再全量。"}, {"内测", "全量"}, {}},
        {"虚词、数字不放",
         {"0.6 版本先发给内测用户试一下，没问题再全量。"},
         {},
         {"一下", "0.6", "的"}},
        {"虚字打头的单字不和后面的词拼",
         {"问题是否解决了", "现在在临时数据库里"},
         {"临时"},
         {"了是否", "在临时"}},
        {"整句拆成单字时，带虚字的两个字不拼",
         {"试着划选这句话里的几个字就行"},
         {"划选"},
         {"里的", "个字", "试着"}},
    };
    for (const TermCase& c : tables)
        cases.push_back(termCase(c));

    // 会議 stands in both lines and 資料 in one, so the order by frequency puts 会議 at the front.
    const QStringList japanese =
        ScreenContext::terms({"明日の会議資料を確認してください", "会議は午後です"}, kTermLimit);
    cases.push_back(
        outcome(!japanese.isEmpty() && japanese.front() == u"会議" && japanese.contains("資料"),
                "日文按日文分词；出现两次的“会議”排第一", listText(japanese)));

    // The whole list is compared, so an extra spelling, another order or a lost Postgres would all
    // fail.
    const QStringList caseless =
        ScreenContext::terms({"Supabase supabase SUPABASE Postgres"}, kTermLimit);
    cases.push_back(outcome(caseless == QStringList{"Supabase", "Postgres"},
                            "不分大小写去重，留第一次的写法", listText(caseless)));

    // The fragments are the telling parts, not the full strings: "acme" catches a piece of the web
    // address as well as of the mail address. Requiring 验证码 keeps a filter that drops the whole
    // text from passing.
    cases.push_back(fragmentCase(
        "像密钥、编号、长数字、网址、邮箱、路径的都不放",
        "token sk-proj-a1b2c3d4e5f6g 验证码 482913 订单 PROJ-12345 电话 13812345678 "
        "https://acme.example.com/orders?id=77 bob@acme.example.com ~/Documents/plan.md "
        "密码 hunter2X9q 2026 年",
        {"a1b2c3d4e5f6g", "482913", "12345", "13812345678", "acme", "bob@acme.example.com",
         "Documents", "hunter2X9q", "2026"},
        Qt::CaseSensitive, {"验证码"}));
    // None of these strings contains a digit run to give it away, so grouping and jumping case
    // have to be enough. Case is ignored in the search so that a piece that was lower-cased on the
    // way still counts as leaked.
    cases.push_back(
        fragmentCase("不带数字的密钥、恢复码、大小写乱跳的密码：整串连碎片都不放",
                     "恢复码 abcd-efgh-ijkl-mnop 密钥 sk-proj-AbCdEfGhIjKlMnOpQrSt 密码 aBcDeFgHiJ "
                     "令牌 dGhpcyBpcyBhIHRlc3Q= 还有 gh_QwErTyUiOpAsDfGhJkLz",
                     {"abcd", "efgh", "ijkl", "mnop", "AbCdEfGhIjKlMnOpQrSt", "aBcDeFgHiJ",
                      "dGhpcyBpcyBhIHRlc3Q", "proj", "QwErTyUiOpAsDfGhJkLz"},
                     Qt::CaseInsensitive, {"恢复", "密钥"}));

    // The counterweight to the case before: capitals inside a word can't be reason enough to drop
    // it, or names like these would be lost.
    cases.push_back(
        termCase({"驼峰写的产品名照留",
                  {"GitHub iPhone OpenAI macOS YouTube McDonald ScreenContext"},
                  {"GitHub", "iPhone", "OpenAI", "YouTube", "McDonald", "ScreenContext"},
                  {}}));

    // One text with a name of 10 characters, a run of 31 letters and a two-letter word. The last
    // has to survive, which shows that a long neighbour costs only itself.
    const QStringList tooLong = ScreenContext::terms(
        {QStringLiteral("中华人民共和国国务院 ") + QString(31, u'x') + QStringLiteral(" ab")},
        kTermLimit);
    const bool noneLong = std::none_of(tooLong.cbegin(), tooLong.cend(),
                                       [](const QString& term) { return term.size() >= 31; });
    cases.push_back(
        outcome(!tooLong.contains("中华人民共和国国务院") && noneLong && tooLong.contains("ab"),
                "太长的不放", listText(tooLong)));

    // 300 different words, three times the limit. The expected 100 is written out here, so
    // changing kTermLimit makes this case fail until the number is changed too.
    QStringList words;
    for (int n = 0; n < 300; ++n)
        words << numberedWord(n);
    const qsizetype count = ScreenContext::terms({words.join(u' ')}, kTermLimit).size();
    cases.push_back(outcome(count == 100, "最多 100 个", QString::number(count)));
    return cases;
}

std::vector<ScreenCaseOutcome> cloudContextCases()
{
    std::vector<ScreenCaseOutcome> cases;
    // The count of five top-level keys fixes the rest of the message too: another key that is sent
    // by default would fail here, not just a context.
    const JsonObject bare = firstMessage({}, {});
    cases.push_back(outcome(!bare.contains("context") && bare.size() == 5,
                            "没词表、没屏幕词：没有 context（和以前一样）",
                            QString::fromUtf8(writeJson(bare))));
    const QStringList vocabularyOnly = contextTerms(firstMessage({"Quillon", "Soniox"}, {}));
    cases.push_back(outcome(vocabularyOnly == QStringList{"Quillon", "Soniox"},
                            "只有词表：和以前一样", listText(vocabularyOnly)));
    // "soniox" from the screen matches "Soniox" from the vocabulary without regard to case; the
    // vocabulary's spelling stays and the other is dropped.
    const QStringList merged = contextTerms(firstMessage({"Soniox"}, {"soniox", "内测", "本机"}));
    cases.push_back(outcome(merged == QStringList{"Soniox", "内测", "本机"},
                            "词表在前，屏幕词接在后面、去重", listText(merged)));
    QStringList longVocabulary;
    for (int n = 0; n < 400; ++n)
        longVocabulary << longVocabularyTerm(n);
    // 400 entries of 13 to 15 characters make 5890 characters in all. The result has to be exactly
    // 400: no vocabulary entry may be cut to make room, and 内测 may not be added.
    const qsizetype full = ScreenContext::mergeTerms(longVocabulary, {"内测"}).size();
    cases.push_back(outcome(full == 400,
                            "词表已经很长：屏幕词不加，免得超过 Soniox 的 context 上限",
                            QString::number(full)));
    return cases;
}

std::vector<ScreenCaseOutcome> keyDownWaitCases()
{
    std::vector<ScreenCaseOutcome> cases;
    // The read needs 1.2 s and is waited for twice, first with too little time and then with
    // enough.
    const auto slow = ScreenContextRead::start(stubRead(1.2, "慢"), now());
    double start = now();
    // The deadline counts from key-down, not from this call. About 0.3 s of waiting is expected,
    // and the limit of 0.6 leaves the scheduler some slack.
    const auto early = slow->waitValue(slow->keyDown() + 0.3);
    double waited = now() - start;
    cases.push_back(outcome(!early && waited < 0.6,
                            QStringLiteral("读得慢：到点就不等了（等了 ") +
                                QString::number(qint64(waited * 1000)) + QStringLiteral(" ms）"),
                            termsOf(early)));
    // Giving up the first wait must not cancel the read. It has about 0.9 s left at this point,
    // well within the 2 s allowed.
    const auto late = slow->waitValue(now() + 2.0);
    cases.push_back(outcome(late && late->terms == QStringList{"慢"},
                            "晚到的结果停止后还拿得到（拼音兜底用）", termsOf(late)));

    const auto fast = ScreenContextRead::start(stubRead(0, "快"), now());
    start = now();
    // The wait could last 0.7 s; staying under 0.4 shows that it ends with the result and not at
    // the deadline.
    const auto quick = fast->waitValue(fast->keyDown() + 0.7);
    waited = now() - start;
    cases.push_back(outcome(quick && quick->terms == QStringList{"快"} && waited < 0.4,
                            "读得快：读完就用", termsOf(quick) + u' ' + millisecondsText(waited)));

    const StreamOpen none = timeStreamOpen(nullptr);
    cases.push_back(outcome(!none.read && none.seconds < 0.05,
                            "开流：没有读屏（本机转写、读不了）当场发配置",
                            termsOf(none.read) + u' ' + millisecondsText(none.seconds)));
    // The read would take 2 s, so the result must be empty. The lower limit of 0.65 catches a
    // session that doesn't wait at all, the upper limit of 1.0 one that waits past its 0.7 s.
    const StreamOpen slowOpen = timeStreamOpen(ScreenContextRead::start(stubRead(2, "慢"), now()));
    cases.push_back(outcome(!slowOpen.read && slowOpen.seconds >= 0.65 && slowOpen.seconds < 1.0,
                            "开流：读得慢，等到按下后 0.7 秒就发（不带屏幕词）",
                            termsOf(slowOpen.read) + u' ' + millisecondsText(slowOpen.seconds)));
    // The read takes 0.1 s, and less than 0.5 s in total means that the session went on as soon as
    // it had the terms.
    const StreamOpen fastOpen =
        timeStreamOpen(ScreenContextRead::start(stubRead(0.1, "快"), now()));
    cases.push_back(outcome(fastOpen.read && fastOpen.read->terms == QStringList{"快"} &&
                                fastOpen.seconds < 0.5,
                            "开流：读完就发（带屏幕词）",
                            termsOf(fastOpen.read) + u' ' + millisecondsText(fastOpen.seconds)));
    return cases;
}

std::vector<ScreenCaseOutcome> neverReadCases()
{
    using namespace ScreenContext;
    std::vector<ScreenCaseOutcome> cases;
    // A refused read carries just a reason, and what follows must get nothing from it: neither
    // terms for the recogniser nor text for the backstop.
    Read search;
    search.reason = QStringLiteral("search");
    cases.push_back(outcome(search.texts().isEmpty() && search.terms.isEmpty(),
                            "读不到（搜索框等）：没有词、没有文字给兜底"));
    // The ordinary text field role is the same here and in the next case; first the subrole gives
    // the search field away, then the placeholder text.
    cases.push_back(
        outcome(isSearchField("AXTextField", QString("AXSearchField"), {}), "子角色是搜索框"));
    cases.push_back(
        outcome(isSearchField("AXTextField", std::nullopt, {"搜索 (⌘K)"}), "占位字写着“搜索”"));
    cases.push_back(
        outcome(!isSearchField("AXTextArea", std::nullopt, {"Message #general", "Reply…"}),
                "聊天输入框不算搜索框"));
    // Either sign is enough alone: the secure subrole without a protection flag, or protected
    // content in a plain text area.
    cases.push_back(
        outcome(isSecureField("AXTextField", QString("AXSecureTextField")) &&
                    isSecureField("AXTextArea", std::nullopt, Protection::protectedContent),
                "密码框、受保护内容"));
    cases.push_back(outcome(isPasswordManager("com.1password.1password") &&
                                isPasswordManager("com.bitwarden.desktop") &&
                                isPasswordManager("com.apple.Passwords") &&
                                !isPasswordManager("com.tinyspeck.slackmacgap"),
                            "密码管理器按 bundle ID 认"));
    cases.push_back(outcome(isVirtualOrRemote("com.parallels.desktop.console") &&
                                isVirtualOrRemote("com.microsoft.rdc.macos") &&
                                !isVirtualOrRemote("com.tencent.xinWeChat"),
                            "虚拟机、远程桌面不截图"));
    cases.push_back(outcome(looksLikeLogin("微信登录") && looksLikeLogin("Sign in to Slack") &&
                                !looksLikeLogin("Weixin"),
                            "像登录窗口的标题不截图"));

    // The screenshot rule, each condition on its own.
    const CaptureFacts all{.focusKnown = true,
                           .walkComplete = true,
                           .readIncomplete = false,
                           .inputSeen = false,
                           .title = QStringLiteral("和小周的对话")};
    // Copies of the passing facts with one field changed, so a failure below points to a single
    // condition.
    CaptureFacts inputSeen = all;
    inputSeen.inputSeen = true;
    CaptureFacts unfinished = all;
    unfinished.walkComplete = false;
    CaptureFacts timedOut = all;
    timedOut.readIncomplete = true;
    CaptureFacts noPlace = all;
    noPlace.focusKnown = false;
    CaptureFacts login = all;
    login.title = QStringLiteral("Log in to GitHub");
    // This one has to hold for the refusals after it to mean anything, since a rule that always
    // says no would satisfy them all.
    cases.push_back(outcome(screenshotAllowed(all), "都满足：可以截图"));
    cases.push_back(outcome(!screenshotAllowed(inputSeen), "看到密码框 / 别的输入框：不截"));
    cases.push_back(outcome(!screenshotAllowed(unfinished) && !screenshotAllowed(timedOut),
                            "没走完（超时、节点太多）：不截"));
    cases.push_back(outcome(!screenshotAllowed(noPlace), "不知道输入框在哪：不截"));
    cases.push_back(outcome(!screenshotAllowed(login), "登录页：不截"));

    // The ID is lower-cased before it is passed on, unlike in the password manager cases above,
    // where it goes in as written.
    const QString weChat = QStringLiteral("com.tencent.xinWeChat").toLower();
    cases.push_back(outcome(isWindowOnlyApp(weChat), "微信：没有焦点也猜聊天那一栏截"));
    // The app is the same in both calls and only the second argument differs, so being on the
    // window-only list is not enough.
    cases.push_back(
        outcome(!readsWindowOnly(weChat, true, false) && readsWindowOnly(weChat, false, false),
                "Chromium 内核的不截（网页版密码库、远程桌面）"));
    cases.push_back(outcome(!isWindowOnlyApp(QStringLiteral("com.example.unknown")),
                            "别的 App 没有焦点：不截"));
    return cases;
}

std::vector<ScreenCaseOutcome> shotRegionCases()
{
    using ScreenContext::ocrRect;
    std::vector<ScreenCaseOutcome> cases;
    // The input spans x 400 to 1000 with its top at 800. Widened by 40 on both sides it gives x
    // 360 and width 680; 600 pt upwards from 800 gives y 200.
    const auto chat = ocrRect(kChatInput, kWindow);
    cases.push_back(outcome(chat == QRectF(360, 200, 680, 600),
                            "聊天：输入框上方那一栏，往上 600pt", rectText(chat)));
    // This field is 700 pt high and so holds the text itself; the region is its own rectangle,
    // with no widening.
    const auto document = ocrRect(QRectF(100, 100, 800, 700), kWindow);
    cases.push_back(
        outcome(document == QRectF(100, 100, 800, 700), "文档：输入框本身", rectText(document)));
    // With no field to measure from, the region is a guess, so the case sets limits instead of
    // exact numbers: it starts right of 300, a quarter of the width, and ends above 700.
    const auto windowOnly = ocrRect(std::nullopt, kWindow);
    cases.push_back(outcome(windowOnly && windowOnly->left() > 300 && windowOnly->bottom() < 700,
                            "没有输入框位置（微信）：右边那一栏、输入框之上",
                            rectText(windowOnly)));
    // Only 20 pt of window lie above this field, too little to be worth a region, so the result is
    // empty and not a thin strip.
    const auto atTop = ocrRect(QRectF(400, 20, 600, 30), kWindow);
    cases.push_back(outcome(!atTop, "输入框在最上面：上方没东西可截", rectText(atTop)));
    // The first rectangle spans x 420 to 720, inside the field's 400 to 1000. The second ends at
    // 200, left of the field, though it stands at the same height.
    cases.push_back(
        outcome(ScreenContext::inColumn(QRectF(420, 700, 300, 20), kWindow, kChatInput) &&
                    !ScreenContext::inColumn(QRectF(0, 700, 200, 20), kWindow, kChatInput),
                "上方那一栏：同一栏的算，侧栏的不算"));
    return cases;
}

std::vector<ScreenCaseOutcome> savedRecordCases()
{
    // A folder of its own, with a UUID in its name, so that runs at the same time don't read each
    // other's record.
    const QString folder =
        QDir(privateTempRoot())
            .filePath(QStringLiteral("quillon-screen-check-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QDir().mkpath(folder);
    // Each field that can hold raw text gets its own phrase, so a phrase found in the file shows
    // which field got out.
    ScreenContext::Read read;
    read.source = QStringLiteral("ax");
    read.title = QStringLiteral("和小周的对话");
    read.selected = QStringLiteral("选中的一段话");
    read.caret = QStringLiteral("光标前后的字");
    read.column = {QStringLiteral("上线后需要你在 Vercel 里加 Groq 密钥")};
    // The terms are derived before the record is written, and they are what the loaded copy is
    // compared with.
    const ScreenContext::Read written = ScreenContext::extractTerms(read);
    written.write(folder);
    const std::optional<ScreenContext::Read> loaded = ScreenContext::Read::load(folder);
    constexpr qint64 kRecordLimit = 1 << 20;
    // Read as plain text, past the record's own loader, because a loader that ignores an unknown
    // field would hide raw text left in the file. At most 1 MiB is read, and a failed read gives
    // an empty string.
    const QString text =
        readUtf8File(QDir(folder).filePath(ScreenContext::kScreenContextFile), kRecordLimit)
            .valueOr(QString());
    std::vector<ScreenCaseOutcome> cases;
    // Two empty lists would be equal as well, so the terms must also not be empty.
    cases.push_back(outcome(loaded && loaded->terms == written.terms &&
                                loaded->backstopWords == written.backstopWords &&
                                !written.terms.isEmpty(),
                            "录制文件夹里存一份筛过的词，重新转写时读回来", readText(loaded)));
    // An unreadable file would pass the three text tests, since an empty string contains none of
    // the phrases; requiring the loaded record closes that gap.
    cases.push_back(
        outcome(!text.contains("上线后需要你在") && !text.contains("小周的对话") &&
                    !text.contains("选中的一段话") && loaded && loaded->texts().isEmpty(),
                "存下来的只有词，没有原文（标题、选中的、光标前后、上方那一栏）", text));
    // Both reads of the folder are done by now, and the cases hold their own copies of the text.
    removeTree(folder);
    return cases;
}

QString screenContextSummary(int cases, int failures)
{
    // 40 cases with 2 failures print as "38/40 通过".
    return QString::number(cases - failures) + u'/' + QString::number(cases) +
           QStringLiteral(" 通过");
}

int runScreenContextCheck()
{
    int cases = 0;
    int failures = 0;
    // The order here is the order of the output. A group runs when the loop reaches it, and
    // keyDownWaitCases takes about two seconds of real waiting.
    const std::function<std::vector<ScreenCaseOutcome>()> groups[] = {
        screenTermCases, cloudContextCases,      keyDownWaitCases, neverReadCases,
        shotRegionCases, homophoneBackstopCases, savedRecordCases};
    for (const auto& group : groups) {
        // The vector returned by group() lives until this inner loop ends, so the references into
        // it stay valid.
        for (const ScreenCaseOutcome& each : group()) {
            ++cases;
            failures += each.passed() ? 0 : 1;
            printLine(screenCaseLine(each));
        }
    }
    printLine(screenContextSummary(cases, failures));
    // The status depends on the failures alone, so a single failed case makes it 1.
    return failures == 0 ? 0 : 1;
}

} // namespace quillon::diagnostics
