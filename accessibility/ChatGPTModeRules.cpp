/*
 * Judges titles and walk results from its arguments alone, without reading any element. modeMark()
 * is applied to each control a walk meets, and walkStopReason() is applied once, when no control
 * has decided the mode.
 */
#include "accessibility/ChatGPTModeRules.h"

#include <QStringList>

#include <algorithm>

namespace quillon::AX {

namespace {

// Controls that exist only in the work mode, in lower case.
const QStringList kWorkOnlyPhrases = {"approve for me", "choose project", "change permissions",
                                      "choose where to run"};

} // namespace

QString modeMarkName(ChatGPTModeMark mark)
{
    switch (mark) {
    case ChatGPTModeMark::work:
        return QStringLiteral("work");
    case ChatGPTModeMark::chat:
        return QStringLiteral("chat");
    case ChatGPTModeMark::workHint:
        break;
    }
    return QStringLiteral("workHint");
}

// The order sets the precedence: a pop-up naming the mode, then a checked box, then a work-only
// phrase. Box titles must match in full apart from case, so "Work" counts and "Work mode" does
// not.
std::optional<ChatGPTModeMark> modeMark(const QString& role, const QString& title, bool checked)
{
    const QString lower = title.toLower();
    if (role == u"AXPopUpButton" && lower.contains(u"codex") &&
        (lower.contains(u"mode") || lower.contains(u"模式")))
        return ChatGPTModeMark::work;
    if (role == u"AXCheckBox" && checked) {
        if (lower == u"work")
            return ChatGPTModeMark::work;
        if (lower == u"chat")
            return ChatGPTModeMark::chat;
    }
    // Phrases are matched anywhere in the title and for whatever role the control has.
    if (std::any_of(kWorkOnlyPhrases.cbegin(), kWorkOnlyPhrases.cend(),
                    [&](const QString& phrase) { return lower.contains(phrase); }))
        return ChatGPTModeMark::workHint;
    return std::nullopt;
}

// A work-only control outweighs a cut-short walk, giving true with "work_control_budget". Without
// one, a cut-short walk stays undecided, since the part not seen might have settled it. A hint
// counts as chat only after a full walk; a caller must already have dealt with hints that name the
// work mode.
std::pair<std::optional<bool>, QString> walkStopReason(bool sawWorkControl, bool budgetHit,
                                                       const QString& hint)
{
    if (sawWorkControl)
        return {true,
                budgetHit ? QStringLiteral("work_control_budget") : QStringLiteral("work_control")};
    if (budgetHit)
        return {std::nullopt, QStringLiteral("budget")};
    if (!hint.isEmpty())
        return {false, QStringLiteral("hint_only")};
    return {std::nullopt, QStringLiteral("nothing")};
}

} // namespace quillon::AX
