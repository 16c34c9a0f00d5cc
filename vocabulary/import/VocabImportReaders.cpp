/*
 * Reads the dictionaries of several applications into a Scan: each reader locates a database or
 * settings file, loads it and adds the records in stored order. The outcomes follow one scheme: no
 * store gives notFound, a failed read passes its error on, and a database without the expected
 * table is unreadable, while an empty dictionary is a successful empty Scan. Where a record has a
 * written and a spoken form, the written one becomes the term and the spoken one its original.
 * readVocabularyTable does the same for tables whose columns are not known beforehand, and readApp
 * picks the reader for an application.
 */
#include "vocabulary/import/VocabImportReaders.h"

#include "core/Text.h"
#include "vocabulary/import/SQLiteRead.h"
#include "vocabulary/import/VocabImportAccess.h"
#include "vocabulary/import/VocabImportApps.h"
#include "vocabulary/import/VocabImportFileReader.h"
#include "vocabulary/import/VocabImportFiles.h"
#include "vocabulary/import/VocabImportText.h"
#include "vocabulary/import/VocabImportValues.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quillon::VocabImport {

namespace {

bool isFile(const QString& path)
{
    return QFileInfo::exists(path);
}

// "~" stands for the environment's home: on a fixture home never the real one. A relative path
// is taken inside the home as well.
QString expandedFolder(const QString& path, const Env& env)
{
    if (path == QLatin1String("~"))
        return env.home;
    if (path.startsWith(QLatin1String("~/")))
        return joinPath(env.home, path.mid(2));
    // Other users' homes are not resolved: "~anna/x" starts neither with "~/" nor with "/", so it
    // ends up as a folder named "~anna" inside the home.
    if (!path.startsWith(u'/'))
        return joinPath(env.home, path);
    return path;
}

QVariantMap superwhisperPreferences(const Env& env)
{
    for (const QString& domain : bundleIdentifiers(App::superwhisper)) {
        // The first domain that has preferences wins, and the domains are not merged. With none
        // found the map is empty, and superwhisperFolders then goes on with its default places
        // alone.
        if (auto found = preferences(env, domain))
            return *found;
    }
    return {};
}

QStringList superwhisperFolders(const Env& env)
{
    QStringList folders;
    const QVariant configured =
        superwhisperPreferences(env).value(QStringLiteral("appFolderDirectory"));
    if (configured.typeId() == QMetaType::QString && !configured.toString().isEmpty()) {
        const QString folder = expandedFolder(configured.toString(), env);
        // The configured folder may be the application's folder itself or the one that contains
        // it, so both are tried. They stand before the defaults because readSuperwhisper stops at
        // the first settings file it finds.
        folders << folder << joinPath(folder, QStringLiteral("superwhisper"));
    }
    folders << joinPath(env.home, QStringLiteral("superwhisper"))
            << joinPath(env.home, QStringLiteral("Documents/superwhisper"));
    return folders;
}

// Terms of a settings list: a text as it is, or a record's first non-blank text.
void addListTerms(const QVariant& list, std::initializer_list<const char*> keys, Scan& scan)
{
    // A missing key arrives here as an invalid value and adds nothing, so settings without this
    // list give an empty scan instead of a failure.
    if (!isList(list))
        return;
    for (const QVariant& element : list.toList()) {
        if (element.typeId() == QMetaType::QString)
            scan.add(element.toString());
        else if (isDictionary(element)) {
            // The order of the keys is their priority, and blank values are passed over: a record
            // with text " " and word "Qt" yields "Qt" when "text" is asked for first.
            if (const auto term = firstNonBlankText(element.toMap(), keys))
                scan.add(*term);
        }
    }
}

void addReplacements(const QVariant& list, std::initializer_list<const char*> termKeys,
                     std::initializer_list<const char*> originalKeys, Scan& scan)
{
    if (!isList(list))
        return;
    for (const QVariant& element : list.toList()) {
        if (!isDictionary(element))
            continue;
        const QVariantMap record = element.toMap();
        // The written form is required and the spoken one optional: a record with only an original
        // is skipped, one with only a replacement is added without an original.
        if (const auto term = firstNonBlankText(record, termKeys))
            scan.add(*term, firstNonBlankText(record, originalKeys));
    }
}

// A column's name reduced to compare with the role lists: lower case, without "_".
QString normalisedColumn(const QString& name)
{
    return text::rootLower(name).remove(u'_');
}

bool hasRole(const QString& column, const QStringList& names)
{
    const QString normalised = normalisedColumn(column);
    if (names.contains(normalised))
        return true;
    // Core Data puts a "Z" before its column names, so "ZORIGINALTEXT" becomes "zoriginaltext" and
    // then matches "originaltext". The name is tried unchanged first.
    return normalised.startsWith(u'z') && names.contains(normalised.mid(1));
}

std::optional<QString> columnWithRole(const QStringList& columns, const QStringList& names)
{
    // The table's column order decides, not the order of the role list: for the columns "name",
    // "word" the term column is "name", although "word" stands first in kTermRole.
    for (const QString& column : columns) {
        if (hasRole(column, names))
            return column;
    }
    return std::nullopt;
}

// Names here must be lower case and without "_", or they can never match a reduced column name.
// The term and replacement lists share no name, so one column cannot fill both roles.
const QStringList kTermRole{"word", "term",   "phrase",   "text",         "value",
                            "name", "spoken", "original", "originaltext", "source"};
const QStringList kReplacementRole{"replacement", "replacementtext", "replacewith", "written", "to",
                                   "with",        "target"};
const QStringList kDeletedRole{"isdeleted", "deleted", "removed"};
// These columns may hold a flag ("issnippet") or a text ("type", "kind"), which is why
// readVocabularyTable tests the value both ways.
const QStringList kSnippetRole{"issnippet", "snippet", "type", "kind"};

bool differsIgnoringCase(const QString& a, const QString& b)
{
    return caseKey(a) != caseKey(b);
}

} // namespace

