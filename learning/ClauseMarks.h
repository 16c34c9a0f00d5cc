#pragma once

#include "learning/CorrectionTypes.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Clauses, dictated chunks and the token tests built on them.
namespace quillon::CorrectionRules {

ClauseKind clauseKind(QStringView stretch);

// Marks the tokens that lie inside the dictated chunks, with their clause and whether that
// clause is Japanese.
ClauseMarks clauseMarks(const Tokens& tokens, const QString& text, const QStringList& chunks);

bool allCJKTokens(const Tokens& tokens, int first, int end);
bool allKanaTokens(const Tokens& tokens);
bool isKanaRun(int first, int end, const Tokens& tokens, int exempt);
bool coversClause(const Tokens& tokens, int first, int end, const QList<int>& clauseIds);
bool clauseHasNoOtherWords(int first, int end, int innerFirst, int innerEnd,
                           const QList<int>& clauseIds, int clauseId, const Tokens& tokens);

// The range of the whole lines that hold the range.
TextRange lineRange(TextRange range, const QString& text);
bool startsSentence(const Tokens& tokens, int index, const QString& text);

} // namespace quillon::CorrectionRules
