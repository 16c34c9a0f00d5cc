#pragma once
// Which applications get the plain agent text rather than a rich payload, and which ones have a
// focus key worth reading.

#include <QString>

#include <optional>

namespace quillon::Clipboard {

// An entry of the code-editor list matches itself and itself followed by "." or "-"; an entry
// ending in "." matches as a prefix.
bool isCodeEditor(const QString& bundleId);
// The declared category of an installed application, looked up once per application per run.
std::optional<QString> appCategory(const QString& bundleId);
// Terminals, IDEs, agents, code editors, ChatGPT, browsers and their web apps, Lark, canvases,
// remote desktops and developer tools; also this program itself and an unknown application.
bool isAgentTextApp(const QString& bundleId, const std::optional<QString>& category = std::nullopt);
// A ChatGPT application: "com.openai." in any case and not a browser.
bool isChatGPTApp(const QString& bundleId);
// Browsers, IDEs, ChatGPT applications and Lark: their focus key tells the paste where it goes.
bool usesFocusKey(const QString& bundleId);

} // namespace quillon::Clipboard
