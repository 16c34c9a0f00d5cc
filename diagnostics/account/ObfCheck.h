#pragma once
// "--obf-check": every list the program stores scrambled must unscramble into the expected
// number of clean entries. The table of lists is shared by the command and its test suite.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quillon::diagnostics {

struct ScrambledListCheck
{
    QString name;
    // The entries as the owner gets them at run time (sets through their members).
    std::function<QStringList()> entries;
    int expected = 0;
};

// The lists in checking order.
const std::vector<ScrambledListCheck>& scrambledListChecks();

// Empty, or holding a control character (below U+0020, or U+007F).
bool isDamagedEntry(const QString& entry);

struct ScrambledListResult
{
    int count = 0;
    QStringList damaged;
    int expected = 0;
    bool passed() const { return count == expected && damaged.isEmpty(); }
};

ScrambledListResult checkScrambledList(const QStringList& entries, int expected);

// "✓ name: 8/8 " or "✗ name: 7/8 坏: [\"\"]".
QString obfCheckLine(const QString& name, const ScrambledListResult& result);

// Prints one line per list (and, with "--dump", its sorted entries); 0 when all pass, else 1.
int runObfCheck(const QStringList& arguments);

} // namespace quillon::diagnostics
