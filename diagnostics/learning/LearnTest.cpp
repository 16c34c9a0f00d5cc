#include "diagnostics/learning/LearnTest.h"

#include "accessibility/AX.h"
#include "core/Clock.h"
#include "core/Executor.h"
#include "core/Files.h"
#include "diagnostics/learning/LearnCheckSupport.h"
#include "diagnostics/support/CaseLines.h"
#include "learning/learner/CorrectionLearner.h"
#include "pill/PillWindow.h"
#include "platform/Displays.h"
#include "platform/InputEvents.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace quillon::diagnostics {
namespace {

const QString kPasted = QStringLiteral("去看一下 ZJRM 的存档，看看 ZJRM 还有没有在替用户做决定");
const QString kEarlierText = QStringLiteral("前面已经有的字。");
const QString kUnrelated =
    QStringLiteral("这是另一个页面上完全不相干的一段内容，和刚才贴的话没有关系");
const QString kWhisper = QStringLiteral("我们用 Whisper Flow 来做对比");
const QString kWisp = QStringLiteral("我们用 Wisp Flow 来做对比");
const QString kWispr = QStringLiteral("我们用 Wispr Flow 来做对比");
const QString kHeard = QStringLiteral("ZJRM");
const QString kCorrected = QStringLiteral("ZGLM");

// The window's content, measured from the bottom left of the screen as the schedule was drawn.
constexpr int kContentLeft = 200;
constexpr int kContentBottom = 300;
constexpr int kContentWidth = 560;
constexpr int kContentHeight = 110;
constexpr int kTextPointSize = 14;

// Waiting for the window to come to the front: a tick every 0.3 s, at most 16 of them.
constexpr double kTickSeconds = 0.3;
constexpr int kMostTicks = 16;
// The pointer rests on the pill before the press, so the pill takes the pointer's input.
constexpr double kRestBeforePress = 0.4;
constexpr double kReportAfterMove = 0.9;

double now()
{
    return currentClock().uptime();
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Resumes `offset` seconds after `start` (uptime), as the schedule counts; at once when past.
AfterAwaiter atOffset(double start, double offset)
{
    return after(Seconds(std::max(0.0, start + offset - now())));
}

bool inFront()
{
    const auto front = platform::workspace().frontApplication();
    return front && front->pid == QCoreApplication::applicationPid();
}

class LearnTestRun
{
public:
    explicit LearnTestRun(const QString& logPath)
        : m_log(std::make_shared<LearnTestLog>(logPath))
        , m_learner(std::make_shared<CorrectionLearner>(
              CorrectionLearner::Collaborators{m_scene.settler, {}}))
        , m_text(new QTextEdit(&m_window))
    {
        m_window.setWindowTitle(QStringLiteral("Quillon 学词自测（约 45 秒，自动关闭）"));
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_text);
        QFont font = QApplication::font();
        font.setPointSize(kTextPointSize);
        m_text->setFont(font);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int screenHeight = screen ? screen->geometry().height() : 0;
        m_window.setGeometry(kContentLeft, screenHeight - kContentBottom - kContentHeight,
                             kContentWidth, kContentHeight);
        m_scene.pill->setUp([] {}, [] {}, [] {});
    }
    // A watch still open is settled while the isolated vocabulary is in place.
    ~LearnTestRun()
    {
        m_scene.hooks.trace = {};
        m_learner->settleAllAtQuit();
    }
    LearnTestRun(const LearnTestRun&) = delete;
    LearnTestRun& operator=(const LearnTestRun&) = delete;

    Task<int> run();

private:
    void write(const QString& line) { m_log->write(line); }
    void bringToFront();
    // From the first stage's start.
    AfterAwaiter at(double offset) const { return atOffset(m_start, offset); }
    void paste(const QString& prefix);
    void edit();
    void setField(const QString& text) { m_text->setPlainText(text); }
    QString pillReport() const { return m_pill.visibilityReport(); }
    QString hasCorrected() const { return flag(m_scene.lists().terms.contains(kCorrected)); }
    QString undone() const { return flag(m_scene.lists().rejected.contains(kCorrected.toLower())); }
    Task<void> clickUndo();
    Task<void> lastStage();

    std::shared_ptr<LearnTestLog> m_log;
    // The isolated vocabulary, the settling and the pill; the restore action is its end.
    LearnScene m_scene;
    std::shared_ptr<CorrectionLearner> m_learner;
    QWidget m_window;
    QTextEdit* m_text; // owned by the window
    pill::PillWindow m_pill{m_scene.pill};
    double m_start = 0;
};

void LearnTestRun::bringToFront()
{
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    m_text->setFocus();
}

void LearnTestRun::paste(const QString& prefix)
{
    m_learner->startWatching(kPasted + u'\n', std::nullopt);
    setField(prefix + kPasted);
}

void LearnTestRun::edit()
{
    write(u"  在跟踪: " + flag(m_learner->isTracking()) +
          (inFront() ? QString() : u"（窗口不在最前面了，这一轮不算数）"_qs));
    setField(m_text->toPlainText().replace(kHeard, kCorrected));
    m_learner->keyPressed(false);
}

Task<int> LearnTestRun::run()
{
    bringToFront();
    for (int tick = 1;; ++tick) {
        co_await after(Seconds(kTickSeconds));
        const bool trusted = AX::isProcessTrusted();
        const bool front = inFront();
        if (trusted && front)
            break;
        if (tick > kMostTicks || !trusted) {
            write(u"辅助功能权限: " + flag(trusted) + u"  窗口在最前面: " + flag(front) +
                  u"  没法测");
            co_return 2;
        }
        bringToFront();
    }
    write(u"辅助功能权限: true  窗口在最前面: true"_qs);
    // The learner traces from its own queue; the lines join the log on the main thread.
    m_scene.hooks.trace = [log = m_log](const QString& line) {
        mainExecutor().post([log, line] { log->write(u"    · " + line); });
    };
    m_start = now();

    write(u"第一轮（输入框里先有别的字；改完停 2.6 秒再清空；然后用真的鼠标点“撤销”）:"_qs);
    bringToFront();
    co_await at(0.2);
    paste(kEarlierText);
    co_await at(2.4);
    edit();
    co_await at(4.7);
    write(u"  收尾前 " + pillReport());
    co_await at(5.0);
    setField(QString());
    co_await at(7.4);
    co_await clickUndo();

    co_await at(9.0);
    bringToFront();
    co_await at(9.4);
    paste(QString());
    co_await at(11.6);
    edit();
    co_await at(13.9);
    write(u"  收尾前 " + pillReport());
    co_await at(14.2);
    setField(QString());

    co_await at(16.6);
    write(u"  " + pillReport() + u"  词表里有 ZGLM: " + hasCorrected());
    Vocabulary::unreject({kCorrected});
    m_scene.pill->reset();
    write(
        u"第三轮（改完 0.3 秒，输入框换成了不相干的内容，像切到别处：没法确定改完了，不该加）:"_qs);
    bringToFront();
    co_await at(17.0);
    paste(QString());
    co_await at(19.2);
    edit();
    co_await at(19.5);
    setField(kUnrelated);
    co_await at(21.8);
    bringToFront();

    co_await at(21.9);
    write(u"  " + pillReport());
    m_scene.pill->reset();
    write(
        u"第四轮（改完 0.3 秒就清空，像改完马上用鼠标点发送：打完之后读到过，该加；不点撤销，词留着）:"_qs);
    co_await at(22.2);
    paste(QString());
    co_await at(24.4);
    edit();
    co_await at(24.7);
    setField(QString());
    co_await at(27.0);
    bringToFront();

    co_await at(27.1);
    write(u"  " + pillReport() + u"  词表里有 ZGLM: " + hasCorrected());
    QStringList terms = m_scene.lists().terms;
    terms.removeAll(kCorrected);
    m_scene.vocabulary.store()->setTerms(terms);
    Vocabulary::edited();
    m_scene.pill->reset();
    write(u"第五轮（改完停 2.6 秒，再改回去：加了的该拿掉、提示收起）:"_qs);
    co_await at(27.4);
    paste(QString());
    co_await at(29.6);
    edit();
    co_await at(31.9);
    write(u"  收尾前 " + pillReport());
    co_await at(32.2);
    setField(kPasted);
    m_learner->keyPressed(false);

    co_await at(34.6);
    co_await lastStage();
    co_return 0;
}

// The notice's undo pressed with the pointer, as the user would; the pointer is given back.
Task<void> LearnTestRun::clickUndo()
{
    write(u"  清空后 " + pillReport() + u"  词表里有 ZGLM: " + hasCorrected());
    // X11 has its origin at the top left, as the pill's point: no flip.
    const std::optional<QPoint> point = m_pill.noticeActionPoint();
    if (!point) {
        write(u"  胶囊上没有提示，没法点"_qs);
        co_return;
    }
    const std::optional<QPointF> userPointer = platform::displays().pointerLocation();
    platform::InputEvents& input = platform::inputEvents();
    input.postPointerEvent(platform::PointerEvent::Type::moved, *point);
    co_await after(Seconds(kRestBeforePress));
    // The press goes to whatever is under the point: only while our window is still in front
    // and the notice still there, so a click never lands in another application.
    if (inFront() && m_pill.noticeActionPoint() == point) {
        input.postPointerEvent(platform::PointerEvent::Type::buttonDown, *point);
        input.postPointerEvent(platform::PointerEvent::Type::buttonUp, *point);
    } else {
        write(u"  窗口不在最前面了或提示没了，没有点"_qs);
    }
    co_await after(Seconds(kReportAfterMove - kRestBeforePress));
    write(u"  真的鼠标点了“撤销”之后 词表里有 ZGLM: " + hasCorrected() + u"  记成撤销过的: " +
          undone() + u"  " + pillReport());
    if (userPointer)
        input.warpPointer(*userPointer);
    write(u"第二轮（ZGLM 撤销过：不该自动加，该问“把 ZGLM 加入词表？”）:"_qs);
}

// A word typed halfway, completed, then sent.
Task<void> LearnTestRun::lastStage()
{
    write(u"  改回去后 " + pillReport() + u"  词表里有 ZGLM: " + hasCorrected());
    m_learner->settle(false);
    m_scene.pill->reset();
    bringToFront();
    write(
        u"第六轮（打到一半 Wisp 停 1.7 秒，补成 Wispr，0.3 秒后清空：该换成 Wispr，词表里不能留着 Wisp）:"_qs);
    const double start = now();
    m_learner->startWatching(kWhisper + u'\n', std::nullopt);
    setField(kWhisper);
    co_await atOffset(start, 2.2);
    setField(kWisp);
    m_learner->keyPressed(false);
    co_await atOffset(start, 3.9);
    write(u"  停手后 " + pillReport());
    setField(kWispr);
    m_learner->keyPressed(false);
    co_await atOffset(start, 4.2);
    setField(QString());
    co_await atOffset(start, 6.6);
    const QString terms = quotedList(m_scene.lists().terms);
    write(u"  清空后 " + pillReport() + u"  词表: " + terms);
    write(u"自测用的是临时词表，App 的词表没动（临时词表里: " + terms + u"）");
}

} // namespace

void LearnTestLog::write(const QString& line)
{
    m_lines.append(line);
    (void)writeOutputFile(m_path, m_lines.join(u'\n').toUtf8());
}

Task<int> runLearnTest(QString logPath)
{
    LearnTestRun run(logPath);
    Task<int> stages = run.run();
    co_return co_await std::move(stages);
}

} // namespace quillon::diagnostics
