/*
 * Runs the paste verification rules against made-up evidence and a simulated pasteboard, and
 * records each outcome as an actual and an expected string. The case groups append to one list in
 * a fixed order, and nothing stops at a mismatch. Groups that need a clipboard share one bench,
 * where each new controller writes its result over whatever was there before. Within such a group
 * the order of reads, writes and preparations is part of the test, because each step starts from
 * the state the previous one left. The asynchronous cases post work to the main executor and pump
 * the event loop until an answer arrives or the time limit passes.
 */
#include "diagnostics/paste/PasteVerifyCheck.h"

#include "accessibility/FocusElement.h"
#include "accessibility/PasteKeystroke.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/support/CaseLines.h"
#include "paste/FocusDecision.h"
#include "paste/PasteCheck.h"
#include "paste/PasteController.h"
#include "paste/PasteTargeting.h"
#include "paste/Payloads.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimPasteboard.h"
#include "services/SessionFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <memory>

namespace quillon::diagnostics {

namespace {

using Cases = std::vector<VerifyCase>;
namespace Type = platform::PasteboardType;
using PasteCheck::Claim;
using PasteCheck::PillAction;

// Passed to readAs as the reading process, so that a read by the bench is attributed to this id.
constexpr qint64 kReaderPid = 4242;
// In seconds; times 1000 it becomes the 10 ms that one processEvents call may take.
constexpr double kWaitSlice = 0.01;
constexpr double kMostWait = 3.0;

// Outcomes are compared as strings, so flags are spelled out here.
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString list(const QStringList& items)
{
    return quotedList(items);
}

// list({true, false}) gives "[true, false]", without the quotes that text items get. Callers with
// literal strings name QStringList explicitly, which keeps them on the other overload.
QString list(std::initializer_list<bool> values)
{
    QStringList items;
    for (bool value : values)
        items << text(value);
    return '[' + items.join(QStringLiteral(", ")) + ']';
}

QString claimName(Claim claim)
{
    return claim == Claim::pending ? QStringLiteral("pending") : QStringLiteral("pasted");
}

QString actionName(PillAction action)
{
    switch (action) {
    case PillAction::pastedLabel:
        return QStringLiteral("pastedLabel");
    case PillAction::copiedWithCard:
        return QStringLiteral("copiedWithCard");
    case PillAction::closeCardPastedLabel:
        return QStringLiteral("closeCardPastedLabel");
    case PillAction::missedNotice:
        return QStringLiteral("missedNotice");
    case PillAction::cancelMissedNotice:
        return QStringLiteral("cancelMissedNotice");
    // Breaks out to the shared return, which also covers a value that matches no enumerator.
    case PillAction::nothing:
        break;
    }
    return QStringLiteral("nothing");
}

// Only records; the comparison happens later through passed(), so a mismatch does not keep the
// following cases from running.
void expect(Cases& cases, const QString& label, const QString& actual, const QString& expected)
{
    cases.push_back({label, actual, expected});
}

// The blind-read cases store this as the paste time and compare it with the controller's read
// time, so both must share one time base.
double now()
{
    return currentClock().uptime();
}

// Serves the main executor's posted work until the condition holds or 3 s have passed.
template<typename Done> void spinUntil(Done done)
{
    // Success and timeout return alike, so a caller must look at its own condition afterwards. The
    // limit is 3.0 × 1000 = 3000 ms of elapsed time, checked between slices.
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < kMostWait * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(kWaitSlice * 1000));
}

// The private pasteboard and the controllers made on it for the run.
struct Bench
{
    platform::sim::SimPasteboard board{"quillon.selftest." +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces)};

    std::shared_ptr<PasteController> controllerWith(const QString& result)
    {
        // Writing the result makes it the board's current content and displaces what an earlier
        // controller had put there.
        auto controller = PasteController::make(board);
        controller->replaceText(result, {});
        return controller;
    }
    QString readString()
    {
        // A missing string and an empty one both come back as "". The call is also a read in its
        // own right: the read-time cases use it to play the other application, so an extra call
        // between two steps can change their outcome.
        return QString::fromUtf8(board.readAs(Type::kString, kReaderPid).value_or(""));
    }
};

