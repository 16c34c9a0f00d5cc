#pragma once
// L: the interface text for a dotted key ("progress.processing") in the interface language,
// falling back to English, then to the key itself. Placeholders go through the core formatter.

#include "core/Format.h"

#include <QString>

namespace quillon {

QString L(const QString& key);
QString L(const QString& key, std::initializer_list<FormatArg> args);

} // namespace quillon
