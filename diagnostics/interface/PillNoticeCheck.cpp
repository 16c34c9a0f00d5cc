/*
 * Drives a PillController through a fixed script of notices, hovering and phase changes, and
 * prints one line per case. The script is sequential on a single controller: each case raises
 * notices under its own tags, lets time pass through the injected wait, and then asks whether a
 * tag is on the pill or still held at all. Later cases depend on earlier ones having been cleared,
 * by a drop, a reset or the notice running out. The timings bracket the controller's limits from
 * both sides, so changing a duration there means changing the waits here.
 */
#include "diagnostics/interface/PillNoticeCheck.h"

#include "diagnostics/support/CaseLines.h"
#include "diagnostics/support/MainLoopRun.h"
#include "services/L.h"

namespace quillon::diagnostics {

namespace {

using pill::PillController;
using pill::PillNotice;
using pill::PillPhase;

constexpr double kCancelNoticeSeconds = 6;
// Quoted in the opening line of the output; no case waits for it.
constexpr int kRestoreWindowSeconds = 60;

// Leaves hold and dropOnRecording at their defaults and has no action. The cases rely on that
// contrast with the cancelled notice.
PillNotice ordinaryNotice(const QString& text, std::int64_t tag)
{
    PillNotice notice;
    notice.text = text;
    notice.tag = tag;
    notice.seconds = 6;
    return notice;
}

// The cancelled-recording notice as the controller raises it: restore action, held under the
// pointer, withdrawn when a dictation starts, ahead of the queue.
void showCancelledNotice(PillController& pill, std::int64_t tag, std::function<void()> restore)
{
    PillNotice notice;
    notice.text = L(QStringLiteral("cancel.notice"));
    notice.tag = tag;
    notice.action = L(QStringLiteral("cancel.restore"));
    // The returned text is what the pill is expected to show as done once the action has run; the
    // restore case compares against it.
    notice.perform = [restore = std::move(restore)] {
        restore();
        return L(QStringLiteral("cancel.restoring"));
    };
    notice.icon = QStringLiteral("arrow.uturn.backward.circle.fill");
    notice.seconds = kCancelNoticeSeconds;
    notice.hold = true;
    notice.dropOnRecording = true;
    pill.showNotice(std::move(notice), true);
}

} // namespace

QString pillStateText(const PillController& pill)
{
    const PillPhase& phase = pill.model().phase;
    if (phase.kind == PillPhase::Kind::notice)
        return QStringLiteral("显示着“") + phase.text + QStringLiteral("”");
    return phase.description();
}

int runPillNoticeCheck(PillController& pill, const std::function<void(double)>& wait)
{
    int failures = 0;
    // Two different questions: shown means on the pill right now, present also covers a notice
    // waiting in the queue. Present but not shown therefore means queued.
    auto shown = [&](std::int64_t tag) { return pill.isShowingNotice(tag); };
    auto present = [&](std::int64_t tag) { return pill.hasNotice(tag); };
    auto idle = [&] { return pill.model().phase.kind == PillPhase::Kind::idle; };
    auto check = [&](bool ok, const QString& name) { printCase(ok, name, failures); };
    // The names passed here end with an opening bracket; the pill's state and the closing bracket
    // are added so that a failing line tells what was on the pill instead.
    auto checkState = [&](bool ok, const QString& name) {
        printCase(ok, name + pillStateText(pill) + QStringLiteral("）"), failures);
    };
    auto nothing = [] {};

    printLine(caseLine(true, QStringLiteral("取消录制的提示只留几秒（%1 秒），菜单里还能恢复 %2 秒")
                                 .arg(int(kCancelNoticeSeconds))
                                 .arg(kRestoreWindowSeconds)));
    showCancelledNotice(pill, 990001, nothing);
    check(shown(990001), QStringLiteral("取消录制后：胶囊上显示“已取消录制 · 恢复”"));
    wait(3);
    checkState(shown(990001), QStringLiteral("3 秒时还在（"));
    // 3 + 3.6 = 6.6 seconds in all, just past the notice's 6.
    wait(3.6);
    checkState(!present(990001) && idle(), QStringLiteral("6.6 秒时已经收起（"));

    showCancelledNotice(pill, 990002, nothing);
    pill.model().hovering = true;
    // Longer than the notice's own 6 seconds, so only the hover can have kept it.
    wait(7.5);
    checkState(shown(990002), QStringLiteral("鼠标停在上面：7.5 秒时还在（"));
    pill.model().hovering = false;
    wait(2.5);
    checkState(!present(990002), QStringLiteral("鼠标移开：2.5 秒内收起（"));

    showCancelledNotice(pill, 990003, nothing);
    pill.model().hovering = true;
    // Hovering keeps a notice for a limited time: it must still be there at 15 seconds and gone at
    // 16.8.
    wait(15);
    check(shown(990003), QStringLiteral("鼠标一直停着：15 秒时还在"));
    wait(1.8);
    checkState(!present(990003), QStringLiteral("鼠标一直停着：16.8 秒时也收起了，不会一直挂着（"));
    // Cleared so that the pointer does not hold the notices of the following cases.
    pill.model().hovering = false;

    showCancelledNotice(pill, 990004, nothing);
    // The phases are set directly, standing in for a dictation that starts, records and ends.
    pill.setPhase(PillPhase::starting());
    check(!present(990004), QStringLiteral("开始新的一段：取消的提示收起，也不排回队列"));
    pill.setPhase(PillPhase::recording());
    pill.setPhase(PillPhase::idle());
    check(!present(990004) && idle(), QStringLiteral("录完回到平时：不再弹出来"));

    pill.showNotice(ordinaryNotice(QStringLiteral("普通提示"), 990010));
    pill.setPhase(PillPhase::starting());
    check(present(990010) && !shown(990010), QStringLiteral("开始录制：普通提示排回队列"));
    pill.setPhase(PillPhase::recording());
    pill.setPhase(PillPhase::idle());
    check(shown(990010), QStringLiteral("录完：普通提示接着显示"));

    pill.dropNotice(990010);
    pill.showNotice(ordinaryNotice(QStringLiteral("普通提示"), 990011));
    // Arrives while an ordinary notice already has the pill, so the start of a recording has to
    // sort out two notices at once: one withdrawn, one kept.
    showCancelledNotice(pill, 990012, nothing);
    pill.setPhase(PillPhase::starting());
    check(!present(990012) && present(990011),
          QStringLiteral("开始录制：排着的取消提示拿掉、普通提示留着"));

    pill.reset();
    // Reuses the tag of the notice just withdrawn: being dropped on recording must belong to the
    // notice, not stick to its number.
    pill.showNotice(ordinaryNotice(QStringLiteral("同一个编号的普通提示"), 990012));
    pill.setPhase(PillPhase::starting());
    check(present(990012), QStringLiteral("用过的编号再来一条普通提示：开始录制时照旧排回去"));

    pill.reset();
    // The restore action drops its own notice while that action is still running. Neither the
    // closing text nor the queued notice may be lost through it.
    showCancelledNotice(pill, 990020, [&pill] { pill.dropNotice(990020); });
    pill.showNotice(ordinaryNotice(QStringLiteral("排在后面的提示"), 990021));
    check(shown(990020) && present(990021), QStringLiteral("取消的提示显示着、另一条排在后面"));
    // Calls the handler directly, as a press on the notice's button would.
    pill.model().onNoticeAction();
    const QString restoring = L(QStringLiteral("cancel.restoring"));
    checkState(pill.model().phase == PillPhase::done(restoring) && present(990021),
               QStringLiteral("点“恢复”：显示“") + restoring +
                   QStringLiteral("”，排着的那条还在（"));
    // Long enough for the closing text to run out and the queue to move on.
    wait(1.8);
    checkState(shown(990021), QStringLiteral("说完：排着的那条接着显示（"));

    pill.reset();
    return finishCases(failures);
}

// The waits add up to 3 + 3.6 + 7.5 + 2.5 + 15 + 1.8 + 1.8 = 35.2 seconds.
int runPillNoticeCheckInRealTime()
{
    auto pill = PillController::make();
    return runPillNoticeCheck(*pill, runMainLoop);
}

} // namespace quillon::diagnostics
