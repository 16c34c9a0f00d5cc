#pragma once
// Whether the keyboard focus is in a text input, as far as can be told.

#include <QString>

namespace quillon {

enum class InputFocusState { input, notInput, unknown };

inline QString inputFocusStateName(InputFocusState state)
{
    switch (state) {
    case InputFocusState::input:
        return QStringLiteral("input");
    case InputFocusState::notInput:
        return QStringLiteral("not_input");
    case InputFocusState::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace quillon