Read<Scan> readWisprFlow(const Env& env)
{
    const QString database = env.applicationSupport(QStringLiteral("Wispr Flow/flow.sqlite"));
    if (!isFile(database))
        return Failure::notFound();
    const auto rows = SQLiteRead::tableWithRetry(
        database, QStringLiteral("Dictionary"), {QStringLiteral("phrase")},
        {QStringLiteral("phrase"), QStringLiteral("replacement"), QStringLiteral("isSnippet"),
         QStringLiteral("isDeleted")});
    // Two layers are unpacked here: a failed Read carries an error, while a successful one without
    // rows means that the table is not there.
    if (!rows)
        return rows.error();
    if (!*rows)
        return Failure::unreadable(QStringLiteral("no Dictionary table"));
    Scan scan;
    for (const SQLiteRead::Row& row : **rows) {
        // Deleted rows are passed over first, so a deleted snippet is not counted either.
        if (flag(QStringLiteral("isDeleted"), row.values))
            continue;
        const auto phrase = nonBlankText(row.values.value(QStringLiteral("phrase")));
        if (!phrase)
            continue;
        if (flag(QStringLiteral("isSnippet"), row.values)) {
            // Snippets are only counted; their text does not become a term.
            ++scan.snippets;
        } else if (const auto replacement =
                       nonBlankText(row.values.value(QStringLiteral("replacement")))) {
            // The replacement is what gets written, so it is the term: phrase "quill on" with
            // replacement "Quillon" adds "Quillon" with the original "quill on".
            scan.add(*replacement, *phrase);
        } else {
            scan.add(*phrase);
        }
    }
    return scan;
}

Read<Scan> readSuperwhisper(const Env& env, bool allowAccess)
{
    bool passedProtected = false;
    std::optional<QString> settingsFile;
    for (const QString& folder : superwhisperFolders(env)) {
        const QString candidate = joinPath(folder, QStringLiteral("settings/settings.json"));
        // Must come before isFile, because even the test for existence would touch the protected
        // place.
        if (!allowAccess && needsAccess(candidate, env.home)) {
            passedProtected = true;
            continue;
        }
        if (isFile(candidate)) {
            settingsFile = candidate;
            // A settings file in an open place wins over a protected place earlier in the list, so
            // access is asked for only when no open place has one.
            break;
        }
    }
    if (!settingsFile) {
        // Says only that a place was not looked at, not that a settings file lies there.
        if (passedProtected)
            return Failure::needsAccess();
        return Failure::notFound();
    }
    const Read<QVariantMap> settings = asRead(readJSONObject(*settingsFile));
    if (!settings)
        return settings.error();
    Scan scan;
    // Terms come before replacements. When a word occurs in both, prepare keeps the first, which
    // is the entry without an original.
    addListTerms(settings->value(QStringLiteral("vocabulary")), {"text", "word", "term", "value"},
                 scan);
    addReplacements(settings->value(QStringLiteral("replacements")), {"with", "replacement", "to"},
                    {"original", "from"}, scan);
    return scan;
}

Read<Scan> readAquaVoice(const Env& env)
{
    const QString settingsFile = env.applicationSupport(QStringLiteral("Aqua Voice/settings.json"));
    if (!isFile(settingsFile))
        return Failure::notFound();
    const Read<QVariantMap> settings = asRead(readJSONObject(settingsFile));
    if (!settings)
        return settings.error();
    Scan scan;
    addListTerms(settings->value(QStringLiteral("dictionary")), {"text", "word", "term"}, scan);
    addReplacements(settings->value(QStringLiteral("replacements")), {"to", "with", "replacement"},
                    {"from", "original"}, scan);
    return scan;
}

