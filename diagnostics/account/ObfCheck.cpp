/*
 * Unscrambles the program's stored lists one by one, compares the number of entries with the
 * number expected and looks for damaged text. The table of checks holds functions, not entries, so
 * a list is unscrambled when its check is run. Sets, lists and tables of rows are all flattened
 * into a QStringList, which lets one comparison serve every shape.
 */
#include "diagnostics/account/ObfCheck.h"

#include "accessibility/ScrambledAccessibilityLists.h"
#include "diagnostics/support/CaseReport.h"
#include "paste/ScrambledPasteLists.h"
#include "text/ScrambledTextLists.h"

#include <algorithm>

namespace quillon::diagnostics {

namespace {

using namespace quillon::scrambled;

QStringList asList(ScrambledList stored)
{
    return unscrambleStrings(stored);
}

// Passing through a set collapses duplicates, so the count is that of distinct members. The order
// is arbitrary.
QStringList asSet(ScrambledList stored)
{
    const QSet<QString> members = unscrambleStringSet(stored);
    return QStringList(members.cbegin(), members.cend());
}

// A table's entries concatenated in row order; each row's entries taken as a set or a list.
QStringList tableEntries(ScrambledTable table, QStringList (*rowEntries)(ScrambledList))
{
    // With asSet, duplicates collapse inside a row but not across rows: a table with rows of 2 and
    // 3 distinct members gives 5 entries even if a member occurs in both.
    QStringList entries;
    for (const ScrambledRow& row : table)
        entries += rowEntries(row.entries);
    return entries;
}

// The returned function keeps a reference, not a copy, so the list handed in must outlive it; the
// same holds for the three builders below.
std::function<QStringList()> listOf(const ScrambledList& stored)
{
    return [&stored] { return asList(stored); };
}

std::function<QStringList()> setOf(const ScrambledList& stored)
{
    return [&stored] { return asSet(stored); };
}

std::function<QStringList()> rowsAsSets(const ScrambledTable& table)
{
    return [&table] { return tableEntries(table, asSet); };
}

std::function<QStringList()> rowsAsLists(const ScrambledTable& table)
{
    return [&table] { return tableEntries(table, asList); };
}

} // namespace

const std::vector<ScrambledListCheck>& scrambledListChecks()
{
    // Built on the first call and shared afterwards. The number is what the entries function must
    // return: distinct members for a set, the sum over the rows for a table. Changing a stored
    // list means changing its number here, or the check fails. Use the set or list form that the
    // list's owner uses, as the two can differ in count.
    static const std::vector<ScrambledListCheck> checks = {
        {QStringLiteral("BlindPaste.deniedCategories"), setOf(BlindPaste_deniedCategories), 4},
        {QStringLiteral("BlindPaste.files"), listOf(BlindPaste_files), 8},
        {QStringLiteral("BlindPaste.canvas"), listOf(BlindPaste_canvas), 36},
        {QStringLiteral("BlindPaste.remote"), listOf(BlindPaste_remote), 22},
        {QStringLiteral("BlindPaste.system"), listOf(BlindPaste_system), 11},
        {QStringLiteral("BlindPaste.notificationUI"), listOf(BlindPaste_notificationUI), 1},
        {QStringLiteral("Clipboard.richApps"), setOf(Clipboard_richApps), 6},
        {QStringLiteral("Clipboard.agentApps"), setOf(Clipboard_agentApps), 4},
        {QStringLiteral("Clipboard.codeEditors"), setOf(Clipboard_codeEditors), 21},
        {QStringLiteral("Clipboard.developerToolsCategory"),
         listOf(Clipboard_developerToolsCategory), 1},
        {QStringLiteral("Clipboard.browsers"), setOf(Clipboard_browsers), 19},
        {QStringLiteral("Clipboard.ideApps"), setOf(Clipboard_ideApps), 8},
        {QStringLiteral("Clipboard.terminalApps"), setOf(Clipboard_terminalApps), 10},
        {QStringLiteral("Clipboard.larkApps"), setOf(Clipboard_larkApps), 4},
        {QStringLiteral("Clipboard.chatApps.bundleIDs"), rowsAsSets(Clipboard_chatApps_bundleIDs),
         23},
        {QStringLiteral("Clipboard.chatApps.hosts"), rowsAsLists(Clipboard_chatApps_hosts), 9},
        {QStringLiteral("Clipboard.aiApps.bundleIDs"), rowsAsSets(Clipboard_aiApps_bundleIDs), 2},
        {QStringLiteral("Clipboard.aiApps.hosts"), rowsAsLists(Clipboard_aiApps_hosts), 25},
        {QStringLiteral("ToneTarget.claudeDesktop"), listOf(ToneTarget_claudeDesktop), 1},
        {QStringLiteral("AX attrs"), rowsAsLists(AX_attrs), 7},
        {QStringLiteral("InputFocus.textReadAttributes"), setOf(InputFocus_textReadAttributes), 4},
    };
    return checks;
}

// Looks at single UTF-16 units: a tab (0x09) marks the entry as damaged, a space (0x20) does not,
// and text beyond U+007F passes. An entry with the wrong letters is therefore not noticed here.
bool isDamagedEntry(const QString& entry)
{
    return entry.isEmpty() || std::any_of(entry.cbegin(), entry.cend(), [](QChar c) {
               return c.unicode() < 0x20 || c.unicode() == 0x7f;
           });
}

ScrambledListResult checkScrambledList(const QStringList& entries, int expected)
{
    ScrambledListResult result;
    // Damaged entries are counted too. Eight entries of which one is empty give 8 of 8 and still
    // fail, through the damaged list.
    result.count = int(entries.size());
    result.expected = expected;
    for (const QString& entry : entries) {
        if (isDamagedEntry(entry))
            result.damaged.append(entry);
    }
    return result;
}

QString obfCheckLine(const QString& name, const ScrambledListResult& result)
{
    const QString counts = name + QStringLiteral(": ") + QString::number(result.count) + u'/' +
                           QString::number(result.expected);
    // Without damage this part is empty, and the line still ends in the space that separates it.
    const QString damaged =
        result.damaged.isEmpty() ? QString() : QStringLiteral("坏: ") + quotedList(result.damaged);
    return caseLine(result.passed(), counts) + u' ' + damaged;
}

int runObfCheck(const QStringList& arguments)
{
    const bool dump = arguments.contains(QStringLiteral("--dump"));
    bool failed = false;
    for (const ScrambledListCheck& check : scrambledListChecks()) {
        // Unscrambled once and used for both the check and the dump, so the printed entries are
        // the ones that were judged.
        QStringList entries = check.entries();
        const ScrambledListResult result = checkScrambledList(entries, check.expected);
        printLine(obfCheckLine(check.name, result));
        // One failure settles the exit status but does not end the loop, so the remaining lists
        // are still reported.
        failed = failed || !result.passed();
        if (dump) {
            // Set members come in hash order, which can change from run to run; sorting makes two
            // dumps comparable. The result is already computed, so reordering the entries here
            // does not affect it.
            entries.sort();
            for (const QString& entry : entries)
                printLine(QStringLiteral("    · ") + entry);
        }
    }
    return failed ? 1 : 0;
}

} // namespace quillon::diagnostics