// ---- 1, 2: comparison, verdicts and counted reads ----

void comparisonCases(Cases& cases)
{
    // An input box showing nothing but its hint: one visible line, then two lines that hold only a
    // zero-width space.
    const QString before = QStringLiteral("Message #general\n\u200b\n\u200b");
    // Finding either line is enough for "text"; the last row contains only the second one.
    const QStringList lines = {QStringLiteral("Ship it now."), QStringLiteral("Call Anna")};
    // Read times below are relative to this. A readAt of 0 lies before it and so stands for no
    // read since the paste.
    const double since = 100;
    struct Row
    {
        QString label;
        QString after;
        bool sameField;
        std::optional<QString> before;
        double readAt;
        bool sendKey;
        bool lastCheck;
        QString expected;
    };
    // Neighbouring rows mostly differ in one input. The first two differ only in lastCheck, which
    // turns "again" into "missed". The third adds a read at 100.3, inside the one-second limit,
    // and gives "read" although the text is unchanged. The eighth reads at 101.5 and still gives
    // "read", because without a known earlier text there is no limit. The last has a send key as
    // well as a pasted line, and the line wins over "sent".
    const std::vector<Row> rows = {
        {"输入框没变、没人真读：等下一次", before, true, before, 0, false, false, "again"},
        {"同样到了最后一次：没送达", before, true, before, 0, false, true, "missed"},
        {"输入框没变但真读了（网页聊天把长文变成附件）：读了", before, true, before, since + 0.3,
         false, false, "read"},
        {"占位提示后面出现第一句：文字到了", "Message #general\nShip it now.", true, before, 0,
         false, false, "text"},
        {"这句话粘贴前就在、输入框没变：没送达", "Ship it now.", true, QString("Ship it now."), 0,
         false, true, "missed"},
        {"App 改了格式、找不到句子但输入框变了：变了", "Message #general\nship it now", true,
         before, 0, false, false, "changed"},
        {"变了但焦点到了别处（搜索框）：焦点移走", "search", false, before, 0, false, false,
         "focus_moved"},
        {"粘贴前读不到文字、真读了：读了", "", true, std::nullopt, since + 1.5, false, false,
         "read"},
        {"粘贴前读不到文字、没人读、最后一次：没送达", "", true, std::nullopt, 0, false, true,
         "missed"},
        {"输入框没变、粘贴后按了回车：发出去了", before, true, before, 0, true, false, "sent"},
        {"输入框里是第二句（粘贴后发了，第 0 次就看到）：文字到了", "Call Anna", true, before, 0,
         true, false, "text"},
    };
    for (const Row& row : rows) {
        // A row passes through compare, countsRead and verdictWithText together. Its earlier text
        // matters twice: as the side to compare with, and by its mere presence as the switch for
        // the one-second limit.
        const PasteCheck::TextEvidence evidence{
            .compared = PasteCheck::compare(row.after, row.sameField, row.before, lines),
            .countedRead = PasteCheck::countsRead(row.readAt, since, row.before.has_value(), false),
            .sendKey = row.sendKey,
            .sameField = row.sameField,
            .lastCheck = row.lastCheck};
        expect(cases, row.label, PasteCheck::verdictWithText(evidence), row.expected);
    }

    // With a start of 100, the reads are at 100.5, 101.5, 101.5 and 99.5. The third differs from
    // the second only in that the earlier text is unknown; the fourth precedes the start and is
    // refused even without an upper limit.
    expect(cases, "知道粘贴前的文字时只认 1 秒内的读，不知道时不设上限",
           list({PasteCheck::countsRead(since + 0.5, since, true, false),
                 PasteCheck::countsRead(since + 1.5, since, true, false),
                 PasteCheck::countsRead(since + 1.5, since, false, false),
                 PasteCheck::countsRead(since - 0.5, since, false, false)}),
           list({true, false, true, false}));
    // Both reads at 100.5 would count if the last argument were false.
    expect(cases, "按粘贴键时最上面的窗口或焦点是别的 App：读都不算",
           list({PasteCheck::countsRead(since + 0.5, since, true, true),
                 PasteCheck::countsRead(since + 0.5, since, false, true)}),
           list({false, false}));
    // The read at 100.5 would make this "read", as in the third row above, but the last argument
    // of countsRead discards it. What remains is an unchanged field on the last check. sendKey is
    // left out and keeps its default.
    const PasteCheck::TextEvidence elsewhere{
        .compared = PasteCheck::compare(before, true, before, lines),
        .countedRead = PasteCheck::countsRead(since + 0.5, since, true, true),
        .sameField = true,
        .lastCheck = true};
    expect(cases, "粘到别处、输入框没变：最后一次还是没送达",
           PasteCheck::verdictWithText(elsewhere), "missed");
}

