#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The fixed word tables of the correction rules. Each is built once, on first use, from one
// compiled-in text and never changes afterwards; "characters" are grapheme clusters.
namespace quillon::CorrectionRules {

const QSet<QString>& knownSuffixes();
const QSet<QString>& chineseSurnames();
const QSet<QString>& chineseJoiners();
const QSet<QString>& confusablePairs();
const QSet<QString>& stopWords();
const QSet<QString>& japaneseParticles();
// Longest first; equal lengths keep the order of the source text.
const QStringList& koreanParticles();
const QSet<QString>& koreanParticleSet();
const QSet<QString>& koreanDeterminers();
const QSet<QString>& koreanBoundNouns();
const QStringList& koreanVerbStems();
const QStringList& koreanEndings();
const QSet<char32_t>& chineseOnlyCharacters();
const QSet<QString>& clausePunctuation();
const QSet<QString>& holidays();
const QSet<QString>& techAcronyms();
const QSet<QString>& contractions();
const QSet<QString>& chineseAdverbs();
const QSet<QString>& resultComplements();
const QSet<QString>& chineseFunctionCharacters();
const QSet<QString>& calendarWords();
const QSet<QString>& nonLatinLanguageCodes();

// The group numbers of an irregular English form; empty for a form not in the table.
QSet<int> irregularFormGroups(const QString& form);
int irregularFormCount();
int irregularGroupCount();

} // namespace quillon::CorrectionRules
