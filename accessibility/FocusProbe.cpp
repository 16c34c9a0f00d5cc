#include "accessibility/FocusProbe.h"

#include "accessibility/FieldText.h"
#include "accessibility/WebAccessibility.h"
#include "core/Clock.h"
#include "platform/Process.h"
#include "platform/Workspace.h"

#include <cmath>
#include <deque>

namespace quillon::AX {

namespace {

constexpr double kApplicationTimeout = 0.3;
constexpr double kSecureCheckTimeout = 0.25;
constexpr double kInAppTimeout = 1.0;
constexpr int kContentLimit = 300;
constexpr double kContentSeconds = 0.4;
constexpr int kSurveyLabelLength = 30;
constexpr int kInputLineLabelLength = 40;
constexpr qint64 kLongList = 9;
constexpr double kSameMomentSeconds = 1;
constexpr int kSummaryLimit = 5000;
constexpr std::size_t kSummaryInputLines = 3;
const QSet<QString> kSingleLineTextRoles = {"AXTextField", "AXSearchField", "AXComboBox"};

std::optional<QString> bundleIdOf(qint64 pid)
{
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.pid == pid)
            return app.bundleId.isEmpty() ? std::nullopt : std::optional(app.bundleId);
    }
    return std::nullopt;
}

FocusProbe nothingFocused(qint64 pid)
{
    if (!exposesTree(pid))
        return {InputFocusState::unknown, kNoTreeReason, std::nullopt, std::nullopt};
    if (appShowsContent(pid))
        return {InputFocusState::notInput, "nothing_focused", std::nullopt, std::nullopt};
    return {InputFocusState::unknown, "no_focus", std::nullopt, std::nullopt};
}

bool terminalFor(const std::optional<QString>& bundleId, const TerminalTest& isTerminal)
{
    return bundleId && isTerminal && isTerminal(*bundleId);
}

std::optional<QString> firstLabel(const AXElement& element, const QStringList& names)
{
    for (const QString& name : names) {
        if (auto text = stringAttribute(element, name); text && !text->isEmpty())
            return text;
    }
    return std::nullopt;
}

} // namespace

FocusProbe probeElement(const AXElement& element, qint64 pid,
                        const std::optional<QString>& bundleId, const TerminalTest& isTerminal)
{
    FocusElement focus(element);
    const FocusClass classified = classifyFocus(focus, terminalFor(bundleId, isTerminal));
    FocusProbe probe{classified.state, classified.reason, focus.role(), pid};
    if (probe.state == InputFocusState::unknown && probe.reason == u"opaque" &&
        (probe.role == u"AXWindow" || probe.role == u"AXApplication") && appShowsContent(pid)) {
        probe.state = InputFocusState::notInput;
        probe.reason = "nothing_focused";
    }
    return probe;
}

FocusProbe probeFocus(qint64 frontPid, const std::optional<QString>& frontBundleId,
                      const TerminalTest& isTerminal)
{
    if (!isProcessTrusted())
        return {InputFocusState::unknown, "untrusted", std::nullopt, std::nullopt};
    const platform::AXResult<AXValue> read =
        api().copyAttribute(systemWide(), "AXFocusedUIElement");
    if (read.error == AXError::cannotComplete)
        return {InputFocusState::unknown, "timeout", std::nullopt, std::nullopt};
    const std::optional<AXElement> element = read.ok() ? elementValue(read.value) : std::nullopt;
    if (!element)
        return nothingFocused(frontPid);
    const qint64 pid = pidOf(*element).value_or(0);
    if (pid == platform::process::currentPid())
        return {InputFocusState::notInput, "own", std::nullopt, pid};
    const std::optional<QString> bundleId = pid == frontPid ? frontBundleId : bundleIdOf(pid);
    return probeElement(*element, pid, bundleId, isTerminal);
}

FocusProbe probeFocusInApp(qint64 pid, const std::optional<QString>& bundleId,
                           const TerminalTest& isTerminal)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kInAppTimeout);
    const platform::AXResult<AXValue> read = api().copyAttribute(application, "AXFocusedUIElement");
    if (read.error == AXError::cannotComplete)
        return {InputFocusState::unknown, "timeout", std::nullopt, std::nullopt};
    if (const std::optional<AXElement> element =
            read.ok() ? elementValue(read.value) : std::nullopt)
        return probeElement(*element, pid, bundleId, isTerminal);
    return nothingFocused(pid);
}