// ---- 3: the topmost window ----

QVariantMap window(qint64 owner, int layer = 0, double alpha = 1, double side = 0)
{
    // A positive side makes a square, so 10 gives 10 × 10; zero falls back to 800 × 600, large
    // enough to pass the size filter.
    const double width = side > 0 ? side : 800;
    const double height = side > 0 ? side : 600;
    return {{"pid", owner},
            {"layer", layer},
            {"alpha", alpha},
            {"bounds", QVariantMap{{"Width", width}, {"Height", height}}}};
}

void topmostWindowCase(Cases& cases)
{
    constexpr qint64 kOwn = 99;
    // Each early entry fails one filter: owner 1 by layer 25, 99 by being kOwn, 2 by alpha 0, and
    // 3 by its 10 × 10 size. Owner 5 would also qualify, and its place after 4 shows that the
    // first match is taken.
    const QVariantList windows = {window(1, 25),       window(kOwn), window(2, 0, 0),
                                  window(3, 0, 1, 10), window(4),    window(5)};
    const auto owner = [](const std::optional<qint64>& pid) {
        return pid ? QString::number(*pid) : QStringLiteral("nil");
    };
    expect(cases, "最上面的窗口：跳过菜单栏层、自己的、透明的和太小的，是 4；只有自己的窗口时没有",
           owner(probeWindows(windows, kOwn)) + ' ' + owner(probeWindows({window(kOwn)}, kOwn)),
           "4 nil");
}

// ---- 4, 5: send keys and the modifier wait ----

void keyCases(Cases& cases)
{
    // Results and expectations pair up by position. The keypad key is tried with Control held,
    // which must not stop it from counting.
    expect(cases, "回车、Command-回车、小键盘回车算发送；Shift/Option-回车是换行，别的键不算",
           list({PasteCheck::isSendKey(keycode::kReturnKey, 0),
                 PasteCheck::isSendKey(keycode::kReturnKey, modifier::kCommand),
                 PasteCheck::isSendKey(keycode::kKeypadEnter, modifier::kControl),
                 PasteCheck::isSendKey(keycode::kReturnKey, modifier::kShift),
                 PasteCheck::isSendKey(keycode::kReturnKey, modifier::kOption),
                 PasteCheck::isSendKey(keycode::kSpace, 0)}),
           list({true, true, true, false, false, false}));
    // The mask is applied before naming, so a modifier outside kWaitedModifiers leaves no trace:
    // fn alone gives an empty string.
    const auto waited = [](std::uint64_t flags) {
        return AX::modifierNames(flags & AX::kWaitedModifiers);
    };
    expect(cases, "键盘上按着 Control（Control-fn 叫了别的听写）：等 ctrl",
           waited(modifier::kControl | modifier::kLeftControl), "ctrl");
    expect(cases, "系统事件状态里 Control 没松（别的程序只发了按下）：等 ctrl",
           waited(modifier::kControl), "ctrl");
    expect(cases, "按着 fn（按住 fn 是下一段听写）：不等，不然上一段要等录完才粘",
           waited(modifier::kFunction), "");
    // The names come out in a fixed order, not in the order the flags are combined here.
    expect(cases, "Command、Option、Shift 一起：opt,shift,cmd",
           waited(modifier::kCommand | modifier::kOption | modifier::kShift), "opt,shift,cmd");
}