Read<Scan> readVoiceCursor(const Env& env)
{
    const QString folder = env.applicationSupport(supportFolder(App::voiceCursor));
    QStringList files;
    // A folder that does not exist gives an empty list, which ends as notFound below.
    for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot)) {
        // The test on the ending also leaves out SQLite's companion files, such as
        // "voicecursor.sqlite-wal".
        if (entry.startsWith(QLatin1String("voicecursor")) &&
            entry.endsWith(QLatin1String(".sqlite")))
            files.append(entry);
    }
    // A fixed order matters because prepare keeps the first of several duplicates; with it the
    // same files give the same result.
    std::sort(files.begin(), files.end(), scalarLess);
    if (files.isEmpty())
        return Failure::notFound();
    Scan scan;
    bool foundTable = false;
    for (const QString& file : files) {
        const auto rows = SQLiteRead::tableWithRetry(
            joinPath(folder, file), QStringLiteral("dictionary_items"), {QStringLiteral("word")},
            {QStringLiteral("word"), QStringLiteral("replacement"), QStringLiteral("type")});
        // One database that cannot be read ends the whole read, and entries from earlier files are
        // given up. A database that merely lacks the table is skipped.
        if (!rows)
            return rows.error();
        if (!*rows)
            continue;
        // Set even when the table has no rows, so an empty dictionary is told apart from a missing
        // one.
        foundTable = true;
        for (const SQLiteRead::Row& row : **rows) {
            const auto word = nonBlankText(row.values.value(QStringLiteral("word")));
            if (!word)
                continue;
            const QString type =
                nonBlankText(row.values.value(QStringLiteral("type"))).value_or(QString());
            // Matches any type that contains the word in any case, such as "Snippet" or
            // "text_snippet".
            if (text::rootLower(type).contains(QLatin1String("snippet"))) {
                ++scan.snippets;
                continue;
            }
            const auto replacement = nonBlankText(row.values.value(QStringLiteral("replacement")));
            // A replacement that differs from the word only in case or composition is not treated
            // as a correction, and the word is added alone.
            if (replacement && differsIgnoringCase(*replacement, *word))
                scan.add(*replacement, *word);
            else
                scan.add(*word);
        }
    }
    if (!foundTable)
        return Failure::unreadable(QStringLiteral("no dictionary_items table"));
    return scan;
}

Read<std::optional<Scan>> readVocabularyTable(const QString& database, const QString& table,
                                              const QStringList& columns)
{
    using NoScan = Read<std::optional<Scan>>;
    const auto rows = SQLiteRead::tableWithRetry(database, table, {}, columns);
    if (!rows)
        return rows.error();
    // A successful read that holds no scan: scanDatabase passes over such a table without
    // recording an error.
    if (!*rows)
        return NoScan(std::nullopt);
    const auto term = columnWithRole(columns, kTermRole);
    if (!term)
        return NoScan(std::nullopt);
    const auto replacement = columnWithRole(columns, kReplacementRole);
    const auto deleted = columnWithRole(columns, kDeletedRole);
    const auto snippet = columnWithRole(columns, kSnippetRole);
    Scan scan;
    for (const SQLiteRead::Row& row : **rows) {
        // Missing optional columns switch their step off: without a deletion column all rows count
        // as present, and without a snippet column none is a snippet.
        if (deleted && flag(*deleted, row.values))
            continue;
        if (snippet) {
            const QVariant kind = row.values.value(*snippet);
            const auto kindText = nonBlankText(kind);
            // A column "isSnippet" holding 1 is meant for the flag test, a column "kind" holding
            // "Text Snippet" for the text test; either one is enough.
            if (flag(*snippet, row.values) ||
                (kindText && text::rootLower(*kindText).contains(QLatin1String("snippet")))) {
                ++scan.snippets;
                continue;
            }
        }
        const auto text = nonBlankText(row.values.value(*term));
        if (!text)
            continue;
        const auto replaced =
            replacement ? nonBlankText(row.values.value(*replacement)) : std::nullopt;
        if (replaced && differsIgnoringCase(*replaced, *text))
            scan.add(*replaced, *text);
        else
            scan.add(*text);
    }
    // A table with a term column but no usable rows still returns a scan, so the caller treats the
    // table as a source that was found.
    return NoScan(std::move(scan));
}

namespace {

// Lifts a reader's result to the type of readApp: a failure stays a failure and a scan becomes a
// present optional. This leaves the empty optional free to mean that the application has no
// reader.
Read<std::optional<Scan>> present(Read<Scan> scan)
{
    if (!scan)
        return scan.error();
    return Read<std::optional<Scan>>(std::move(*scan));
}

} // namespace

Read<std::optional<Scan>> readApp(App app, const Env& env, bool allowAccess)
{
    // There is no default label, so a compiler that checks switches over enums can point out an
    // application added without a case. Such a value would end at the empty result below.
    switch (app) {
    case App::wisprFlow:
        return present(readWisprFlow(env));
    case App::typeless:
        break;
    case App::superwhisper:
        return present(readSuperwhisper(env, allowAccess));
    case App::voiceInk:
        return present(readVoiceInk(env));
    case App::aquaVoice:
        return present(readAquaVoice(env));
    case App::willowVoice:
        return present(readWillowVoice(env));
    case App::voiceCursor:
        return present(readVoiceCursor(env));
    }
    return Read<std::optional<Scan>>(std::nullopt);
}

} // namespace quillon::VocabImport
