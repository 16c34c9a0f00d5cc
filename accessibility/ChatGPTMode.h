#pragma once
// Which of its two modes the chat assistant's desktop application is in: the work mode (a coding
// agent) takes pasted text differently from the chat mode. Read first from the focused field's
// own labels, then by a breadth-first walk outwards from the focus for the mode pop-up, a checked
// "Work" or "Chat" box, or controls only the work mode shows. One element budget and one time
// limit bound the whole read, because it runs on the paste path. Synchronous, any thread.

#include "accessibility/AX.h"

namespace quillon::AX {

struct ChatGPTModeRead
{
    std::optional<bool> work; // true: work mode; false: chat mode; none: unknown
    QString reason = QStringLiteral("untrusted");
    QString hint; // the focused field's label words, lower-cased
    std::optional<QString> focusRole;
    int levels = 0;
    int seen = 0;    // elements examined, counted against the budget
    int skipped = 0; // articles and long lists passed over
    QStringList lists;
    int later = 0; // navigation landmarks deferred to the end
    QStringList marks;
    double ms = 0;

    // The one-line form the diagnostics print.
    QString description() const;
};

// The paste path's budget, and the diagnostics' full one.
inline constexpr int kChatGPTQuickBudget = 300;
inline constexpr double kChatGPTQuickSeconds = 0.15;
inline constexpr int kChatGPTFullBudget = 5000;
inline constexpr double kChatGPTFullSeconds = 5.0;

ChatGPTModeRead readChatGPTMode(qint64 pid, int budget, double timeLimit);

} // namespace quillon::AX
