#pragma once
// Texts the program stores or shows about its own failures never name the outside services
// behind them: vendor names become "provider", and a speech provider is written as a neutral
// code ("c1", "c2") wherever its identity goes into a recording's files.

#include "core/Text.h"

#include <QString>

namespace quillon::Vendor {

// Case-insensitive, without word boundaries (a name inside a longer word matches too); compiled
// once, shared and read-only.
const text::Regex& namePattern();

// Every match of namePattern replaced by "provider", left to right.
QString mask(QStringView text);

// "soniox" → "c1", "elevenlabs" → "c2" in any letter case; any other name unchanged.
QString code(const QString& provider);

} // namespace quillon::Vendor
