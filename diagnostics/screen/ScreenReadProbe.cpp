/*
 * Waits, picks a running application, then prints either what a screen read of it yields or how
 * much of its window's accessibility tree answers. runScreenRead chooses between the two paths by
 * the arguments. In a survey, surveyWindow fills a fresh tally for each sample and surveyLine
 * turns it into text. The survey can switch on an attribute in the other application, and it
 * requests switching it off again before the end if its own request had succeeded.
 */
#include "diagnostics/screen/ScreenReadProbe.h"

#include "accessibility/WebAccessibility.h"
#include "core/Clock.h"
#include "core/StandardOutput.h"
#include "core/Text.h"
#include "diagnostics/paste/ProbeSupport.h"
#include "platform/Workspace.h"
#include "session/ScreenContextReader.h"

#include <deque>

namespace quillon::diagnostics {

namespace {

constexpr double kDefaultDelay = 3.0;
// This and the time limit below end one walk of the tree, whichever is reached first. Each sample
// of a survey starts again with the full allowance.
constexpr int kSurveyElements = 3000;
constexpr double kSurveySeconds = 3.0;
constexpr double kAppTimeout = 0.1;

// An absent text and an empty one both count as 0, so the report does not tell them apart.
qsizetype length(const std::optional<QString>& text)
{
    return text ? text::graphemeCount(*text) : 0;
}

// QMap iterates in ascending key order, so the entries are sorted by code, not by how often it
// came up: 2 seen once and -5 seen three times give "-5×3 2×1".
QString countsText(const QMap<int, int>& counts, const QString& none)
{
    if (counts.isEmpty())
        return none;
    QStringList entries;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries << QString::number(it.key()) + u'×' + QString::number(it.value());
    return entries.join(u' ');
}

// Falls back to the front application when "--pid" is absent, is not a number, or matches no
// running application. The result is empty only if there is no front application either.
std::optional<platform::RunningApplication> chosenApplication(const Arguments& arguments)
{
    bool parsed = false;
    const qint64 pid = arguments.option(QStringLiteral("--pid")).value_or(QString()).toInt(&parsed);
    if (parsed) {
        for (const platform::RunningApplication& app :
             platform::workspace().runningApplications()) {
            if (app.pid == pid)
                return app;
        }
    }
    return platform::workspace().frontApplication();
}

// With "--times 3" there are two reads that print only their time, then a third that is reported
// in full. Without a number, or with one below 2, only the full read is made.
void runReads(const std::optional<platform::RunningApplication>& app, const Arguments& arguments)
{
    bool parsed = false;
    const int times =
        arguments.option(QStringLiteral("--times")).value_or(QString()).toInt(&parsed);
    for (int i = 1; parsed && i < times; ++i) {
        const ScreenContext::Read warmUp = ScreenContext::read(app, currentClock().uptime());
        printLine(QStringLiteral("  预读 ") + QString::number(warmUp.readMs) +
                  QStringLiteral(" ms"));
    }
    const ScreenContext::Read read = ScreenContext::read(app, currentClock().uptime());
    // An empty identifier becomes nullopt, so that the report shows "-" in its place.
    const std::optional<QString> bundleId =
        app && !app->bundleId.isEmpty() ? std::optional(app->bundleId) : std::nullopt;
    for (const QString& line : screenReadReport(read, bundleId))
        printLine(line);
}

// The focused window is preferred; the main window is asked for only when no focused one is
// returned.
std::optional<AX::AXElement> surveyedWindow(const AX::AXElement& application)
{
    for (const char* name : {"AXFocusedWindow", "AXMainWindow"}) {
        if (const std::optional<AX::AXElement> window =
                AX::elementAttribute(application, QString::fromLatin1(name)))
            return window;
    }
    return std::nullopt;
}

void runSurvey(const platform::RunningApplication& app, bool enable)
{
    AX::AXElement application = AX::api().application(app.pid);
    application.setMessagingTimeout(kAppTimeout);
    const QString& webSwitch = AX::webAccessibilitySwitch();
    bool switched = false;
    // An attribute that cannot be read is not equal to true, so switching on is tried then too.
    // `switched` is set only when this request succeeded; a switch found already on is therefore
    // left on at the end.
    if (enable && AX::boolAttribute(application, webSwitch) != true)
        switched = AX::api().setAttribute(application, webSwitch, true) == AX::AXError::success;
    // Seconds after the start. Without "--enable" one sample is taken, as nothing was changed
    // whose effect could be followed.
    const std::vector<double> moments =
        enable ? std::vector<double>{0, 0.5, 1.0, 2.0} : std::vector<double>{0};
    const double start = currentClock().uptime();
    for (const double moment : moments) {
        // Waits for a moment counted from the common start, so the time a walk takes does not add
        // up: if the first one takes 0.2 s, 0.3 s remain until the sample at 0.5 s.
        pauseSeconds(start + moment - currentClock().uptime());
        // Looked up again for each sample, since the focus can move in between. Finding no window
        // costs only this sample.
        const std::optional<AX::AXElement> window = surveyedWindow(application);
        if (!window) {
            printLine(QString::asprintf("%.1fs 没有窗口", moment));
            continue;
        }
        double milliseconds = 0;
        const SurveyTally tally = surveyWindow(*window, milliseconds);
        printLine(surveyLine(moment, tally, milliseconds));
    }
    if (switched)
        AX::api().setAttribute(application, webSwitch, false);
    // Read after the switching back, so the line shows the state the application is left in; "nil"
    // means that no boolean could be had.
    const std::optional<AX::AXValue> now = AX::attribute(application, webSwitch);
    QString shown = QStringLiteral("nil");
    if (const std::optional<bool> value = AX::boolValue(now))
        shown = *value ? QStringLiteral("1") : QStringLiteral("0");
    printLine(QStringLiteral("开过网页树：") +
              (switched ? QStringLiteral("true") : QStringLiteral("false")) +
              QStringLiteral("；现在 AXManualAccessibility = ") + shown);
}

} // namespace

QStringList screenReadReport(const ScreenContext::Read& read,
                             const std::optional<QString>& bundleId)
{
    const QString reason =
        read.reason ? QStringLiteral("（") + *read.reason + QStringLiteral("）") : QString();
    // Some labels carry a blank of their own besides the joining one, and a missing reason stays
    // in the list as an empty text. Without a reason, three blanks therefore stand between the
    // source and "读了".
    const QString header = QStringList{QStringLiteral("App:"),
                                       bundleId.value_or("-"),
                                       QStringLiteral(" 来源:"),
                                       read.source,
                                       reason,
                                       QStringLiteral(" 读了"),
                                       QString::number(read.readMs),
                                       QStringLiteral("ms")}
                               .join(u' ');
    // The column's and the screenshot's lines are joined with nothing between them, so that the
    // counts hold no separators.
    const QString lengths = QStringLiteral("  窗口标题 ") + QString::number(length(read.title)) +
                            QStringLiteral(" 字，选中 ") + QString::number(length(read.selected)) +
                            QStringLiteral(" 字，光标前后 ") + QString::number(length(read.caret)) +
                            QStringLiteral(" 字，上方那一栏 ") +
                            QString::number(text::graphemeCount(read.column.join(QString()))) +
                            QStringLiteral(" 字，截图识别 ") +
                            QString::number(text::graphemeCount(read.ocr.join(QString()))) +
                            QStringLiteral(" 字");
    const QString terms = QStringLiteral("  词（") + QString::number(read.terms.size()) +
                          QStringLiteral(" 个）：") + u' ' + read.terms.join(u' ');
    return {header, lengths, terms};
}

// Taking from the front and adding children at the back visits the tree level by level. When a
// limit ends the walk early, the tally covers the levels nearest the window.
SurveyTally surveyWindow(const ScreenContext::AXElement& window, double& milliseconds)
{
    SurveyTally tally;
    const double start = currentClock().uptime();
    std::deque<ScreenContext::AXElement> queue{window};
    while (!queue.empty() && tally.elements < kSurveyElements) {
        const ScreenContext::AXElement element = queue.front();
        queue.pop_front();
        ++tally.elements;
        const ScreenContext::Node node =
            ScreenContext::readNode(element, ScreenContext::Labels::skip);
        tally.failed += node.failed ? 1 : 0;
        tally.partial += node.partial ? 1 : 0;
        tally.secure += node.secure ? 1 : 0;
        if (node.error)
            ++tally.errors[int(*node.error)];
        if (node.protectedAnswer)
            ++tally.protectedAnswers[int(*node.protectedAnswer)];
        if (!node.failed)
            queue.insert(queue.end(), node.kids.cbegin(), node.kids.cend());
        // Checked after an element is read, so the window itself is always counted, and one slow
        // read can carry the walk past the limit.
        if (currentClock().uptime() - start >= kSurveySeconds)
            break;
    }
    milliseconds = (currentClock().uptime() - start) * 1000;
    return tally;
}

// The two empty maps read differently: no errors gives "无", no codes for protected content gives
// "值".
QString surveyLine(double moment, const SurveyTally& tally, double milliseconds)
{
    return QString::asprintf("%.1fs: %d 个节点 %.0f ms，没问清 %d，不全 %d，密码框 %d，错误 ",
                             moment, tally.elements, milliseconds, tally.failed, tally.partial,
                             tally.secure) +
           countsText(tally.errors, QStringLiteral("无")) +
           QStringLiteral("；AXProtectedContent 答 ") +
           countsText(tally.protectedAnswers, QStringLiteral("值"));
}

int runScreenRead(const Arguments& arguments)
{
    // The pause comes before the application is chosen. Without "--pid", the one in front when the
    // wait ends is read, which leaves time to bring it forward.
    pauseSeconds(arguments.numericArgument(1).value_or(kDefaultDelay));
    const std::optional<platform::RunningApplication> app = chosenApplication(arguments);
    // "--enable" has an effect only together with "--survey". A survey needs an application; with
    // none, the plain read runs, as it accepts an empty one.
    if (arguments.list().contains(QStringLiteral("--survey")) && app)
        runSurvey(*app, arguments.list().contains(QStringLiteral("--enable")));
    else
        runReads(app, arguments);
    return 0;
}

} // namespace quillon::diagnostics