// ---- 6, 7: the pasteboard before the keystroke, and taking it back ----

void preparationCases(Cases& cases, Bench& bench)
{
    using B = PasteController::Blindness;
    auto first = bench.controllerWith("第一段结果");
    // Taken after the controller's own first write, so a difference below can only come from the
    // preparation.
    qint64 count = bench.board.changeCount();
    PasteController::Ownership owned = first->preparePasteboard(B::normal);
    expect(cases, "没标记、还没被读的副本：粘贴前重写（系统可能还在读）",
           list({owned.owned, bench.board.changeCount() != count}), list({true, true}));

    auto second = bench.controllerWith("第二段结果");
    count = bench.board.changeCount();
    // The current content already belongs to this controller, so the count must stay put.
    // Preparing, in the case above, rewrites an unmarked copy even though it is owned.
    owned = second->reclaimPasteboard(B::normal);
    expect(cases, "另一个控制器自己写的是当前内容：拿回时不用写",
           list({owned.owned, bench.board.changeCount() == count}), list({true, true}));

    auto third = bench.controllerWith("第三段结果");
    // The copy has no transient marker yet, so this read must leave genuineReadAt at 0. The same
    // call further down, after the preparation, has to set it.
    bench.readString();
    expect(cases, "没标记的副本被读：不算真读（系统自己的读）",
           QString::number(third->genuineReadAt()), "0");
    owned = third->preparePasteboard(B::normal);
    expect(cases, "读过之后粘贴前准备：重写并带上临时标记",
           list({owned.owned, bench.board.types().contains(Type::kTransient)}), list({true, true}));
    // value() returns an empty string for an index out of range, so an empty type list fails the
    // case instead of crashing it.
    const QStringList types = bench.board.types();
    expect(
        cases, "第一项的类型：纯文本在最前、临时标记在最后",
        list({types.value(0) == Type::kString, types.value(types.size() - 1) == Type::kTransient}),
        list({true, true}));
    bench.readString();
    expect(cases, "带标记的副本被读：算真读", text(third->genuineReadAt() > 0), "true");
    // The read just above is what forces the next write: the copy is marked already, but a marked
    // copy that has been read must be written again before the keystroke.
    count = bench.board.changeCount();
    owned = third->preparePasteboard(B::normal);
    expect(cases, "已标记、按键前又被读了：再写一次（系统缓存了那次读）",
           list({owned.owned, bench.board.changeCount() != count}), list({true, true}));
    // Nothing may read the board between the previous preparation and this one, or another write
    // would be due and the count would move.
    count = bench.board.changeCount();
    owned = third->preparePasteboard(B::normal);
    expect(cases, "已标记、没被读：不用写", list({owned.owned, bench.board.changeCount() == count}),
           list({true, true}));
}

