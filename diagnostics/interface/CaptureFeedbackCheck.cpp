/*
 * Drives one pill through scripted captures and compares its count, pulse and caption with what is
 * expected, then tests the capture window and hands over to the recorded and random comparisons.
 * The cases share the pill and build on each other's state, so their order matters:
 * captionAndCount leaves a fresh recording that settling counts on from zero. Time passes for the
 * pill only through the wait function given. Failures add up in Run and end in the exit status.
 */
#include "diagnostics/interface/CaptureFeedbackCheck.h"

#include "diagnostics/interface/CaptureFeedbackRecordings.h"
#include "diagnostics/support/CaseLines.h"
#include "diagnostics/support/MainLoopRun.h"
#include "pill/CaptureCaption.h"
#include "pill/PillWindow.h"
#include "pointing/InputTracker.h"
#include "services/L.h"

#include <limits>

namespace quillon::diagnostics {

namespace {

using Kind = InputEvent::Kind;
using pill::PillController;
using pill::PillPhase;

// As the start of the window this puts no action before it, so nothing settles while a case uses
// the default.
constexpr double kAllTime = -std::numeric_limits<double>::infinity();

InputEvent event(Kind kind, double t, double x, double y, std::optional<std::int64_t> id = {})
{
    InputEvent e;
    e.kind = kind;
    e.t = t;
    e.x = x;
    e.y = y;
    e.id = id;
    return e;
}

InputEvent leftClick(double t, double x, double y, std::int64_t id, std::int64_t count = 1)
{
    InputEvent e = event(Kind::click, t, x, y, id);
    e.button = QStringLiteral("left");
    e.clickCount = count;
    return e;
}

InputEvent withElement(InputEvent e, const QString& element)
{
    e.element = element;
    return e;
}

InputEvent withSelection(InputEvent e, const QString& selection)
{
    e.selectedText = selection;
    return e;
}

// Holds references only, so the pill and the wait function must outlive it. Each check prints its
// line and adds to failures when it does not hold.
struct Run
{
    PillController& pill;
    const std::function<void(double)>& wait;
    int failures = 0;

    const pill::PillModel& model() const { return pill.model(); }
    QString caption() const { return model().captureCaption.value_or(QStringLiteral("无")); }
    void check(bool ok, const QString& text) { printCase(ok, text, failures); }
    void note(const std::vector<InputEvent>& events, double since = kAllTime)
    {
        pill.noteCapture(events, since, kCaptureScreen);
    }
    // Goes through idle and starting as a real recording would; afterwards the count is expected
    // to be zero and the caption gone.
    void restart()
    {
        pill.setPhase(PillPhase::idle());
        pill.setPhase(PillPhase::starting());
        pill.setPhase(PillPhase::recording());
    }

