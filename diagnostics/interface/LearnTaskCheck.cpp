/*
 * Drives a practice-area model and an onboarding model through a fixed script and records a named
 * pass or fail after each step. One Run holds both models and goes through four groups in order,
 * and each case starts from the state the earlier ones left, so cases cannot be reordered or
 * dropped alone. The two models are not connected here: area() reads the drags reported by the
 * first, while tasks() and demo() make the calls on the second directly. Time passes only through
 * the wait function given by the caller.
 */
#include "diagnostics/interface/LearnTaskCheck.h"

#include "diagnostics/support/CaseLines.h"
#include "diagnostics/support/MainLoopRun.h"
#include "onboarding/OnboardingModel.h"
#include "platform/Defaults.h"
#include "pointing/PointerTryModel.h"

#include <optional>

namespace quillon::diagnostics {

namespace {

using onboarding::LearnSeen;
using onboarding::LearnTask;
using Model = onboarding::OnboardingModel;
using Wiggled = Model::Wiggled;
using Selected = Model::SelectedSincePress;

// The keys creating an onboarding model reads and writes.
const QStringList kOnboardingKeys = {
    QStringLiteral("onboardingStep"),   QStringLiteral("onboardingStepV2"),
    QStringLiteral("onboardingStepV3"), QStringLiteral("onboardingStepV4"),
    QStringLiteral("onboardingStepV5"), QStringLiteral("onboardingStepV6"),
};

// The waits: shorter than none of the model's delays they must outlast.
constexpr double kReports = 0.1;
constexpr double kPastButtonWindow = 0.6;
constexpr double kPastSelectionWindow = 0.9;
constexpr double kPastTaskSwitch = 1.15;

// Copies the onboarding settings when built and puts them back when destroyed, so it must exist
// before the model and outlive it.
class SavedKeys
{
public:
    SavedKeys()
    {
        for (const QString& key : kOnboardingKeys)
            m_values.push_back(platform::settings()->object(key));
    }
    ~SavedKeys()
    {
        for (qsizetype i = 0; i < kOnboardingKeys.size(); ++i) {
            const QVariant& value = m_values.at(std::size_t(i));
            // An invalid value means the key was absent, so it is removed again instead of being
            // stored as an empty entry.
            if (value.isValid())
                platform::settings()->setObject(kOnboardingKeys.at(i), value);
            else
                platform::settings()->remove(kOnboardingKeys.at(i));
        }
    }
    // A copy would write the same settings back a second time, at the end of its own life.
    SavedKeys(const SavedKeys&) = delete;
    SavedKeys& operator=(const SavedKeys&) = delete;

private:
    // In the order of kOnboardingKeys; the destructor pairs them by index.
    std::vector<QVariant> m_values;
};

class Run
{
public:
    explicit Run(const std::function<void(double)>& wait)
        : m_wait(wait)
    {
        // The callback holds this Run's address. The uncopyable SavedKeys member keeps a Run from
        // being copied or moved, so the address stays right.
        m_area.onPressedDrag = [this](bool wiggled, double) { m_drags.push_back(wiggled); };
    }

    // Good for one call per Run: the list is moved out and the models are left in their final
    // states.
    std::vector<LearnTaskCase> cases()
    {
        start();
        area();
        tasks();
        demo();
        return std::move(m_cases);
    }

private:
    void check(const QString& name, bool passed) { m_cases.push_back({name, passed}); }

    // Checks both values together, because a task just completed stays current with its tick until
    // the switch: (point, true) comes before (click, false).
    bool state(LearnTask task, bool justDone) const
    {
        return m_model.learnTask() == task && m_model.learnJustDone() == justDone;
    }
    bool hint(bool on) const { return m_model.learnPressedHint() == on; }
    bool seen(const LearnSeen& value) const { return m_model.learnSeen() == value; }
    // Compares every report since the Run began. Nothing clears the list, so the expected values
    // in area() grow from {} to {false, true, false}.
    bool drags(const std::vector<bool>& expected) const { return m_drags == expected; }