bool isTextInput(const AXElement& element, const std::optional<QString>& bundleId,
                 const TerminalTest& isTerminal)
{
    FocusElement focus(element);
    return classifyFocus(focus, terminalFor(bundleId, isTerminal)).state == InputFocusState::input;
}

std::optional<AXElement> focusedElement()
{
    if (!isProcessTrusted())
        return std::nullopt;
    std::optional<AXElement> element = systemFocusedElement();
    if (element)
        element->setMessagingTimeout(kApplicationTimeout);
    return element;
}

bool focusIsTextRoleInFrontApp()
{
    if (!isProcessTrusted())
        return false;
    const auto front = platform::workspace().frontApplication();
    if (!front)
        return false;
    const std::optional<AXElement> element = systemFocusedElement();
    if (!element || pidOf(*element) != front->pid)
        return false;
    const std::optional<QString> role = stringAttribute(*element, "AXRole");
    return role && kSingleLineTextRoles.contains(*role);
}

bool secureFieldFocused()
{
    AXElement everywhere = systemWide();
    everywhere.setMessagingTimeout(kSecureCheckTimeout);
    const std::optional<AXElement> element = elementAttribute(everywhere, "AXFocusedUIElement");
    if (!element)
        return false;
    if (isSecureRole(stringAttribute(*element, "AXRole"), stringAttribute(*element, "AXSubrole")))
        return true;
    return boolAttribute(*element, protectedContentAttribute()) == true;
}

bool exposesTree(qint64 pid)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kApplicationTimeout);
    return api().copyAttribute(application, "AXWindows").error != AXError::invalidElement;
}

bool appShowsContent(qint64 pid)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kApplicationTimeout);
    const bool chromium = isChromiumOrElectronPID(pid);
    const double deadline = currentClock().uptime() + kContentSeconds;
    std::deque<AXElement> queue;
    for (const AXElement& window : elementsAttribute(application, "AXWindows"))
        queue.push_back(window);
    for (int examined = 0;; ++examined) {
        if (queue.empty() || examined >= kContentLimit)
            return false;
        if (currentClock().uptime() > deadline)
            return true;
        const AXElement element = std::move(queue.front());
        queue.pop_front();
        const QString role = stringAttribute(element, "AXRole").value_or(QString());
        if (role == u"AXWebArea")
            return true;
        if (!chromium) {
            if (InputFocus::textRoles().contains(role) || InputFocus::canvasRoles().contains(role))
                return true;
            if (InputFocus::controlRoles().contains(role)) {
                const std::optional<QString> subrole = stringAttribute(element, "AXSubrole");
                if (!subrole || !windowButtonSubroles().contains(*subrole))
                    return true;
            }
        }
        for (const AXElement& child : elementsAttribute(element, "AXChildren"))
            queue.push_back(child);
    }
}

InputSurvey surveyInputs(qint64 pid, const std::optional<QString>& bundleId, int maxElements,
                         double timeLimit, const TerminalTest& isTerminal)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kInAppTimeout);
    const double deadline = currentClock().uptime() + timeLimit;
    std::deque<AXElement> queue;
    for (const AXElement& window : elementsAttribute(application, "AXWindows"))
        queue.push_back(window);
    InputSurvey survey;
    while (!queue.empty() && survey.visited < maxElements && currentClock().uptime() < deadline) {
        const AXElement element = std::move(queue.front());
        queue.pop_front();
        const QString role = stringAttribute(element, "AXRole").value_or(QString());
        if (InputFocus::textRoles().contains(role)) {
            ++survey.textFields;
            if (isTextInput(element, bundleId, isTerminal)) {
                ++survey.inputs;
                if (!survey.firstInput) {
                    survey.firstInput = role;
                    if (const auto label =
                            firstLabel(element, {"AXDescription", "AXPlaceholderValue", "AXTitle"}))
                        *survey.firstInput += " \"" + label->left(kSurveyLabelLength) + '"';
                }
            }
        }
        for (const AXElement& child : elementsAttribute(element, "AXChildren"))
            queue.push_back(child);
        ++survey.visited;
    }
    return survey;
}

QString inputLine(const AXElement& element)
{
    const platform::AXResult<bool> settable = api().isSettable(element, "AXValue");
    const bool editable = attribute(element, editableAncestorAttribute()).has_value();
    const QString label =
        firstLabel(element, {"AXDescription", "AXPlaceholderValue"}).value_or(QString());
    return stringAttribute(element, "AXRole").value_or("-") +
           "(settable=" + (settable.ok() && settable.value ? "true" : "false") +
           " editableAncestor=" + (editable ? "true" : "false") + " \"" +
           label.left(kInputLineLabelLength) + "\")";
}