    void windowFacts();
    void captionAndCount();
    void settling();
    void captureWindow();
};

void Run::windowFacts()
{
    printLine(
        caseLine(true, QStringLiteral("胶囊的层级（%1）比普通窗口高：录屏按 App 排除、只留普通窗口"
                                      "（ScreenRecorder），录不进去")
                           .arg(pill::kPillWindowLevel)));
    check(pill::kPillWindowFlags.testFlag(Qt::WindowDoesNotAcceptFocus) &&
              pill::kPillWindowFlags.testFlag(Qt::X11BypassWindowManagerHint),
          QStringLiteral("胶囊窗口不抢焦点（不成为键盘窗口、不激活）"));
}

// One list grows through the whole method and is handed over complete each time, so the expected
// numbers carry on from step to step. The pulse rises once per new action, while the count stays
// put when an action replaces its forerunner: point 1/1, click on the same spot 1/2, distant click
// 2/3, distant drag 3/4 (count/pulse).
void Run::captionAndCount()
{
    // The checks against captionText hold in any language; the literal wording is compared only
    // when the interface is in zh-Hans.
    const bool chinese = currentUILanguage() == u"zh-Hans";
    pill.setPhase(PillPhase::recording());
    check(model().captures == 0 && !model().captureCaption,
          QStringLiteral("开始录制：没有相机、没有那一句"));
    InputEvent pointing = event(Kind::point, 1, 0.4, 0.5, 1);
    pointing.endT = 2;
    std::vector<InputEvent> list{pointing};
    note(list);
    check(model().captures == 1 && model().capturePulse == 1,
          QStringLiteral("指向：相机出现，数到 1，跳一下"));
    check(model().captureCaption == L(QStringLiteral("act.pointPlain")),
          QStringLiteral("一记下就说，不等名字：“") + caption() + QStringLiteral("”"));
    list[0].element = QStringLiteral("文本「Invalid email」");
    note(list);
    check(model().captureCaption == pill::captionText(list[0]) && model().capturePulse == 1,
          QStringLiteral("读出名字：原地补上“") + caption() + QStringLiteral("”，不再跳"));
    if (chinese)
        check(model().captureCaption == QStringLiteral("指着「Invalid email」"),
              QStringLiteral(
                  "中文：“指着「Invalid email」”（前面是相机图标，不写“已记下”；引号前不留空格）"));
    note(list);
    check(model().captures == 1 && model().capturePulse == 1,
          QStringLiteral("同一个操作再通知一次：不重复数、不再跳"));
    // Half a second after the pointing ended and on the same spot, so it takes the pointing's
    // place instead of adding to it.
    list.push_back(withElement(leftClick(2.5, 0.4, 0.5, 2), QStringLiteral("按钮「提交」")));
    note(list);
    check(model().captures == 1 && model().capturePulse == 2,
          QStringLiteral("紧接着在旁边点击：顶掉指向，数还是 1（录完也只列点击），跳一下"));
    check(model().captureCaption == pill::captionText(list[1]),
          QStringLiteral("马上原地换成“") + caption() + QStringLiteral("”，不叠两句"));
    if (chinese)
        check(model().captureCaption == QStringLiteral("点击「提交」"),
              QStringLiteral("中文：“点击「提交」”"));
    // The two waits bracket the 1.5 s life of the caption: still there at 1.3 s, gone at 1.7 s.
    wait(1.3);
    check(model().captureCaption.has_value(), QStringLiteral("1.3 秒时还在"));
    wait(0.4);
    check(!model().captureCaption,
          QStringLiteral("约 1.5 秒后收起（") + caption() + QStringLiteral("）"));

    // The name arrives 1.2 s into the caption's life and extends it. At 1.8 s, past the usual end,
    // the caption must still show; at 2.4 s, which is 1.2 s after the name, it must be gone.
    list.push_back(leftClick(4.0, 0.9, 0.1, 7));
    note(list);
    wait(1.2);
    list.back().element = QStringLiteral("按钮「晚到」");
    note(list);
    wait(0.6);
    check(model().captureCaption == pill::captionText(list.back()),
          QStringLiteral("名字快收起时才读出来：补上后再留一会儿（1.8 秒时还在：") + caption() +
              QStringLiteral("）"));
    wait(0.6);
    check(!model().captureCaption, QStringLiteral("补上后约 1 秒收起"));
    list.back().element = QStringLiteral("按钮「更晚」");
    note(list);
    check(!model().captureCaption, QStringLiteral("收起之后才读出来的：不再弹出来"));

    InputEvent drag = event(Kind::drag, 6, 0.1, 0.4, 3);
    drag.endT = 7;
    drag.endX = 0.2;
    drag.endY = 0.4;
    // The line break and the length are both needed: the caption has to drop the first and shorten
    // the second with an ellipsis.
    drag.selectedText = QStringLiteral("第一行很长很长的一段文字，用来看截断是不是正常\n第二行");
    list.push_back(drag);
    note(list);
    check(model().captures == 3 && model().capturePulse == 4, QStringLiteral("远处划选：数到 3"));
    check(model().captureCaption && !model().captureCaption->contains(u'\n') &&
              model().captureCaption->contains(u'…'),
          QStringLiteral("划选很长的字：一行、截断（") + caption() + QStringLiteral("）"));

    const QString plain = pill::captionText(event(Kind::point, 1, 0.4, 0.5, 9));
    check(plain == L(QStringLiteral("act.pointPlain")),
          QStringLiteral("不知道指着什么：只有动作词“") + plain + QStringLiteral("”"));
    InputEvent emptyDrag = event(Kind::drag, 1, 0.4, 0.5, 9);
    emptyDrag.endX = 0.5;
    emptyDrag.endY = 0.5;
    // Present but empty, unlike an unset value: the selection was read and held nothing, so the
    // caption falls back to the bare action word.
    emptyDrag.selectedText = QString();
    const QString dragged = pill::captionText(emptyDrag);
    check(dragged == L(QStringLiteral("act.drag")),
          QStringLiteral("拖动、没选中字：“") + dragged + QStringLiteral("”"));

    // The click raises the count to 4. The drag that starts 0.6 s later on the same spot replaces
    // it, so the count is still 4 and the caption changes at once.
    list.push_back(withElement(leftClick(9, 0.8, 0.8, 4), QStringLiteral("按钮「A」")));
    note(list);
    InputEvent select = event(Kind::drag, 9.6, 0.8, 0.8, 5);
    select.endT = 10;
    select.endX = 0.9;
    select.endY = 0.8;
    select.selectedText = QStringLiteral("选中的字");
    list.push_back(select);
    note(list);
    check(model().captures == 4 && model().captureCaption == pill::captionText(select),
          QStringLiteral("单击后马上在原处划选：只数划选（4 个），马上换成“") + caption() +
              QStringLiteral("”"));
    pill.setPhase(PillPhase::processing(QStringLiteral("…")));
    check(!model().captureCaption, QStringLiteral("停止录制：上方那一句收起"));
    // Noted after the phase has left recording, so it must not reach the count.
    list.push_back(leftClick(12, 0.2, 0.9, 6));
    note(list);
    check(model().captures == 4, QStringLiteral("停了之后读出来的、补记的：不再数"));
    restart();
    check(model().captures == 0 && !model().captureCaption, QStringLiteral("新的一段：从零数"));
}

// Checks what becomes of an action that is no longer handed over. If it began before the window's
// start it has settled and stays counted; if the window still covers its time, something replaced
// it and it drops out. Relies on the fresh recording that captionAndCount leaves behind.
void Run::settling()
{
    auto count = [this] { return QString::number(model().captures); };
    note({leftClick(1, 0.1, 0.1, 11)}, -9);
    // Click 11 at 1 s lies before the new start of 10 s, so it settles as one and click 12 makes
    // two.
    note({leftClick(20, 0.9, 0.9, 12)}, 10);
    check(model().captures == 2,
          QStringLiteral("前一个出了那几秒（没再传）：定下来算 1 个，加上新的一共 2 个（") +
              count() + QStringLiteral("）"));
    InputEvent pointing = event(Kind::point, 30, 0.5, 0.5, 13);
    pointing.endT = 31;
    note({pointing}, 21);
    const InputEvent click14 = leftClick(31.5, 0.5, 0.5, 14);
    note({pointing, click14}, 21.5);
    // The pointing began at 30 s, before the start of 30.5 s, but click 14 had already replaced
    // it, so leaving the window must not settle it as an extra action.
    note({click14}, 30.5);
    check(model().captures == 3,
          QStringLiteral("被顶掉的指向出了那几秒：不算（3 个：") + count() + QStringLiteral("）"));
    note({click14, leftClick(40, 0.3, 0.3, 15)}, 30);
    check(model().captures == 4, QStringLiteral("单击：4 个（") + count() + QStringLiteral("）"));
    // Click 15 at 40 s is missing although the window reaches back to 30.3 s, so the double click
    // counts in its place. The triple click then does the same to the double.
    note({click14, withSelection(leftClick(40.3, 0.3, 0.3, 16, 2), QStringLiteral("word"))}, 30.3);
    check(model().captures == 4,
          QStringLiteral("双击换掉了这次单击：还是 4 个（") + count() + QStringLiteral("）"));
    const InputEvent triple =
        withSelection(leftClick(40.6, 0.3, 0.3, 17, 3), QStringLiteral("a line"));
    note({click14, triple}, 30.6);
    check(model().captures == 4,
          QStringLiteral("再三击：还是 4 个（") + count() + QStringLiteral("）"));
    note({triple}, 60);
    // The total of 5 is made up of clicks 11, 12 and 14, the triple click 17 and this one.
    note({leftClick(70, 0.8, 0.1, 18)}, 60);
    check(model().captures == 5, QStringLiteral("三击出了那几秒定下来算 1 个，再一个单击：5 个（") +
                                     count() + QStringLiteral("）"));
    pill.setPhase(PillPhase::idle());
}

// An event without an id shows as 0.
QString idList(const std::vector<InputEvent>& events)
{
    QStringList ids;
    for (const InputEvent& e : events)
        ids.append(QString::number(e.id.value_or(0)));
    return QStringLiteral("[") + ids.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// The list is in the order events were recorded, not in the order of their start times. Click 21
// sits among the moves near 4.9 s, while click 22 began at 2 s but comes after the moves up to
// 19.9 s, like a press held for a long time.
void Run::captureWindow()
{
    std::vector<InputEvent> events;
    for (int i = 0; i < 50; ++i)
        events.push_back(event(Kind::move, i / 10.0, 0, 0));
    events.push_back(leftClick(4.9, 0.4, 0.5, 21));
    for (int i = 50; i < 200; ++i)
        events.push_back(event(Kind::move, i / 10.0, 0, 0));
    events.push_back(leftClick(2.0, 0.4, 0.5, 22));
    InputEvent pointing = event(Kind::point, 19, 0.4, 0.5, 23);
    pointing.endT = 19.8;
    events.push_back(pointing);

    // The names exist only here, not in the events, so finding one in the window shows that
    // captureEvents filled it in.
    InputTracker::FactsById reads{{22, {std::nullopt, QStringLiteral("按钮「提交」")}},
                                  {23, {QString(), QStringLiteral("按钮「好」")}}};
    constexpr double kNow = 19.9;
    constexpr bool kIterate = true;
    InputTracker::CaptureList window =
        InputTracker::captureEvents(events, reads, std::nullopt, std::nullopt, kNow, kIterate);
    const QString recent = idList(window.events);
    // The newest action starts at 19 s, so the window starts at 9 s. Click 22 is in despite its
    // start at 2 s and click 21 is out despite its later one, so start times alone cannot decide.
    check(recent == u"[22, 23]" && window.events.back().element == u"按钮「好」" &&
              window.since == 9,
          QStringLiteral("最近几秒：从最新那个开始往前 10 秒，只取 ") + recent +
              QStringLiteral("（不含早就定了的、不含移动），带上读出的名字"));
    window = InputTracker::captureEvents(events, reads, 3.0, std::nullopt, kNow, kIterate);
    const QString held = idList(window.events);
    check(held == u"[21, 22, 23]",
          QStringLiteral("正按着鼠标（按下在 3 秒）：从按下的时刻往前留，") + held);
    // With its read gone, click 22 counts as still being read. The window then reaches back to its
    // start at 2 s and takes in click 21 as well.
    reads.erase(22);
    window = InputTracker::captureEvents(events, reads, std::nullopt, std::nullopt, kNow, kIterate);
    const QString reading = idList(window.events);
    check(reading == u"[21, 22, 23]",
          QStringLiteral("还在读选中的字（22 号）：从它开始的时刻往前留，") + reading);
}

} // namespace

int runCaptureFeedbackCheck(PillController& pill, const std::function<void(double)>& wait,
                            const CaptureFeedbackOptions& options)
{
    Run run{pill, wait};
    run.windowFacts();
    run.captionAndCount();
    run.settling();
    run.captureWindow();
    run.failures += checkStuckReads(pill);
    run.failures += checkRandomRecordings(pill, options.recordings, options.trace);
    return finishCases(run.failures);
}

int runCaptureFeedbackCheckInRealTime(const QStringList& arguments)
{
    CaptureFeedbackOptions options;
    bool isNumber = false;
    // value() gives an empty string for a missing argument, which is no number, so the default
    // count stays. "-trace" is looked at only after a valid count: "500 -trace" plays 500
    // recordings and traces the last.
    const int count = arguments.value(2).toInt(&isNumber, 10);
    if (isNumber)
        options.recordings = count;
    options.trace = isNumber && arguments.value(3) == u"-trace";
    auto pill = PillController::make();
    // The std::function made from runMainLoop is a temporary that lives until this whole call has
    // returned, which covers the reference Run keeps to it.
    return runCaptureFeedbackCheck(
        *pill,
        runMainLoop,
        options);
}

} // namespace quillon::diagnostics
