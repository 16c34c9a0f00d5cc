#pragma once
// Where the keyboard focus is and whether it takes typed text, with bounded waiting, and the
// bounded walks over an application's windows that do not follow the focus: whether it shows
// anything readable, and how many inputs it has.

#include "accessibility/FocusElement.h"

#include <functional>

namespace quillon::AX {

// The reason of a probe of an application that exposes no accessibility tree at all (Qt and
// Chromium expose none unless the desktop's accessibility was on when they started).
inline const QString kNoTreeReason = QStringLiteral("no_tree");

struct FocusProbe
{
    InputFocusState state = InputFocusState::unknown;
    QString reason;
    std::optional<QString> role;
    std::optional<qint64> pid;
};

// Whether an application id is a terminal's; the paste tables know (Clipboard.terminalApps).
using TerminalTest = std::function<bool(const QString& bundleId)>;

FocusProbe probeFocus(qint64 frontPid, const std::optional<QString>& frontBundleId,
                      const TerminalTest& isTerminal);
// One application's own focus; does not check trust and has no "own" case.
FocusProbe probeFocusInApp(qint64 pid, const std::optional<QString>& bundleId,
                           const TerminalTest& isTerminal);
FocusProbe probeElement(const AXElement& element, qint64 pid,
                        const std::optional<QString>& bundleId, const TerminalTest& isTerminal);
bool isTextInput(const AXElement& element, const std::optional<QString>& bundleId,
                 const TerminalTest& isTerminal);

// The system-wide focus with the 0.3 s time-out set on its handle; none when untrusted.
std::optional<AXElement> focusedElement();
bool focusIsTextRoleInFrontApp();
// Whether the keyboard focus is a password field (a secure role or subrole, or protected
// content), read with a 0.25 s time-out; false when it cannot be read.
bool secureFieldFocused();

// Whether the application has an accessibility tree at all.
bool exposesTree(qint64 pid);
// Whether the application exposes anything readable (300 elements, 0.4 s; running out of time
// answers true; for Chromium and Electron only a web area counts).
bool appShowsContent(qint64 pid);

struct InputSurvey
{
    int visited = 0;
    int textFields = 0;
    int inputs = 0;
    std::optional<QString> firstInput;
};
InputSurvey surveyInputs(qint64 pid, const std::optional<QString>& bundleId, int maxElements,
                         double timeLimit, const TerminalTest& isTerminal);

// "front: …", then the focused element's role and settable facts, or "no focused element".
QStringList focusSummary();
QString inputLine(const AXElement& element);
// The value's plain textual form; "nil" when the attribute does not read.
QString printedValue(const AXValue& value);
QString attributeText(const QString& name, const AXElement& element);

// One line about an application's web accessibility: its two switches, the text inputs among up
// to 5000 elements and its focus; ok when the focus or some field is an input.
struct WebAXSummary
{
    QString line;
    bool ok = false;
};
WebAXSummary webAXSummary(qint64 pid, const std::optional<QString>& bundleId,
                          const TerminalTest& isTerminal);

// The step rule of the chat application's mode walk: whether to look at an element's children,
// take it as a leaf, skip it, or come back to it later. A short list is searched, a long one
// (past conversations) skipped.
enum class ChatGPTWalk { look, leaf, skip, later };
ChatGPTWalk chatGPTWalkStep(const QString& role, const std::optional<QString>& subrole,
                            qint64 childCount, bool& isList);

// Both absent, or the date's seconds since 1970 less than 1 s from the seconds given.
bool sameMoment(const std::optional<double>& dateSeconds, const std::optional<double>& seconds);

} // namespace quillon::AX