void reclaimCases(Cases& cases, Bench& bench)
{
    using B = PasteController::Blindness;
    // Describes what the call found, not what it left behind. The first case reports "replaced"
    // while the board already holds the controller's result again.
    const auto outcome = [](const PasteController::Ownership& owned) {
        return owned.owned ? QStringLiteral("owned") : QStringLiteral("replaced");
    };
    auto controller = bench.controllerWith("这段结果");
    bench.board.foreignWrite({{Type::kString, QByteArray("另一个听写工具恢复的旧文字")}});
    const QString first = outcome(controller->reclaimPasteboard(B::normal));
    expect(cases, "别的听写工具恢复了旧文字：拿回来，剪贴板又是这段结果",
           first + ' ' + bench.readString(), "replaced 这段结果");
    expect(cases, "再拿一次：已经是自己的", outcome(controller->reclaimPasteboard(B::normal)),
           "owned");
    bench.board.foreignWrite({{Type::kString, QByteArray("又被换掉")}});
    // The return value is not needed here; the marker on the board and the noted write time show
    // what a blind reclaim adds.
    controller->reclaimPasteboard(B::blind);
    expect(cases, "闭眼粘贴前被换掉：带临时标记重写并记下时间（系统和剪贴板工具不读它）",
           list({bench.board.types().contains(Type::kTransient), controller->blindWrittenAt() > 0}),
           list({true, true}));
    // From here on a reclaim still reports the replacement but no longer writes, so the foreign
    // text has to survive it.
    controller->cancelPending();
    bench.board.foreignWrite({{Type::kString, QByteArray("用户自己复制的")}});
    const QString after = outcome(controller->reclaimPasteboard(B::normal));
    expect(cases, "取消以后：还是报换掉了，但不动用户复制的文字", after + ' ' + bench.readString(),
           "replaced 用户自己复制的");
}

// ---- 8: merging into .diag.json ----

void mergeCases(Cases& cases, const QString& folder)
{
    // The folder exists but holds no diagnostics file, which separates a missing file from a
    // missing folder.
    const QString empty = folder + QStringLiteral("/empty");
    QDir().mkpath(empty);
    PasteCheck::mergeDiag({{"paste_check", "missed"}}, empty);
    expect(cases, "空文件夹：什么都不写（不会新建 .diag.json）",
           text(QFile::exists(empty + u'/' + SessionFiles::kDiagnostics)), "false");

    const QString session = folder + QStringLiteral("/session");
    QDir().mkpath(session);
    const QString path = session + u'/' + SessionFiles::kDiagnostics;
    // Seeds one string and one number that the merge does not mention, so losing either of them
    // would show.
    writeAtomically(path, R"({"paste": "auto", "words": 10})");
    PasteCheck::mergeDiag({{"paste_check", "missed"}, {"paste_check_ms", 2800}}, session);
    // A failed read or parse falls back to an empty object, so the trouble shows up as wrong
    // values in the case below and the run goes on.
    const JsonObject merged =
        parseJson(readRegularFile(path, SessionFiles::kTextFileLimitBytes).valueOr(QByteArray()))
            .valueOr(JsonValue())
            .toObject();
    QStringList values;
    // Looking keys up in a fixed order makes the result independent of how the file orders them.
    // Numbers are turned into text, so 2800 is compared as "2800".
    for (const char* key : {"paste", "paste_check", "words", "paste_check_ms"}) {
        const JsonValue& value = merged.value(QString::fromLatin1(key));
        values << (value.isString() ? value.toString() : QString::number(value.toInteger()));
    }
    expect(cases, "合并到已有的 .diag.json：原来的键都在", list(values),
           list(QStringList{"auto", "missed", "10", "2800"}));
}

// ---- 9: a blind paste into a chat application whose focus cannot be told apart ----

