#pragma once
// Which pane of a web-based code editor has the focus, told from the style classes of the
// focused element and its ancestors.

namespace quillon::AX {

enum class EditorPane { chatBox = 0, terminal = 1, editor = 2, unreadable = 3 };

// The system-wide focus and up to 24 ancestors: a chat box, the terminal pane, other classed
// content; unreadable without trust or without any class.
EditorPane focusedEditorPane();

} // namespace quillon::AX
