#pragma once
// A text put on the clipboard as one plain string, after the paste's pending work is cancelled so
// that no restore of the user's clipboard puts something else back over it.

#include <QString>

namespace quillon::ui {

void copyPlainText(const QString& text);

} // namespace quillon::ui