void blindChatCases(Cases& cases)
{
    FakeFocus messageList;
    messageList.roleValue = QStringLiteral("AXGroup");
    // A copy of the message list that differs only in its child count, and that difference must
    // not be enough to tell the two apart.
    FakeFocus inputBox = messageList;
    inputBox.childCountValue = 1;
    const InputFocusState listState = AX::classifyFocus(messageList, false).state;
    const InputFocusState boxState = AX::classifyFocus(inputBox, false).state;
    expect(cases, "焦点在消息列表和在输入框读到的一样（都不知道，所以闭眼粘贴）",
           inputFocusStateName(listState) + ' ' + inputFocusStateName(boxState), "unknown unknown");
    const double blindSince = 100;
    // The last argument is the check's index. With no read, 0 and 1 ask for another check and 2
    // settles the matter.
    expect(cases, "没人读：闭眼的第 0、1、2 次是 等、等、没送达",
           list(QStringList{PasteCheck::blindVerdict(0, blindSince, true, 0),
                            PasteCheck::blindVerdict(0, blindSince, true, 1),
                            PasteCheck::blindVerdict(0, blindSince, true, 2)}),
           list(QStringList{"again", "again", "missed_blind"}));
    // The read is at 99.95, just before the start at 100, so it is treated like no read at all.
    expect(cases, "系统或剪贴板工具在按键前读的：不算，没送达",
           PasteCheck::blindVerdict(blindSince - 0.05, blindSince, true, 2), "missed_blind");
    // Reads at 100.012 and 100.123 settle the verdict at check 0, without waiting for the later
    // ones.
    expect(cases, "按键后 12 到 123 毫秒读的：读了",
           list(QStringList{PasteCheck::blindVerdict(blindSince + 0.012, blindSince, true, 0),
                            PasteCheck::blindVerdict(blindSince + 0.123, blindSince, true, 0)}),
           list(QStringList{"read", "read"}));
}

// ---- 10, 11: claims, pill actions and secure input ----

QStringList callbacksFor(const QString& verdict)
{
    // The callbacks hold shares of the log, so it lives as long as any of them does.
    auto log = std::make_shared<QStringList>();
    PasteCheck::Run run;
    run.id = -1;
    run.onMissed = [log] { *log << "missed"; };
    run.onLate = [log] { *log << "late"; };
    run.onLanded = [log] { *log << "landed"; };
    // A callable that does nothing, so that reporting the verdict adds no entry to the log.
    run.onVerdict = [](const QString&) {};
    PasteCheck::finish(run, verdict);
    // Copies the log as it stands, so the callbacks have to run before finish returns for them to
    // be seen.
    return *log;
}

void claimCases(Cases& cases)
{
    expect(cases, "说法：闭眼没读过是待定，闭眼读过了和能读的输入框是已粘贴",
           list(QStringList{claimName(PasteCheck::claim(true, false)),
                            claimName(PasteCheck::claim(true, true)),
                            claimName(PasteCheck::claim(false, false))}),
           list(QStringList{"pending", "pasted", "pasted"}));
    FocusDecision blind;
    blind.action = FocusDecision::Action::blindPaste;
    // This decision and the plain one below have the same action, so the reason "replace_text"
    // alone must make it count as blind.
    FocusDecision replacing;
    replacing.action = FocusDecision::Action::paste;
    replacing.reason = QStringLiteral("replace_text");
    FocusDecision plain;
    plain.action = FocusDecision::Action::paste;
    plain.reason = QStringLiteral("text");
    expect(cases, "算闭眼：闭眼粘贴、只能替换的文档正文；普通输入框不算",
           list({FocusDecision::isBlind(blind), FocusDecision::isBlind(replacing),
                 FocusDecision::isBlind(plain)}),
           list({true, true, false}));
    // Filters a fixed list of verdicts, so the survivors appear in the loop's order whatever order
    // landedVerdicts keeps.
    QStringList landed;
    for (const char* verdict : {"text", "changed", "read", "missed", "missed_blind", "app_switched",
                                "unreadable", "sent", "focus_moved", "terminal"}) {
        if (PasteCheck::landedVerdicts().contains(QString::fromLatin1(verdict)))
            landed << QString::fromLatin1(verdict);
    }
    expect(cases, "十种结论里算送达的只有 text、changed、read", list(landed),
           list(QStringList{"text", "changed", "read"}));
    requireMainExecutor("landed callbacks");
    QStringList logs;
    // One log per verdict: an entry appearing twice would reveal a repeated callback, and an empty
    // list shows that none was made.
    for (const char* verdict : {"read", "text", "missed_blind", "app_switched"})
        logs << list(callbacksFor(QString::fromLatin1(verdict)));
    expect(cases, "read 和 text 各叫一次送达，missed_blind 和 app_switched 都不叫", logs.join(u' '),
           R"(["landed"] ["landed"] [] [])");
    using M = PasteCheck::Moment;
    QStringList pasted;
    QStringList pending;
    // Both claims go through the same moments, so equal positions in the two lists can be
    // compared. A missed paste needs a notice only after "pasted" was claimed; a pending claim
    // already shows its card and changes nothing. A late landing withdraws the notice in one case
    // and closes the card in the other.
    for (const M moment : {M::first, M::landed, M::missed, M::late}) {
        pasted << actionName(PasteCheck::pillAction(Claim::pasted, moment));
        pending << actionName(PasteCheck::pillAction(Claim::pending, moment));
    }
    expect(cases, "小胶囊说了已粘贴：标签、不变、没送达提示、撤回提示", list(pasted),
           list(QStringList{"pastedLabel", "nothing", "missedNotice", "cancelMissedNotice"}));
    expect(cases, "小胶囊说了待定：卡片、关卡片加标签、不变、关卡片加标签", list(pending),
           list(QStringList{"copiedWithCard", "closeCardPastedLabel", "nothing",
                            "closeCardPastedLabel"}));
}