    // Takes steps, not positions, and hands over all of them before waiting once for the reports
    // to arrive.
    void moves(const std::vector<std::pair<double, double>>& deltas)
    {
        for (const auto& [dx, dy] : deltas)
            m_area.noteMove(dx, dy);
        m_wait(kReports);
    }

    void start() { check(QStringLiteral("一开始：晃一晃"), state(LearnTask::point, false)); }

    void area()
    {
        using Inside = PointerTryModel::Inside;
        m_area.beginDrag(Inside::no, 0);
        moves({{300, 0}});
        check(QStringLiteral("不是在试验区里按下的拖动：不报"), drags({}));

        m_area.beginDrag(Inside::yes, 0);
        // 60 + 50 = 110 is still too short; the 40 of the next case brings the same press to 150,
        // which must be enough.
        moves({{60, 0}, {50, 0}});
        check(QStringLiteral("按住拖了一点（不到 %1pt）：不报").arg(PointerTryModel::kFarDrag),
              drags({}));

        moves({{40, 0}});
        check(QStringLiteral("按住一直往一个方向拖够了：只报拖够了（不是来回晃，%1 次转向）")
                  .arg(m_area.reversals()),
              drags({false}) && m_area.reversals() == 0);

        // The last move went right, so these four steps each turn around. The press has already
        // reported its distance and must now add one report for the wiggle.
        moves({{-40, 1}, {40, 1}, {-40, 1}, {40, 1}});
        check(QStringLiteral("接着来回晃：再报一次来回晃（%1 次转向）").arg(m_area.reversals()),
              drags({false, true}) && m_area.reversals() > 2);

        moves({{-200, 0}});
        check(QStringLiteral("同一次按住：不再报"), drags({false, true}));

        m_area.beginDrag(Inside::yes, 0);
        // Twelve tiny back-and-forth pairs that cancel out, then 130 to the right. The turn count
        // must be 0 although the previous press ended above 2, so a new press also has to start it
        // afresh.
        std::vector<std::pair<double, double>> jitter;
        for (int i = 0; i < 12; ++i)
            jitter.insert(jitter.end(), {{2, 1}, {-2, -1}});
        jitter.emplace_back(130, 0);
        moves(jitter);
        check(QStringLiteral("新的一次按住、拖动里的手抖不算转向：只报拖够了"),
              drags({false, true, false}) && m_area.reversals() == 0);
    }

