#pragma once
// "--polish-check FILE": judges given polish answers with the polisher's output check and prints
// the verdicts as one compact JSON array.

#include "core/Json.h"

#include <QString>

namespace quillon::diagnostics {

// {"ok": true}, or {"ok": false, "why": "emptied" | "translated" | "rewritten" |
// "length_or_tags"} for one case ("raw", "new", "note" present or not, "next").
JsonObject judgePolishCase(const JsonObject& polishCase);

// Prints the verdicts, or "读不到 <path>" when the file is not an array of string-only objects;
// gives the exit status.
int runPolishCheck(const QString& path);

} // namespace quillon::diagnostics
