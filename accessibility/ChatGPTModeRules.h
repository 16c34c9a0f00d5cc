#pragma once
// The two pure rules of reading the chat application's mode: what one control says of the mode,
// and what a finished walk concludes.

#include <QString>

#include <optional>
#include <utility>

namespace quillon::AX {

enum class ChatGPTModeMark { work, chat, workHint };

// "work", "chat", "workHint".
QString modeMarkName(ChatGPTModeMark mark);

// A mode pop-up naming the work mode, a checked "Work" or "Chat" box, or a work-only control.
std::optional<ChatGPTModeMark> modeMark(const QString& role, const QString& title, bool checked);

// The work flag (none: undecided) and the reason.
std::pair<std::optional<bool>, QString> walkStopReason(bool sawWorkControl, bool budgetHit,
                                                       const QString& hint);

} // namespace quillon::AX
