/*
 * Checks what the correction rules make of an edit, either over the fixed rows and scenario groups
 * or for one edit given on the command line. Both modes rest on CorrectionRules::evaluate, whose
 * sure terms are learned at once and whose pairs are remembered. In the full check the row stages
 * and the scenario stage add to the same failure counter, and the summary and the exit status are
 * taken from it last. The number of arguments picks the mode.
 */
#include "diagnostics/learning/LearnCheck.h"

#include "diagnostics/support/Arguments.h"
#include "diagnostics/support/CaseReport.h"
#include "learning/ModelPairs.h"
#include "learning/RuleEvaluator.h"

namespace quillon::diagnostics {
namespace {

// Shared by the words learned at once and the words put to the model; see how singleEditLines
// works out the room.
constexpr int kMaxWordsPerEdit = 3;
constexpr int kModelPairLimit = 4;
// The program, the switch, before and after.
constexpr qsizetype kSingleEditArgumentCount = 4;

// Blank lines stay as empty entries, and an empty text gives one empty entry.
QStringList linesOf(const QString& text)
{
    return text.split(u'\n');
}

// Items joined by single blanks; an empty item still adds its blank.
QString itemsLine(const QStringList& items)
{
    return items.join(u' ');
}

} // namespace

LearnedPairs learnPairsText(const QString& before, const QString& after)
{
    const CorrectionRules::Evaluation evaluation =
        CorrectionRules::evaluate(before, after, linesOf(before));
    return {evaluation.sure, pairLabels(evaluation.pairs)};
}

QString pairLabel(const QString& from, const QString& to)
{
    return from + u"→" + to;
}

QStringList pairLabels(const QList<std::pair<QString, QString>>& pairs)
{
    QStringList labels;
    for (const auto& [from, to] : pairs)
        labels.append(pairLabel(from, to));
    return labels;
}

QString spacedPairLabel(const QString& from, const QString& to)
{
    return from + u" → " + to;
}

RowOutcome checkEditPairRow(const EditPairRow& row, CorpusExpectation judged)
{
    // The row's own Linux result counts only if the caller asked for it and the row has one; the
    // dereferences of row.onLinux below rely on this flag.
    const bool onLinux = judged == CorpusExpectation::onThisDesktop && row.onLinux;
    const QStringList& learned = onLinux ? row.onLinux->learned : row.learned;
    const QStringList& toRemember = onLinux ? row.onLinux->remembered : row.remembered;
    const LearnedPairs got = learnPairsText(row.before, row.after);
    // List equality compares order and duplicates too, so the same words in another order fail the
    // row.
    const bool passed = got.terms == learned && got.labels == toRemember;
    const QString remembered =
        got.labels.isEmpty() ? QString() : u"记着: " + quotedList(got.labels);
    const QString expectation = passed ? QString()
                                       : u"  （预期 学: " + quotedList(learned) + u" 记着: " +
                                             quotedList(toRemember) + u"）";
    const RowOutcome outcome{
        passed, itemsLine({sign(passed), row.before, QStringLiteral("→"), row.after,
                           QStringLiteral("  学:"), quotedList(got.terms), remembered, expectation})};
    // Rows judged by their Linux result also print the original expectation and the reason,
    // whether they passed or not.
    if (!onLinux)
        return outcome;
    return withDifference(outcome,
                          u"，原定 学: " + quotedList(row.learned) + u" 记着: " +
                              quotedList(row.remembered),
                          row.onLinux->reason);
}

// The pasted chunk is passed as a single entry instead of the lines of the text before the edit,
// so the row tests where the edit falls relative to it.
RowOutcome checkPastedChunkRow(const PastedChunkRow& row)
{
    const CorrectionRules::Evaluation evaluation =
        CorrectionRules::evaluate(row.before, row.after, {pastedChunk()});
    QStringList words = evaluation.sure;
    if (row.withPairTargets) {
        for (const auto& pair : evaluation.pairs)
            words.append(pair.second);
    }
    const bool passed = words == row.expected;
    return {passed, itemsLine({sign(passed), row.name, quotedList(words)})};
}

// Counts failures but not cases run, which is why the summary adds kRuleRowCount itself.
void runEditPairRows(qint64& failures, const LinePrinter& print)
{
    for (const EditPairRow& row : editPairCorpus()) {
        const RowOutcome outcome = checkEditPairRow(row, CorpusExpectation::onThisDesktop);
        failures += outcome.passed ? 0 : 1;
        print(outcome.line);
    }
    for (const PastedChunkRow& row : pastedChunkRows()) {
        const RowOutcome outcome = checkPastedChunkRow(row);
        failures += outcome.passed ? 0 : 1;
        print(outcome.line);
    }
}

// With no failures and 40 scenario cases, the total shown is 40 + 173 = 213.
QString learnCheckSummary(const LearnCounters& counters)
{
    if (counters.failures > 0)
        return QString::number(counters.failures) + u" 个不符合预期";
    return u"全部符合预期（" + QString::number(counters.casesRun + kRuleRowCount) + u" 个）";
}

int runFullLearnCheck(const std::vector<LearnCaseGroup>& groups, const LinePrinter& print)
{
    LearnCounters counters;
    runEditPairRows(counters.failures, print);
    runLearnCheck(groups, counters, print);
    print(learnCheckSummary(counters));
    return counters.failures > 0 ? 1 : 0;
}

QStringList singleEditLines(const QString& before, const QString& after)
{
    const LearnedPairs learned = learnPairsText(before, after);
    // Evaluated again because learnPairsText keeps just the terms and labels, while the noModel
    // and modelOnly words are needed here.
    const CorrectionRules::Evaluation evaluation =
        CorrectionRules::evaluate(before, after, linesOf(before));

    QStringList askable;
    for (const auto& pair : evaluation.pairs) {
        if (!evaluation.noModel.contains(pair.second))
            askable.append(pair.second);
    }
    // Words learned at once use up the limit first: one sure word leaves room for two questions.
    // Five sure words would give -2, and a negative length makes mid() return the whole list, so
    // the value is held at 0.
    const qsizetype room = std::max<qsizetype>(kMaxWordsPerEdit - evaluation.sure.size(), 0);
    const QStringList asked = askable.mid(0, std::min(room, askable.size()));
    QStringList modelOnly(evaluation.modelOnly.begin(), evaluation.modelOnly.end());
    // Sorted so that the printed line does not depend on the order of the container it came from.
    modelOnly.sort();

    QStringList sent;
    // Passes on just the words that fit the room above, and takes at most kModelPairLimit pairs.
    const auto pairs = CorrectionRules::correctionPairs(
        before, after, linesOf(before), QSet<QString>(asked.begin(), asked.end()), kModelPairLimit);
    for (const auto& [from, to] : pairs)
        sent.append(spacedPairLabel(from, to));

    return {itemsLine({QStringLiteral("学:"), quotedList(learned.terms),
                       QStringLiteral(" 再见到一次才学:"), quotedList(learned.labels)}),
            itemsLine({QStringLiteral("问模型的词:"), quotedList(asked),
                       QStringLiteral(" 只认模型:"), quotedList(modelOnly)}),
            itemsLine({QStringLiteral("发给模型:"), quotedList(sent)})};
}

int runLearnCheckCommand(const Arguments& arguments)
{
    if (arguments.size() < kSingleEditArgumentCount)
        return runFullLearnCheck(learnCaseGroups(), printLine);
    for (const QString& line : singleEditLines(arguments.value(2), arguments.value(3)))
        printLine(line);
    return 0;
}

} // namespace quillon::diagnostics
