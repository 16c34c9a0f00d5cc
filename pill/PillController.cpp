/*
 * Moves the pill through its phases and decides which notice is up. setPhase puts a notice that a
 * new phase interrupts back at the queue's head, and on the way to idle it hands the next waiting
 * one to present. It ignores idle while a notice is up, so the paths that end a notice set the
 * model to idle first and call setPhase(idle) after that. The single timer m_doneWork ends both
 * done texts and notices, so it has to be started after setPhase, which cancels it.
 */
#include "pill/PillController.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "pill/PillView.h"
#include "platform/Defaults.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace quillon::pill {

namespace {

// A hovered hold notice is looked at again at most this often.
constexpr double kHoverRecheck = 1.5;
// A remainder this small counts as over, so a timer that fires a little early does not start
// another tiny wait.
constexpr double kHardEndSlack = 0.05;
constexpr double kNoticeChrome = 96;
// Negative, so a notice without a button is 24 points narrower than its text and chrome together.
constexpr double kNoActionWidth = -24;

double now()
{
    return currentClock().uptime();
}

} // namespace

QString dockName(PillDock dock)
{
    switch (dock) {
    case PillDock::bottom:
        return QStringLiteral("bottom");
    case PillDock::left:
        return QStringLiteral("left");
    case PillDock::right:
        return QStringLiteral("right");
    }
    return {};
}

// Reads back what dockName wrote; a missing or unknown name gives the bottom dock.
PillDock dockFromName(const QString& name)
{
    if (name == QLatin1String("left"))
        return PillDock::left;
    if (name == QLatin1String("right"))
        return PillDock::right;
    return PillDock::bottom;
}

QString PillPhase::description() const
{
    // Indexed by the number of the kind, so the order here has to follow the order in which Kind
    // declares its values.
    static const char* const names[] = {"idle",       "starting", "recording",
                                        "processing", "done",     "notice"};
    const QString name = QString::fromLatin1(names[int(kind)]);
    if (kind == Kind::processing || kind == Kind::done || kind == Kind::notice)
        return name + QStringLiteral("(\"") + text + QStringLiteral("\")");
    return name;
}

QString PillModel::timeText() const
{
    // The seconds are padded to two digits and the minutes run on past an hour: 75 gives 1:15 and
    // 3605 gives 60:05.
    return QStringLiteral("%1:%2").arg(elapsed / 60).arg(elapsed % 60, 2, 10, QLatin1Char('0'));
}

// Only the text is limited by wrapping, not the label. A wrapped text of 400 without a button
// gives 340 - 24 + 96 = 412; with a label of 60 it gives 340 + 60 + 96 = 496.
double noticeWidth(double textWidth, std::optional<double> actionWidth, bool wrap)
{
    const double text = wrap ? std::min(textWidth, kWrapWidth) : textWidth;
    return std::ceil(text + actionWidth.value_or(kNoActionWidth)) + kNoticeChrome;
}

std::shared_ptr<PillController> PillController::make()
{
    // The constructor is private, which rules out std::make_shared. The shared_ptr has to own the
    // object before a timer is started, because weak() yields an empty pointer without it.
    auto controller = std::shared_ptr<PillController>(new PillController());
    controller->m_model.dock =
        dockFromName(platform::settings()->string(kPillDockKey).value_or(QString()));
    return controller;
}

void PillController::beginDrag()
{
    if (m_dragging)
        return;
    m_dragging = true;
    m_model.suppressTap = true;
    closeResultCard();
}

void PillController::endDrag(std::optional<PillDock> dock)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (dock) {
        platform::settings()->setString(kPillDockKey, dockName(*dock));
        m_model.dock = *dock;
    }
    m_model.suppressTap = true;
    m_model.changed();
    // Suppression outlasts the drag because the release that ends it may still reach a button. The
    // weak capture lets the controller go away while the timer is pending.
    m_tapRelease = Timer::once(mainExecutor(), Seconds(kTapReleaseDelay), [self = weak()] {
        if (auto controller = self.lock())
            controller->m_model.suppressTap = false;
    });
}

void PillController::setUp(std::function<void()> onRecord, std::function<void()> onStop,
                           std::function<void()> onCancel)
{
    m_model.onRecord = std::move(onRecord);
    m_model.onStop = std::move(onStop);
    m_model.onCancel = std::move(onCancel);
    m_model.changed();
}

void PillController::setModelPhase(PillPhase phase)
{
    if (m_model.phase == phase)
        return;
    m_model.phase = std::move(phase);
    m_model.changed();
}