void secureInputCase(Cases& cases)
{
    using H = platform::SecureInputHolder;
    constexpr qint64 kJudged = 321;
    // A holder without a process id and one with id 0 are both "none"; only a positive id is
    // compared with the judged application.
    expect(cases, "安全输入：被判断的 App 占着是 front，别人是 other，没人或编号不是正数是 none",
           list(QStringList{FocusDecision::secureInputOwner(H{.pid = kJudged}, kJudged),
                            FocusDecision::secureInputOwner(H{.pid = 77}, kJudged),
                            FocusDecision::secureInputOwner(H{}, kJudged),
                            FocusDecision::secureInputOwner(H{.pid = 0}, kJudged)}),
           list(QStringList{"front", "other", "none", "none"}));
}

// ---- 12, 13: the bookkeeping of a blind paste's read, and the wait for it ----

std::shared_ptr<PasteController> blindPasted(Bench& bench)
{
    // The order matters: an early read of the unmarked copy, then the blind preparation, then the
    // paste time. The returned controller therefore starts with a read behind it that must not be
    // taken for the target's.
    auto controller = bench.controllerWith("闭眼粘贴的结果");
    bench.readString(); // read once before the keystroke
    controller->preparePasteboard(PasteController::Blindness::blind);
    // Stamped last, so the reads made afterwards by the cases fall at or after it.
    controller->setLastPasteAt(now());
    return controller;
}

void blindReadCases(Cases& cases, Bench& bench)
{
    auto controller = blindPasted(bench);
    expect(cases, "按键后没人读：真读时间早于粘贴、没有读的类型",
           list({controller->genuineReadAt() < controller->lastPasteAt(),
                 controller->readTypesSincePaste().isEmpty()}),
           list({true, true}));
    bench.readString();
    // At or after, not strictly after, because the read follows the stamp at once and the clock
    // may give the same value for both.
    expect(cases, "对方读了纯文本：真读时间不早于粘贴、读的类型是 string",
           text(controller->genuineReadAt() >= controller->lastPasteAt()) + ' ' +
               controller->readTypesSincePaste().join(u','),
           "true string");
}

// The answer of awaitRead, with an optional read of the pasteboard after a delay.
std::optional<bool> runAwaitRead(double delay, bool skipRead, Bench& bench,
                                 const std::shared_ptr<PasteController>& controller, double timeout)
{
    // Posted before the wait starts, so the delay runs from about the same moment. The task refers
    // to the bench, which must still exist when the delay ends.
    if (!skipRead)
        mainExecutor().postAfter(Seconds(delay), [&bench] { bench.readString(); });
    // Shared with the completion callback, so an answer that arrives after the spinning has given
    // up still has somewhere to go. An empty box means that no answer came in time.
    auto box = std::make_shared<std::optional<bool>>();
    spawn(mainExecutor(), PasteCheck::awaitRead(controller, timeout),
          [box](bool read) { *box = read; });
    spinUntil([&box] { return box->has_value(); });
    return *box;
}