    void tasks()
    {
        m_model.learnPressedDrag(Wiggled::no, Selected::no);
        check(QStringLiteral("晃一晃：按住拖够了就提示“不用按住鼠标”，不算晃过"),
              hint(true) && state(LearnTask::point, false));

        // The hint from the previous case is still up here and stays up until the correct pointing
        // below takes it down.
        m_model.completeLearnTask(LearnTask::click);
        m_model.completeLearnTask(LearnTask::select);
        check(QStringLiteral("先点、先划选（不是当前这一样）：不算"),
              state(LearnTask::point, false));

        m_model.learnPointed();
        check(QStringLiteral("松开晃对了：先打勾，提示收起"),
              state(LearnTask::point, true) && hint(false));

        // Pointing again while the tick is showing must not queue a second switch, which would
        // skip past the click task.
        m_model.learnPointed();
        m_wait(kPastTaskSwitch);
        check(QStringLiteral("停一下：换到点一下（停的时候又晃了也只换一次）"),
              state(LearnTask::click, false));

        m_model.completeLearnTask(LearnTask::select);
        m_model.learnPressedDrag(Wiggled::no, Selected::no);
        check(QStringLiteral("点一下：划选不算；按住一直拖（不是来回晃）不提示"),
              m_model.learnTask() == LearnTask::click && hint(false));

        m_model.learnPressedDrag(Wiggled::yes, Selected::no);
        check(QStringLiteral("点一下：按住来回晃了：提示，不算点过"),
              hint(true) && state(LearnTask::click, false));

        m_model.learnPointed();
        check(QStringLiteral("点一下：松开晃了一下（认出在指）：提示收起，还在点一下"),
              hint(false) && state(LearnTask::click, false));

        // Raises the hint again first, so that the case can show the correct click taking it down.
        m_model.learnPressedDrag(Wiggled::yes, Selected::no);
        m_model.completeLearnTask(LearnTask::click);
        check(QStringLiteral("点对了：提示收起、打勾"), hint(false) && m_model.learnJustDone());

        m_wait(kPastTaskSwitch);
        check(QStringLiteral("点了：换到划选文字"), m_model.learnTask() == LearnTask::select);

        m_model.learnPressedDrag(Wiggled::no, Selected::no);
        // The same wiggle raises the hint further down when nothing was selected; here the
        // selected text alone makes the difference.
        m_model.learnPressedDrag(Wiggled::yes, Selected::yes);
        check(QStringLiteral("划选文字：按住拖着划选出了文字（哪怕来回拖）：是对的，不提示"),
              hint(false));

        m_model.learnPressedDrag(Wiggled::no, Selected::no);
        check(QStringLiteral("划选文字：按住一直拖、没选出文字（不是来回晃）：不提示"),
              hint(false));

        m_model.learnPressedDrag(Wiggled::yes, Selected::no);
        check(QStringLiteral("划选文字：按住来回晃、没选出文字：提示，不算划选过"),
              hint(true) && state(LearnTask::select, false));

        // An empty text still completes the task; demo() shows that it leaves the demonstration
        // unchanged.
        m_model.learnSelected(QString(), 1);
        m_wait(kPastTaskSwitch);
        check(QStringLiteral("划选了：三样都做过了，提示收起"),
              state(LearnTask::done, false) && hint(false));

        m_model.completeLearnTask(LearnTask::select);
        m_model.learnPointed();
        m_model.learnSelected(QString(), 1);
        check(QStringLiteral("做完以后再晃、再划选：还是做完了，不提示"),
              state(LearnTask::done, false) && hint(false));

        m_model.learnPressedDrag(Wiggled::no, Selected::no);
        check(QStringLiteral("做完以后：按住一直拖（不是来回晃）：不提示"), hint(false));

        m_model.learnPressedDrag(Wiggled::yes, Selected::yes);
        check(QStringLiteral("做完以后：按住拖着划选出了文字：不提示"), hint(false));

        m_model.learnPressedDrag(Wiggled::yes, Selected::no);
        check(QStringLiteral("做完以后：按住来回晃、没选出文字：提示“不用按住鼠标”，还是做完了"),
              hint(true) && state(LearnTask::done, false));

        m_model.learnPointed();
        check(QStringLiteral("做完以后：松开晃了一下：提示收起"),
              hint(false) && m_model.learnTask() == LearnTask::done);

        // Puts the hint back up, since the pointing before it took it down, so that the selection
        // has something to clear.
        m_model.learnPressedDrag(Wiggled::yes, Selected::no);
        m_model.learnSelected(QString(), 1);
        check(QStringLiteral("做完以后：划选出了文字：提示收起，还是做完了"),
              hint(false) && state(LearnTask::done, false));
    }