QString printedValue(const AXValue& value)
{
    return std::visit(
        [](const auto& each) -> QString {
            using T = std::decay_t<decltype(each)>;
            if constexpr (std::is_same_v<T, bool>)
                return each ? "1" : "0";
            else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>)
                return QString::number(each);
            else if constexpr (std::is_same_v<T, QString>)
                return each;
            else if constexpr (std::is_same_v<T, QStringList>)
                return "(" + each.join(", ") + ")";
            else if constexpr (std::is_same_v<T, QUrl>)
                return each.toString();
            else if constexpr (std::is_same_v<T, AXRange>)
                return QString("{%1, %2}").arg(each.location).arg(each.length);
            else
                return "<value>";
        },
        value);
}

QString attributeText(const QString& name, const AXElement& element)
{
    const std::optional<AXValue> value = attribute(element, name);
    return value ? printedValue(*value) : QStringLiteral("nil");
}

WebAXSummary webAXSummary(qint64 pid, const std::optional<QString>& bundleId,
                          const TerminalTest& isTerminal)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kInAppTimeout);
    std::deque<AXElement> queue;
    for (const AXElement& window : elementsAttribute(application, "AXWindows"))
        queue.push_back(window);
    int examined = 0;
    int textInputs = 0;
    std::vector<AXElement> inputs;
    for (; !queue.empty() && examined < kSummaryLimit; ++examined) {
        const AXElement element = std::move(queue.front());
        queue.pop_front();
        const QString role = stringAttribute(element, "AXRole").value_or(QString());
        if (role == u"AXTextArea" || role == u"AXTextField") {
            ++textInputs;
            if (isTextInput(element, bundleId, isTerminal))
                inputs.push_back(element);
        }
        for (const AXElement& child : elementsAttribute(element, "AXChildren"))
            queue.push_back(child);
    }
    QString line = "manual=" + attributeText(webAccessibilitySwitch(), application) +
                   " EUI=" + attributeText(fallbackSwitch(), application) +
                   " elements=" + QString::number(examined) +
                   " textInputs=" + QString::number(textInputs) +
                   " isTextInput=" + QString::number(inputs.size());
    for (std::size_t index = 0; index < inputs.size() && index < kSummaryInputLines; ++index)
        line += ' ' + inputLine(inputs[index]);
    if (const auto focused = elementAttribute(application, "AXFocusedUIElement")) {
        const bool focusIsInput = isTextInput(*focused, bundleId, isTerminal);
        line +=
            " focus=" + inputLine(*focused) + " focusIsInput=" + (focusIsInput ? "true" : "false");
        return {line, focusIsInput || !inputs.empty()};
    }
    return {line + " focus=none", !inputs.empty()};
}

QStringList focusSummary()
{
    const auto front = platform::workspace().frontApplication();
    QStringList lines = {"front: " + (front && !front->bundleId.isEmpty() ? front->bundleId : "-")};
    const std::optional<AXElement> element = systemFocusedElement();
    if (!element) {
        lines << "no focused element";
        return lines;
    }
    const platform::AXResult<bool> settable = api().isSettable(*element, "AXValue");
    const bool editable = attribute(*element, editableAncestorAttribute()).has_value();
    lines << "role: " + stringAttribute(*element, "AXRole").value_or("-") +
                 "  subrole: " + stringAttribute(*element, "AXSubrole").value_or("-");
    lines << QString("value settable: ") + (settable.ok() && settable.value ? "true" : "false") +
                 "  editableAncestor: " + (editable ? "true" : "false");
    return lines;
}

ChatGPTWalk chatGPTWalkStep(const QString& role, const std::optional<QString>& subrole,
                            qint64 childCount, bool& isList)
{
    if (role == u"AXStaticText" || role == u"AXImage")
        return ChatGPTWalk::leaf;
    if (subrole == u"AXDocumentArticle")
        return ChatGPTWalk::skip;
    if (role == u"AXList" || role == u"AXOutline") {
        isList = true;
        return childCount >= kLongList ? ChatGPTWalk::skip : ChatGPTWalk::look;
    }
    if (subrole == u"AXLandmarkNavigation")
        return ChatGPTWalk::later;
    return ChatGPTWalk::look;
}

bool sameMoment(const std::optional<double>& dateSeconds, const std::optional<double>& seconds)
{
    if (!dateSeconds || !seconds)
        return !dateSeconds && !seconds;
    return std::abs(*dateSeconds - *seconds) < kSameMomentSeconds;
}

} // namespace quillon::AX
