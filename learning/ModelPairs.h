#pragma once

#include "learning/CorrectionTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The places of an edit that are put to the backend's model, and the text tests on what may be
// sent there.
namespace quillon::CorrectionRules {

struct ModelPairRequest
{
    QString before;
    QString after;
    QStringList chunks;
    QSet<QString> unsure;
    QSet<QString> confirmed;
    int limit = 4;
};

QList<ModelPair> modelPairs(const ModelPairRequest& request);
QList<std::pair<QString, QString>> correctionPairs(const QString& before, const QString& after,
                                                   const QStringList& chunks,
                                                   const QSet<QString>& unsure, int limit);

bool fitsServer(const QString& text);
bool looksLikeDomain(const QString& text);
bool hasControlCharacters(const QString& text);

// The part of the pasted text that the spoken chunks cover.
std::optional<TextRange> spokenSpan(const QString& text, const QStringList& chunks);
// For each edited token, the hunk whose edited side holds it.
QList<std::optional<int>> hunkOfToken(int editedCount, const Hunks& hunks);

bool isPlainHanToken(const Tokens& tokens, int index);
bool startsWithFunctionCharacter(const Tokens& tokens, int index);

// Terms as lists of token texts, and whether a run of token texts holds one.
QList<QStringList> termTokenLists(const QSet<QString>& terms);
bool containsTerm(const QStringList& run, const QList<QStringList>& terms);

} // namespace quillon::CorrectionRules