    void demo()
    {
        const QString few = QStringLiteral("几个字");
        const QString sentence = QStringLiteral("这句话");
        const QString line = QStringLiteral("三样都试过了");

        m_model.learnPointed();
        check(QStringLiteral("演示：晃了一下 → 指着"), seen(LearnSeen::point()));

        m_model.learnClicked(false, 1);
        check(QStringLiteral("演示：点在空白处 → 点击（不带按钮名）"),
              seen(LearnSeen::click(false)));

        // Lets the previous plain click grow old, so that it is not taken for part of the coming
        // pair.
        m_wait(kPastButtonWindow);
        m_model.learnButtonClicked();
        m_model.learnClicked(false, 1);
        check(QStringLiteral("演示：点在“提交”上，按钮先报、练习区后报 → 还是点了按钮"),
              seen(LearnSeen::click(true)));

        // Without this pause the button report of the last case could still claim the plain click
        // that follows.
        m_wait(kPastButtonWindow);
        m_model.learnClicked(false, 1);
        m_model.learnButtonClicked();
        check(QStringLiteral("演示：练习区先报、按钮后报 → 点了按钮"),
              seen(LearnSeen::click(true)));

        // The spaces around the text must be gone in the result.
        m_model.learnSelected(QStringLiteral(" 几个字 "), 1);
        check(QStringLiteral("演示：划选 → 带上选中的字"), seen(LearnSeen::select(few)));

        m_model.learnSelected(QString(), 1);
        check(QStringLiteral("演示：没带字的划选不改"), seen(LearnSeen::select(few)));
        m_wait(kPastSelectionWindow);

        // The first click of a double click arrives as a plain click; the selection that follows
        // carries the count of 2 and replaces it.
        m_model.learnClicked(false, 1);
        m_model.learnSelected(sentence, 2);
        check(QStringLiteral("演示：双击选词（文字框报了连击数）→ 双击选中"),
              seen(LearnSeen::clickSelect(2, sentence)));

        // No wait before this one: the late click has to fall within the selection's window to be
        // absorbed.
        m_model.learnClicked(false, 2);
        check(QStringLiteral("演示：双击选词，松开后练习区报的点击 → 还是双击选中，不改成点击"),
              seen(LearnSeen::clickSelect(2, sentence)));
        m_wait(kPastSelectionWindow);

        // Here the selection reports a count of 1 and the click after it brings the 2, which must
        // still be merged into the selection with its text.
        m_model.learnSelected(few, 1);
        m_model.learnClicked(false, 2);
        check(QStringLiteral("演示：选出字后马上报来连击数 2 的点击 → 双击选中"),
              seen(LearnSeen::clickSelect(2, few)));
        m_wait(kPastSelectionWindow);

        m_model.learnSelected(line, 3);
        m_model.learnClicked(false, 3);
        check(QStringLiteral("演示：三击选行 → 三击选中"), seen(LearnSeen::clickSelect(3, line)));
        m_wait(kPastSelectionWindow);

        // The counterpart of the double-click case: a click count of 1 right after a selection
        // changes nothing.
        m_model.learnSelected(few, 1);
        m_model.learnClicked(false, 1);
        check(QStringLiteral("演示：划选后紧接着的单击不覆盖划选"), seen(LearnSeen::select(few)));

        // Once the window has passed, the same single click counts as a new action and replaces
        // the selection.
        m_wait(kPastSelectionWindow);
        m_model.learnClicked(false, 1);
        check(QStringLiteral("演示：划选过了一会儿再点 → 点击"), seen(LearnSeen::click(false)));
    }

    // Only a reference, so the caller's function must outlive the Run.
    const std::function<void(double)>& m_wait;
    // Must stay declared before m_model: members are built in order and destroyed in reverse, so
    // the settings are read before the model touches them and restored after it is gone.
    SavedKeys m_saved;
    Model m_model{Model::Hooks{}};
    PointerTryModel m_area;
    std::vector<bool> m_drags;
    std::vector<LearnTaskCase> m_cases;
};

} // namespace

std::vector<LearnTaskCase> learnTaskCases(const std::function<void(double)>& wait)
{
    // The temporary Run ends with this statement, so the settings are back in place before the
    // caller sees the cases.
    return Run(wait).cases();
}

int runLearnTaskCheck(const std::function<void(double)>& wait)
{
    int failures = 0;
    // The whole script runs before the loop starts, so no case is printed until the last one has
    // finished.
    for (const LearnTaskCase& each : learnTaskCases(wait))
        printCase(each.passed, each.name, failures);
    printLine(failures == 0 ? QStringLiteral("全部通过") : QStringLiteral("有失败"));
    return failures == 0 ? 0 : 1;
}

int runLearnTaskCheckInRealTime()
{
    // The std::function made from runMainLoop lives until the call returns, long enough for the
    // reference the Run keeps.
    return runLearnTaskCheck(runMainLoop);
}

} // namespace quillon::diagnostics
