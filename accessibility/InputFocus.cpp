/*
 * Supplies the role sets and attribute names used to classify a focused element, and makes two
 * decisions from facts the caller has already read: whether text replacement is offered, and what
 * an absent focus means. The sets and names are function-local statics, built at the first call
 * and then handed out by const reference. State names are written in one switch, and the reverse
 * lookup goes through it, so the two directions cannot disagree.
 */
#include "accessibility/InputFocus.h"

#include "accessibility/ScrambledAccessibilityLists.h"
#include "services/Unscramble.h"

#include <algorithm>

namespace quillon {

QString inputFocusStateName(InputFocusState state)
{
    switch (state) {
    case InputFocusState::input:
        return QStringLiteral("input");
    case InputFocusState::notInput:
        return QStringLiteral("not_input");
    case InputFocusState::unknown:
        // There is no default label, so a compiler can warn when a new state has no case. Unknown
        // leaves the switch and shares the final return.
        break;
    }
    return QStringLiteral("unknown");
}

// Tries each state's name in turn and compares exactly, case included: "not_input" gives notInput,
// "Not_Input" gives none. A new state must join the list in the loop, or its name will not be read
// back.
std::optional<InputFocusState> inputFocusStateNamed(const QString& name)
{
    for (const InputFocusState state :
         {InputFocusState::input, InputFocusState::notInput, InputFocusState::unknown}) {
        if (inputFocusStateName(state) == name)
            return state;
    }
    return std::nullopt;
}

namespace InputFocus {

const QSet<QString>& textRoles()
{
    static const QSet<QString> roles = {"AXTextField", "AXTextArea", "AXComboBox", "AXSearchField"};
    return roles;
}

const QSet<QString>& controlRoles()
{
    static const QSet<QString> roles = {"AXStaticText",
                                        "AXButton",
                                        "AXLink",
                                        "AXImage",
                                        "AXMenuItem",
                                        "AXMenuBarItem",
                                        "AXMenu",
                                        "AXMenuBar",
                                        "AXMenuButton",
                                        "AXPopUpButton",
                                        "AXCheckBox",
                                        "AXRadioButton",
                                        "AXRadioGroup",
                                        "AXTabGroup",
                                        "AXSlider",
                                        "AXIncrementor",
                                        "AXScrollBar",
                                        "AXDisclosureTriangle",
                                        "AXRow",
                                        "AXCell",
                                        "AXColumn",
                                        "AXList",
                                        "AXOutline",
                                        "AXTable",
                                        "AXBrowser",
                                        "AXToolbar",
                                        "AXHeading",
                                        "AXProgressIndicator",
                                        "AXBusyIndicator",
                                        "AXValueIndicator",
                                        "AXLevelIndicator",
                                        "AXColorWell",
                                        "AXSplitter",
                                        "AXDockItem",
                                        "AXRuler",
                                        "AXHandle"};
    return roles;
}

// Each of these roles is also in containerRoles, which adds groups, scroll areas, split groups and
// AXUnknown. Code that tests both sets therefore depends on which it tests first.
const QSet<QString>& opaqueRoles()
{
    static const QSet<QString> roles = {"AXWindow",  "AXApplication", "AXSheet",   "AXDrawer",
                                        "AXPopover", "AXMatte",       "AXGrowArea"};
    return roles;
}

// These two roles are in none of the other sets, so a test against those sets does not catch them.
const QSet<QString>& canvasRoles()
{
    static const QSet<QString> roles = {"AXLayoutArea", "AXLayoutItem"};
    return roles;
}

const QSet<QString>& containerRoles()
{
    static const QSet<QString> roles = {
        "AXWindow", "AXApplication", "AXGroup",   "AXScrollArea", "AXSplitGroup", "AXUnknown",
        "AXSheet",  "AXDrawer",      "AXPopover", "AXMatte",      "AXGrowArea"};
    return roles;
}

const QStringList& textReadAttributes()
{
    static const QStringList names = unscrambleStrings(scrambled::InputFocus_textReadAttributes);
    return names;
}

const QString& textReplacementAttribute()
{
    // value(0) gives an empty name when the list has no entry, where indexing would read out of
    // bounds.
    static const QString name = unscrambleStrings(scrambled::InputFocus_textReplacement).value(0);
    return name;
}

bool supportsTextReplacement(const QStringList& parameterizedNames, bool selectedRange)
{
    // The replacing attribute is required but not enough: a selected range or one of the reading
    // attributes must back it up. With the replacing name alone, selectedRange false gives false
    // and selectedRange true gives true.
    if (!parameterizedNames.contains(textReplacementAttribute()))
        return false;
    return selectedRange ||
           std::any_of(textReadAttributes().cbegin(), textReadAttributes().cend(),
                       [&](const QString& name) { return parameterizedNames.contains(name); });
}

NoFocusResolution resolveNoFocus(InputFocusState state, const QString& reason,
                                 const std::optional<QString>& role, bool interfaceReadable)
{
    // "no_focus" counts only with the unknown state, whatever the role; "opaque" counts only with
    // one of the two roles. An absent role equals neither, so "opaque" without a role passes
    // through unchanged.
    const bool nothingFocused =
        (state == InputFocusState::unknown && reason == u"no_focus") ||
        (reason == u"opaque" && (role == u"AXWindow" || role == u"AXApplication"));
    if (!nothingFocused)
        return {state, reason, false};
    // An interface that can be read and still shows no focus is evidence that nothing takes text;
    // an unreadable one proves nothing. So unknown "no_focus" becomes notInput "nothing_focused"
    // in the first case and stays unknown "no_focus" in the second, with looked true in both.
    if (interfaceReadable)
        return {InputFocusState::notInput, QStringLiteral("nothing_focused"), true};
    return {state, reason, true};
}

} // namespace InputFocus

} // namespace quillon
