#pragma once
// Values set into the localised sentences the windows draw. A name, a term or a path from
// elsewhere is isolated there, so that it reads in the order of its own letters whatever the
// sentence's direction ("C++" is not drawn as "++C" in Hebrew). A text that is pasted, written,
// sent or compared takes its values as they are, through the plain L.

#include "services/L.h"

#include <QStringList>

namespace quillon {

enum class Values { asGiven, isolated };

// The text for `key` with `args` in place; under Values::isolated each text value is isolated,
// numbers are never marked.
QString L(const QString& key, std::initializer_list<FormatArg> args, Values values);

// Each of a list's texts isolated on its own, so that the list itself still runs in the
// sentence's direction.
QStringList isolatedEach(const QStringList& texts);

} // namespace quillon
