#pragma once
// "--learn-wording-check": the texts with which the correction learner talks to the user. Every
// shipped string table carries the learning and capture texts with the right placeholders and
// none of the retired keys; the rules choosing between naming a fix and listing the words hold;
// and, against the real learner and pill over an isolated vocabulary, an edit's fix is
// announced, can be undone, is asked about when repeated and is added when accepted.

#include <QString>
#include <QStringList>

namespace quillon::diagnostics {

// The interface tables the program ships, one for each interface language, by file name.
const QStringList& shippedStringTables();

struct StringTablesReport
{
    int files = 0;
    QStringList problems; // "<file>" or "<file> <key>[ 不用了]"
    bool ok() const;
};
StringTablesReport checkStringTables(const QString& folder);

// Prints the cases and the summary; gives 0 when every case held, else 1.
int runLearnWordingCheck(const QString& tablesFolder);
// Over the tables the program itself reads.
int runLearnWordingCheck();

} // namespace quillon::diagnostics