// Keeps "no answer" apart from "answered that nobody read", which would both look false as a plain
// flag.
QString answer(const std::optional<bool>& value)
{
    return value ? text(*value) : QStringLiteral("nil");
}

void awaitReadCases(Cases& cases, Bench& bench)
{
    QElapsedTimer took;
    took.start();
    // The delay of 0 has no effect while skipRead is set. The 0.15 s timeout has to show in the
    // measured time: under 0.14 s would mean giving up early, while the one-second ceiling leaves
    // room for a slow event loop.
    const std::optional<bool> nobody = runAwaitRead(0, true, bench, blindPasted(bench), 0.15);
    const double seconds = double(took.elapsed()) / 1000;
    expect(cases, "没人读：0.15 秒等满才说没读（至少 0.14 秒、不到 1 秒）",
           answer(nobody) + ' ' + text(seconds >= 0.14 && seconds < 1), "false true");
    expect(cases, "开始后 40 毫秒读了：读了",
           answer(runAwaitRead(0.04, false, bench, blindPasted(bench), 0.5)), "true");
    auto early = blindPasted(bench);
    // This read happens before awaitRead is even created, so the answer depends on reads already
    // recorded and not only on new ones.
    bench.readString();
    expect(cases, "等之前就读了：马上说读了", answer(runAwaitRead(0, true, bench, early, 0.5)),
           "true");
}

// ---- 14: read type names ----

void typeNameCase(Cases& cases)
{
    QStringList names;
    for (const QString& type :
         {Type::kString, Type::kHtml, Type::kRtfd, Type::kWebCustomData, Type::kPng})
        names << Clipboard::typeSummary(type);
    // PNG is expected to fall under the general "other", unlike the four types before it.
    expect(cases, "读的类型名：纯文本、HTML、RTFD、聊天编辑器数据、PNG", list(names),
           list(QStringList{"string", "html", "rtfd", "lark", "other"}));
}

} // namespace

QString VerifyCase::line() const
{
    // A passing case prints only its label; a failing one adds the actual value and then the
    // expected one.
    if (passed())
        return caseLine(true, label);
    return caseLine(false, label) + QStringLiteral("：得到 ") + actual + QStringLiteral("，应为 ") +
           expected;
}

std::vector<VerifyCase> pasteVerifyCases()
{
    // The random suffix keeps runs from sharing a folder, which mergeCases relies on when it
    // expects no diagnostics file in its empty one.
    const QString folder = QDir::tempPath() + QStringLiteral("/quillon-paste-verify-") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(folder);
    // Shared by the pasteboard groups. Each of them starts with a fresh controller that writes its
    // own result, so what an earlier group left on the board does not matter.
    Bench bench;
    Cases cases;
    comparisonCases(cases);
    topmostWindowCase(cases);
    keyCases(cases);
    preparationCases(cases, bench);
    reclaimCases(cases, bench);
    mergeCases(cases, folder);
    blindChatCases(cases);
    claimCases(cases);
    secureInputCase(cases);
    blindReadCases(cases, bench);
    awaitReadCases(cases, bench);
    typeNameCase(cases);
    // The outcomes are plain strings by now and no longer need the folder.
    removeTree(folder);
    return cases;
}

bool runPasteVerifyCheck()
{
    bool allPassed = true;
    for (const VerifyCase& each : pasteVerifyCases()) {
        // Printed before the flag is updated, so the cases after a failure still get their lines.
        printLine(each.line());
        allPassed = allPassed && each.passed();
    }
    printLine(allPassed ? QStringLiteral("全部通过") : QStringLiteral("有没通过的"));
    return allPassed;
}

} // namespace quillon::diagnostics
