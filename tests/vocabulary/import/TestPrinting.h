/*
 * Lets GoogleTest print import scans, their entries, failures and plain strings as text when an
 * expectation fails, with the scan printer calling the entry printer for each item.
 */
#pragma once
// Readable failure messages for the import's values.

#include "vocabulary/import/VocabImportTypes.h"

#include <ostream>

namespace quillon::VocabImport {

inline void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << '"' << entry.term.toStdString() << '"';
    // The arrow points from what the user types to what it becomes: "on my way" <- "omw".
    if (entry.original)
        *out << " <- \"" << entry.original->toStdString() << '"';
}

inline void PrintTo(const Scan& scan, std::ostream* out)
{
    *out << "{";
    for (const Entry& entry : scan.entries) {
        PrintTo(entry, out);
        *out << "; ";
    }
    *out << "snippets " << scan.snippets << "}";
}

inline void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << failure.description().toStdString();
}

// A scan written out: terms, and pairs as {term, original}.
inline Scan scanOf(std::initializer_list<Entry> entries, int snippets = 0)
{
    return Scan{QList<Entry>(entries), snippets};
}

} // namespace quillon::VocabImport

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to stand in the
// namespace QString itself is declared in.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
