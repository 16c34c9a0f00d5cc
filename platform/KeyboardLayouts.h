#pragma once
// The keyboard layouts the desktop has enabled, in its order ("us", "ru", "de(nodeadkeys)").

#include <QStringList>

namespace quillon::platform {

// On X11 the layouts (with their variants) of the root window's _XKB_RULES_NAMES; on the
// simulated desktop none. Empty when they cannot be read.
QStringList keyboardLayouts();

// The layouts of an _XKB_RULES_NAMES value: its five NUL-separated strings are rules, model,
// layouts, variants and options; layouts and variants are comma-separated lists of equal order.
QStringList layoutsOfRulesNames(const QByteArray& rulesNames);

} // namespace quillon::platform