void PillController::setPhase(PillPhase next)
{
    using Kind = PillPhase::Kind;
    const Kind current = m_model.phase.kind;
    // A repeated recording call must not get further: it would clear the levels and the captures
    // of the dictation that is running.
    if (next.kind == Kind::recording && current == Kind::recording)
        return;
    const bool dictationStarts = next.kind == Kind::starting || next.kind == Kind::recording;
    if (dictationStarts) {
        closeResultCard(kLearnDelayAtDictationStart);
        // Notices marked dropOnRecording go before the requeueing below. Resetting m_shown here is
        // what keeps such a notice from being pushed back into the queue.
        std::erase_if(m_pending, [](const PillNotice& notice) { return notice.dropOnRecording; });
        if (current == Kind::notice && m_shown && m_shown->dropOnRecording)
            m_shown.reset();
    }
    if (next.kind == Kind::idle) {
        // A notice outlives a caller that reports idle; its own timer, its action or dropNotice
        // ends it.
        if (current == Kind::notice)
            return;
        // While a notice's action runs, the queue stays put; runNoticeAction asks for idle again
        // once the action has returned.
        if (!m_pending.empty() && !m_actionInProgress) {
            PillNotice head = std::move(m_pending.front());
            m_pending.pop_front();
            present(std::move(head));
            return;
        }
    }
    // The interrupted notice waits at the head and is later presented afresh, with its full time
    // and another call of its onShow.
    if (next.kind != Kind::idle && current == Kind::notice && m_shown)
        m_pending.push_front(*m_shown);
    m_shown.reset();
    m_doneWork.cancel();
    if (dictationStarts)
        resetCaptures();
    else
        clearCaption();
    // Read before the move on the next line, after which next should no longer be relied on.
    const bool recording = next.kind == Kind::recording;
    setModelPhase(std::move(next));
    if (recording) {
        m_model.levels.assign(kLevelCount, 0.0);
        m_model.changed();
    }
}

void PillController::showDone(const QString& text, double seconds)
{
    // Has to come before the timer is set, since setPhase cancels m_doneWork.
    setPhase(PillPhase::done(text));
    m_doneWork = Timer::once(mainExecutor(), Seconds(seconds), [self = weak()] {
        auto controller = self.lock();
        if (!controller || controller->m_model.phase.kind != PillPhase::Kind::done)
            return;
        controller->setModelPhase(PillPhase::idle());
        controller->setPhase(PillPhase::idle());
    });
}

void PillController::pushLevel(double level)
{
    if (m_model.phase.kind != PillPhase::Kind::recording)
        return;
    // One level leaves at the front for each that enters at the back, so the count set when
    // recording began stays the same.
    m_model.levels.erase(m_model.levels.begin());
    m_model.levels.push_back(level);
    m_model.changed();
}

void PillController::setElapsed(int seconds)
{
    if (m_model.elapsed == seconds)
        return;
    m_model.elapsed = seconds;
    m_model.changed();
}

void PillController::reset()
{
    m_pending.clear();
    m_shown.reset();
    m_doneWork.cancel();
    m_model.phase = PillPhase::idle();
    m_model.changed();
}

void PillController::showNotice(PillNotice notice, bool urgent)
{
    using Kind = PillPhase::Kind;
    if (notice.tag) {
        const std::int64_t tag = *notice.tag;
        // Waiting notices of the same tag go first, so a tag is not queued twice. An untagged
        // notice matches no tag and is left alone.
        std::erase_if(m_pending, [tag](const PillNotice& pending) { return pending.tag == tag; });
        if (m_model.phase.kind == Kind::notice && m_shown && m_shown->tag == tag) {
            // The new notice takes the place of the shown one directly, without a turn in the
            // queue, and its time starts anew.
            present(std::move(notice));
            return;
        }
    }
    const Kind phase = m_model.phase.kind;
    if (urgent) {
        if (phase == Kind::notice && m_shown) {
            m_pending.push_front(*m_shown);
            present(std::move(notice));
        } else if (phase == Kind::idle) {
            present(std::move(notice));
        } else {
            m_pending.push_front(std::move(notice));
        }
        return;
    }
    if (phase == Kind::idle)
        present(std::move(notice));
    else
        m_pending.push_back(std::move(notice));
}

