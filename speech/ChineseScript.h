#pragma once
// The Chinese script of transcripts: recognisers may answer in traditional characters, and we
// convert to simplified ones unless the user asked for traditional. 著 is both the written-work
// character (著 in simplified text too) and the aspect particle (着), so each 著 is classified
// before the conversion.

#include <QString>

namespace quillon {

// "traditional" in the "chineseScript" setting, or a "zh-Hant" interface, keeps the text.
QString applyChineseScript(const QString& text, const QString& interfaceLanguage);

QString toSimplified(const QString& text);

// Any scalar in the CJK Unified Ideographs block.
bool containsHan(const QString& text);

} // namespace quillon
