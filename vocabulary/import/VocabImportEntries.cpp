/*
 * Turns key-value records, separated tables and plain lists into entries and snippet counts on a
 * Scan. In each of them a replacement pair goes to scan.add with the resulting term first and the
 * original text second. readRecord works on the caller's Scan, while readDelimited and parseList
 * each return a new one. A table is tokenized by splitDelimited, trimmed, and then read as one
 * column, by its header, or without a header. A list is cut into items, stripped of its markers
 * and tested for pairs with splitPair.
 */
#include "vocabulary/import/VocabImportEntries.h"

#include "core/Text.h"
#include "vocabulary/import/VocabImportText.h"
#include "vocabulary/import/VocabImportValues.h"

#include <algorithm>

namespace quillon::VocabImport {

namespace {

// Booleans have a type of their own and are not numbers here, so holdsTrue and holdsFalse test for
// them first.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A boolean and the numbers 1 and 0 are interchangeable; a text never counts.
bool holdsTrue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return isNumber(value) && value.toDouble() == 1;
}

// Not the opposite of holdsTrue: a missing key gives an invalid value, for which both are false. A
// record without "on" is therefore not taken as switched off.
bool holdsFalse(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return !value.toBool();
    return isNumber(value) && value.toDouble() == 0;
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

bool holdsSnippetType(const QVariant& value)
{
    return isText(value) && text::rootLower(value.toString()).contains(QLatin1String("snippet"));
}

// "sources": the non-empty texts of an array of texts, joined with ", ".
std::optional<QString> joinedSources(const QVariant& value)
{
    if (!isList(value))
        return std::nullopt;
    QStringList parts;
    for (const QVariant& element : value.toList()) {
        // One element that is not a text rejects the whole array, while an empty text is just left
        // out: "a", "", "b" gives "a, b".
        if (!isText(element))
            return std::nullopt;
        if (!element.toString().isEmpty())
            parts.append(element.toString());
    }
    QString joined = parts.join(QStringLiteral(", "));
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

// ---- separated values ----

const QStringList kReplacementColumns{"replacement", "replacement_text", "to",      "with",
                                      "correct",     "correct_spelling", "spelling"};
const QStringList kTermColumns{"word",  "term",  "phrase", "vocabulary", "text", "name",
                               "value", "words", "terms",  "keyword",    "entry"};
// "phrase" and "word" are term columns too. This list is consulted only beside a replacement
// column, so under the header "word,replacement" the word is the original.
const QStringList kOriginalColumns{"original", "from",  "original_text", "shortcut",
                                   "replace",  "heard", "misspelling",   "sounds_like",
                                   "phrase",   "word"};
const QStringList kSnippetColumns{"is_snippet", "issnippet", "type"};
const QStringList kOneColumnHeaders{"word",       "words",   "term",    "terms",
                                    "vocabulary", "keyword", "keywords"};

// The leftmost matching header cell wins; the order of `names` has no effect.
std::optional<qsizetype> firstColumnIn(const QStringList& header, const QStringList& names)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (names.contains(header[i]))
            return i;
    }
    return std::nullopt;
}

// The row's cell in a column, when the row has it and it is not empty.
std::optional<QString> cellAt(const QStringList& row, std::optional<qsizetype> column)
{
    if (!column || *column >= row.size() || row[*column].isEmpty())
        return std::nullopt;
    return row[*column];
}

// Column positions taken from the header row and applied to each later row. `original` stays empty
// unless there is a replacement column.
struct Columns
{
    std::optional<qsizetype> replacement;
    std::optional<qsizetype> term;
    std::optional<qsizetype> snippet;
    std::optional<qsizetype> original;
};

Columns findColumns(const QStringList& firstRow)
{
    QStringList header;
    // Brings header cells to the spelling of the column lists: "Sounds Like" becomes
    // "sounds_like".
    for (const QString& cell : firstRow)
        header.append(text::rootLower(cell).replace(u' ', u'_'));
    Columns columns{firstColumnIn(header, kReplacementColumns), firstColumnIn(header, kTermColumns),
                    firstColumnIn(header, kSnippetColumns), std::nullopt};
    if (columns.replacement)
        columns.original = firstColumnIn(header, kOriginalColumns);
    return columns;
}

// Takes the first reading that fits: snippet, replacement, term, original. An empty cell falls
// through to the next one, so under "from,to" the row "foo," has no replacement and adds "foo" as
// a plain term.
void readHeaderRow(const QStringList& row, const Columns& columns, Scan& scan)
{
    if (const auto type = cellAt(row, columns.snippet)) {
        const QString lowered = text::rootLower(*type);
        if (lowered == QLatin1String("1") || lowered == QLatin1String("true") ||
            lowered.contains(QLatin1String("snippet"))) {
            ++scan.snippets;
            return;
        }
    }
    if (const auto replacement = cellAt(row, columns.replacement)) {
        scan.add(*replacement, cellAt(row, columns.original));
        return;
    }
    if (const auto term = cellAt(row, columns.term)) {
        scan.add(*term);
        return;
    }
    if (const auto original = cellAt(row, columns.original))
        scan.add(*original);
}

// Rows count as pairs when each has exactly two cells: "teh,the" adds "the" with the original
// "teh", and a half-empty row adds its filled cell alone. One row of another width makes the whole
// table a collection of single terms, cell by cell.
void readHeaderless(const QList<QStringList>& rows, Scan& scan)
{
    const bool pairs = std::all_of(rows.begin(), rows.end(),
                                   [](const QStringList& row) { return row.size() == 2; });
    for (const QStringList& row : rows) {
        if (pairs) {
            if (!row[0].isEmpty() && !row[1].isEmpty())
                scan.add(row[1], row[0]);
            else if (!row[0].isEmpty() || !row[1].isEmpty())
                scan.add(row[0].isEmpty() ? row[1] : row[0]);
            continue;
        }
        for (const QString& cell : row) {
            if (!cell.isEmpty())
                scan.add(cell);
        }
    }
}

// ---- plain lists ----

const QStringList kPairSeparators{"\t", " → ", "→", " -> ", "->", " => ", "=>"};

QStringList splitAtLineBreaks(const QString& text)
{
    QStringList lines;
    QString current;
    for (const QChar c : text) {
        if (isLineBreak(c.unicode())) {
            lines.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    lines.append(current);
    return lines;
}

// Parts keep their surrounding spaces and may be empty; parseList trims them and skips the empty
// ones.
QStringList splitAtListSeparators(const QString& line)
{
    static const QString separators = QStringLiteral(",，、;；");
    QStringList parts;
    QString current;
    for (const QChar c : line) {
        if (separators.contains(c)) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// The white space after the marker is required, so "-foo" and "3.5 mm" stay whole while "12. foo"
// becomes "foo". Four digits, as in "2024. foo", are no numbering.
const text::Regex& listMarker()
{
    static const text::Regex pattern(QStringLiteral("^(?:[-•*·–]\\s+|\\d{1,3}[.)]\\s+)"));
    return pattern;
}

} // namespace

void readRecord(const QVariantMap& record, Scan& scan, bool snippet)
{
    // Tested before the snippet check, so a deleted or switched-off snippet is not counted either.
    if (holdsTrue(record.value(QStringLiteral("isDeleted"))) ||
        holdsFalse(record.value(QStringLiteral("on"))))
        return;
    if (snippet || holdsTrue(record.value(QStringLiteral("isSnippet"))) ||
        holdsSnippetType(record.value(QStringLiteral("type")))) {
        ++scan.snippets;
        return;
    }
    // Has to come before the lookups below: a record with just these two keys would otherwise be
    // added by its phrase alone and lose the shortcut.
    const auto phrase = nonBlankText(record.value(QStringLiteral("phrase")));
    const auto shortcut = nonBlankText(record.value(QStringLiteral("shortcut")));
    if (phrase && shortcut) {
        scan.add(*phrase, *shortcut);
        return;
    }
    if (const auto term = firstNonBlankText(
            record, {"replacement", "with", "to", "replacementText", "replace_with"})) {
        // With a replacement found, keys such as "word" and "text" name what is replaced: word
        // "teh" with replacement "the" adds "the" with the original "teh".
        std::optional<QString> original =
            firstNonBlankText(record, {"original", "from", "originalText", "replace", "phrase",
                                       "word", "text", "term"});
        if (!original)
            original = joinedSources(record.value(QStringLiteral("sources")));
        // A text replaced by itself is a plain term. Canonical comparison also catches "é" written
        // as one character or as a letter with a combining accent.
        if (original && text::canonicallyEqual(*original, *term))
            original.reset();
        scan.add(*term, original);
        return;
    }
    // Reached when there is no replacement text, so here even "original" holds the term itself.
    if (const auto term = firstNonBlankText(
            record, {"word", "term", "text", "phrase", "value", "name", "original"}))
        scan.add(*term);
}

// Walks the text by grapheme, which makes "\r\n" one character and therefore one row break. Inside
// quotes, separators and line breaks belong to the cell.
QList<QStringList> splitDelimited(const QString& text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    const auto characters = text::graphemes(text);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const QStringView c = characters[i];
        if (quoted) {
            if (c == u"\"") {
                // A doubled quote inside a quoted cell stands for one quote; the extra step passes
                // over the second, which would otherwise close the cell.
                if (i + 1 < characters.size() && characters[i + 1] == u"\"") {
                    cell.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
            continue;
        }
        // A quote opens a quoted cell only while the cell is still empty, so the mark in 5" stays
        // a character.
        if (c == u"\"" && cell.isEmpty()) {
            quoted = true;
        } else if (c.size() == 1 && c[0] == separator) {
            row.append(cell);
            cell.clear();
        } else if (c == u"\n" || c == u"\r" || c == u"\r\n") {
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
        } else {
            cell.append(c);
        }
    }
    // Keeps a last row that has no line break after it. After a final line break both are empty,
    // and no extra row appears.
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

Scan readDelimited(const QString& text, QChar separator)
{
    QList<QStringList> rows;
    for (const QStringList& raw : splitDelimited(text, separator)) {
        QStringList cells;
        for (const QString& cell : raw)
            cells.append(trimmedWhiteSpace(cell));
        // Drops rows without content, so rows[0] is the first filled row. Empty cells in kept rows
        // stay, since the column positions depend on them.
        if (std::any_of(cells.begin(), cells.end(), [](const QString& c) { return !c.isEmpty(); }))
            rows.append(cells);
    }
    Scan scan;
    if (rows.isEmpty())
        return scan;
    const bool oneColumn = std::all_of(rows.begin(), rows.end(),
                                       [](const QStringList& row) { return row.size() == 1; });
    if (oneColumn) {
        // A first row such as "Words" is skipped as a header; any other first row is an entry.
        const bool header =
            kOneColumnHeaders.contains(text::rootLower(rows[0][0]).replace(u' ', u'_'));
        for (qsizetype i = header ? 1 : 0; i < rows.size(); ++i)
            scan.add(rows[i][0]);
        return scan;
    }
    const Columns columns = findColumns(rows[0]);
    // A first row naming neither a replacement nor a term column is not taken as a header and is
    // read as data with the rest.
    if (columns.replacement || columns.term) {
        for (qsizetype i = 1; i < rows.size(); ++i)
            readHeaderRow(rows[i], columns, scan);
        return scan;
    }
    readHeaderless(rows, scan);
    return scan;
}

// Separators are tried in list order, the spaced form of each arrow before the bare one. "a->b ->
// c" therefore splits at " -> " into "a->b" and "c", where "->" would give three parts.
std::optional<std::pair<QString, QString>> splitPair(const QString& line)
{
    for (const QString& separator : kPairSeparators) {
        const QStringList parts = line.split(separator);
        if (parts.size() != 2)
            continue;
        const QString left = trimmedWhiteSpace(parts[0]);
        const QString right = trimmedWhiteSpace(parts[1]);
        if (!left.isEmpty() && !right.isEmpty())
            return std::pair{left, right};
    }
    return std::nullopt;
}

Scan parseList(const QString& text)
{
    QStringList lines = splitAtLineBreaks(text);
    const auto nonBlank = std::count_if(lines.begin(), lines.end(),
                                        [](const QString& line) { return !isBlank(line); });
    // Separators divide a text with a single filled line. With several lines each line is an item,
    // and its commas stay in it.
    if (nonBlank == 1) {
        const QString only = *std::find_if(lines.begin(), lines.end(),
                                           [](const QString& line) { return !isBlank(line); });
        // A tab marks a possible pair, so the line is left whole for splitPair.
        if (!only.contains(u'\t')) {
            const QStringList parts = splitAtListSeparators(only);
            if (parts.size() >= 2)
                lines = parts;
        }
    }
    Scan scan;
    for (const QString& line : lines) {
        QString item = trimmedWhiteSpace(line);
        // The marker is matched at the start of the item, so trimming has to come first.
        if (const auto marker = listMarker().firstMatch(item))
            item.remove(marker->range.location, marker->range.length);
        if (item.isEmpty())
            continue;
        // The left side is the original: "teh -> the" adds "the" with the original "teh".
        if (const auto pair = splitPair(item))
            scan.add(pair->second, pair->first);
        else
            scan.add(item);
    }
    return scan;
}

// Exclusions are tested first, so "vocabulary_history" is turned down despite "vocab". Stems such
// as "dictionar" cover both singular and plural.
bool looksLikeVocabularyName(const QString& name)
{
    const QString lowered = text::rootLower(name);
    for (const char* excluded : {"history", "cache", "log", "transcript", "recording"}) {
        if (lowered.contains(QLatin1String(excluded)))
            return false;
    }
    for (const char* word : {"dictionar", "vocab", "glossar", "customword", "custom_word",
                             "userword", "user_word", "replacement"}) {
        if (lowered.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace quillon::VocabImport