// Fills the model, starts the time and calls onShow last, when the notice is fully in place and
// the callback may itself raise or drop notices. The phase is written straight to the model so
// that views hear of one change, after m_shown is set.
void PillController::present(PillNotice notice)
{
    m_model.noticeAction = notice.action;
    m_model.noticeIcon = notice.icon;
    m_model.noticeWrap = notice.wrap;
    m_model.noticeProminent = notice.ask;
    m_doneWork.cancel();
    m_model.onNoticeAction = [self = weak()] {
        if (auto controller = self.lock())
            controller->runNoticeAction();
    };
    const double seconds = notice.seconds;
    // A hold notice of 6 seconds gets a hard end at 16. Its first check still comes at 6, and only
    // a resting pointer uses the rest.
    m_noticeHardEnd = now() + seconds + (notice.hold ? kNoticeHoverExtra : 0);
    // Copied out because notice is moved into m_shown before the callback runs.
    const std::function<void()> onShow = notice.onShow;
    m_model.phase = PillPhase::notice(notice.text);
    // Measured in the pill's fonts, so only where a pill can be drawn (not in a headless run).
    const bool drawn = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (drawn && notice.wrap && !notice.shorterText.isEmpty() && !showsNoticeWhole(m_model))
        m_model.phase = PillPhase::notice(notice.shorterText);
    m_shown = std::move(notice);
    m_model.changed();
    endNoticeAfter(seconds);
    if (onShow)
        onShow();
}

void PillController::endNoticeAfter(double seconds)
{
    m_doneWork = Timer::once(mainExecutor(), Seconds(seconds), [self = weak()] {
        if (auto controller = self.lock())
            controller->checkNoticeEnd();
    });
}

// Without the pointer on it, a notice ends at the first check. A hovered 6-second hold notice is
// checked at 6, 7.5, 9 and so on to 15, then at 16, where the hard end closes it. A notice without
// hold has nothing left at its first check, so hovering does not keep it.
void PillController::checkNoticeEnd()
{
    if (m_model.phase.kind != PillPhase::Kind::notice)
        return;
    const double left = m_noticeHardEnd - now();
    if (m_model.hovering && left > kHardEndSlack) {
        endNoticeAfter(std::min(left, kHoverRecheck));
        return;
    }
    m_shown.reset();
    // The model has to leave the notice phase first, or setPhase would return early and the next
    // notice would not come up.
    setModelPhase(PillPhase::idle());
    setPhase(PillPhase::idle());
}

bool PillController::hasNotice(std::int64_t tag) const
{
    if (m_shown && m_shown->tag == tag)
        return true;
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [tag](const PillNotice& notice) { return notice.tag == tag; });
}

bool PillController::isShowingNotice(std::int64_t tag) const
{
    return m_model.phase.kind == PillPhase::Kind::notice && m_shown && m_shown->tag == tag;
}

// Removes waiting notices of the tag in any phase, but touches the phase and the timer only if the
// tag is the one on show.
void PillController::dropNotice(std::int64_t tag)
{
    std::erase_if(m_pending, [tag](const PillNotice& notice) { return notice.tag == tag; });
    if (!isShowingNotice(tag))
        return;
    m_shown.reset();
    m_doneWork.cancel();
    setModelPhase(PillPhase::idle());
    setPhase(PillPhase::idle());
}

void PillController::runNoticeAction()
{
    if (m_model.phase.kind != PillPhase::Kind::notice || !m_shown)
        return;
    // A copy, because the action may drop or replace m_shown while its own function is still
    // running.
    const PillNotice notice = *m_shown;
    m_actionInProgress = true;
    const QString answer = notice.perform ? notice.perform() : QString();
    m_actionInProgress = false;
    // Cleared before showDone, whose setPhase would otherwise queue the finished notice again.
    m_shown.reset();
    if (!answer.isEmpty()) {
        showDone(answer, notice.ask ? kAskAnswerSeconds : kAnswerSeconds);
        return;
    }
    setModelPhase(PillPhase::idle());
    setPhase(PillPhase::idle());
}

void PillController::showResultCard(const QString& text, const QString& sessionFolder)
{
    m_cardText = text;
    // Having a value is what marks the card as open, even if the folder's name is empty.
    m_cardSession = sessionFolder;
    m_model.changed();
}

void PillController::closeResultCard(Seconds learnAfter)
{
    if (!m_cardSession)
        return;
    // Cleared before the closer is called, so a closer that calls back into closeResultCard
    // returns at once.
    m_cardSession.reset();
    m_closeCard(learnAfter);
    m_model.changed();
}

} // namespace quillon::pill
