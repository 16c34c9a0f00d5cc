#pragma once
// Whether a polished sentence may replace the raw one: refused when far longer or shorter, in
// another writing system (a translation), missing most raw words (a rewrite or an answer), or
// carrying prompt or reasoning tags; an emptied sentence only where it was filler or a restart.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::TranscriptPolisher {

enum class WritingSystem {
    latin,
    greek,
    cyrillic,
    hebrew,
    arabic,
    devanagari,
    thai,
    kana,
    han,
    hangul
};

// The "polishTranscript" setting; on unless stored as a false number.
bool isEnabled();

bool checkOutput(const QString& polished, const QString& raw, bool noteApplied,
                 const std::optional<QString>& next);
bool scriptChanged(const QString& polished, const QString& raw);
bool lostMostWords(const QString& polished, const QString& raw);
QMap<WritingSystem, int> scriptWeights(const QString& text);
QStringList comparableWords(const QString& text);

} // namespace quillon::TranscriptPolisher
