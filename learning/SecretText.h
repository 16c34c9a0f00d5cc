#pragma once

#include <QStringView>

// True when some white-space-separated piece of the text looks like a password, key, card or
// account number. The one test for secret-looking words: correction records mask them, the
// learning rules never learn or send them, and screen-text reading drops lines that hold one.
namespace quillon {

bool looksLikeSecret(QStringView text);

} // namespace quillon
