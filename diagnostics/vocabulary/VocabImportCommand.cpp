/*
 * Answers the vocabulary import commands: scan, merge and single file. dispatch picks the command
 * and its environment, a reader yields a Scan or an error, outcomeOf turns that into a
 * ReadOutcome, and prepare sorts the entries against the current vocabulary. Scan and file only
 * print that through printSummary, while runMerge also adds the suggested terms. Text goes out
 * through the LineSink passed in.
 */
#include "diagnostics/vocabulary/VocabImportCommand.h"

#include "core/Executor.h"
#include "diagnostics/support/CaseReport.h"
#include "vocabulary/VocabularyStore.h"
#include "vocabulary/import/SQLiteRead.h"
#include "vocabulary/import/VocabImportApps.h"
#include "vocabulary/import/VocabImportFileReader.h"
#include "vocabulary/import/VocabImportPrepare.h"
#include "vocabulary/import/VocabImportReaders.h"
#include "vocabulary/import/VocabImportTarget.h"
#include "vocabulary/import/VocabImportTextReplacements.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace quillon::VocabImport {

namespace {

const QString kScanSwitch = QStringLiteral("--vocab-import-scan");
const QString kMergeSwitch = QStringLiteral("--vocab-import-merge");
const QString kFileSwitch = QStringLiteral("--vocab-import-file");

// The home argument makes a fixture environment; without it the user's real home is read.
Env environment(const QStringList& arguments, qsizetype homeIndex)
{
    // The home stands at 2 for a scan and at 3 for a merge, after the source; a relative path is
    // resolved against the working directory.
    if (homeIndex < arguments.size())
        return Env{QFileInfo(arguments.at(homeIndex)).absoluteFilePath(), false};
    return Env{QDir::homePath(), true};
}

QString candidateLine(const Candidate& candidate)
{
    QString line = QStringLiteral("   [") + (candidate.suggested ? u'x' : u' ') +
                   QStringLiteral("] ") + candidate.term;
    if (candidate.original)
        line += QStringLiteral("   ← ") + *candidate.original;
    return line;
}

// An application's scan; every caller has left Typeless out, whose vocabulary is online.
Read<Scan> readSource(App app, const Env& env)
{
    const Read<std::optional<Scan>> scan = readApp(app, env, true);
    if (!scan)
        return scan.error();
    // No scan from the application counts as an empty one, not as an error.
    return scan->value_or(Scan{});
}

// The reader a merge source names: "text", "file:<path>", or an application with a reader.
std::optional<std::pair<std::function<Read<Scan>()>, std::optional<QString>>>
mergeSource(const QString& source, const Env& env)
{
    // The readers returned here run later, so they capture env and path by value, not by
    // reference.
    if (source == QLatin1String("text"))
        return std::pair{
            std::function<Read<Scan>()>([env] { return Read<Scan>(readTextReplacements(env)); }),
            std::optional<QString>()};
    if (source.startsWith(QLatin1String("file:"))) {
        // Drops the five characters of "file:", so "file:/a/b.txt" gives "/a/b.txt".
        const QString path = source.mid(5);
        return std::pair{std::function<Read<Scan>()>([path] { return asRead(readFile(path)); }),
                         std::optional<QString>()};
    }
    // An unknown name and Typeless both give no reader, which runMerge reports as unreadable; this
    // check also keeps Typeless out of readSource.
    const auto app = appFromRawValue(source);
    if (!app || *app == App::typeless)
        return std::nullopt;
    return std::pair{std::function<Read<Scan>()>([app, env] { return readSource(*app, env); }),
                     std::optional<QString>(name(*app))};
}

} // namespace

ReadOutcome outcomeOf(const std::function<Read<Scan>()>& read)
{
    const Read<Scan> scan = read();
    // Only the description of an error is kept, so holding a QString marks a failure from here on.
    if (!scan)
        return scan.error().description();
    return *scan;
}

void printSummary(const QString& name, const ReadOutcome& result,
                  const std::optional<QString>& source, const LineSink& print)
{
    print(QStringLiteral("== ") + name);
    if (const auto* error = std::get_if<QString>(&result)) {
        print(QStringLiteral("   error: ") + *error);
        return;
    }
    const Scan& scan = std::get<Scan>(result);
    const Prepared prepared =
        prepare(scan.entries, scan.snippets, vocabularyTarget().lists().terms, source);
    print(QStringLiteral("   read %1 entries, %2 snippets → %3 new, %4 already in, %5 too long")
              .arg(scan.entries.size())
              .arg(scan.snippets)
              .arg(prepared.candidates.size())
              .arg(prepared.already)
              .arg(prepared.tooLong));
    for (const Candidate& candidate : prepared.candidates)
        print(candidateLine(candidate));
}

void runScan(const Env& env, const LineSink& print)
{
    for (App app : installedApps(env)) {
        // Typeless is never read here: it gets the cloud-only error as its result, so the scan
        // still shows an entry for it.
        const ReadOutcome result = app == App::typeless
                                       ? ReadOutcome(Failure::cloudOnly().description())
                                       : outcomeOf([&] { return readSource(app, env); });
        printSummary(name(app), result, name(app), print);
    }
    printSummary(QStringLiteral("Text Replacements"),
                 outcomeOf([&] { return Read<Scan>(readTextReplacements(env)); }), std::nullopt,
                 print);
}

int runMerge(const QStringList& arguments, const Env& env, const LineSink& print)
{
    const QString source = arguments.at(2);
    const auto reader = mergeSource(source, env);
    const ReadOutcome result = reader ? outcomeOf(reader->first) : ReadOutcome(QString());
    // A missing reader has an empty text as its result, so both failures end here before the
    // vocabulary is touched.
    if (!reader || std::holds_alternative<QString>(result)) {
        print(QStringLiteral("can't read ") + source);
        return 1;
    }
    const Scan& scan = std::get<Scan>(result);
    const Prepared prepared =
        prepare(scan.entries, scan.snippets, vocabularyTarget().lists().terms, reader->second);
    // Must be printed before merge(), since the line after it reads the same vocabulary again.
    print(QStringLiteral("before: ") + diagnostics::quotedList(vocabularyTarget().lists().terms));
    QStringList suggested;
    for (const Candidate& candidate : prepared.candidates) {
        // Only suggested terms are merged; the other candidates are dropped without a line.
        if (candidate.suggested)
            suggested.append(candidate.term);
    }
    const int added = merge(suggested);
    print(QStringLiteral("added %1: ").arg(added) +
          diagnostics::quotedList(vocabularyTarget().lists().terms));
    return 0;
}

void runFile(const QString& path, const LineSink& print)
{
    printSummary(path, outcomeOf([&] { return asRead(readFile(path)); }), std::nullopt, print);
}

bool isImportSwitch(const QStringList& arguments)
{
    // The size check must come first, since at(1) needs a second argument.
    return arguments.size() >= 2 &&
           (arguments.at(1) == kScanSwitch || arguments.at(1) == kMergeSwitch ||
            arguments.at(1) == kFileSwitch);
}

// None means the arguments are not an import command, 2 that the source or path is missing. Scan
// and file give 0 even when a read fails, as the error is printed in the summary.
std::optional<int> dispatch(const QStringList& arguments, const LineSink& print)
{
    if (!isImportSwitch(arguments))
        return std::nullopt;
    const QString& command = arguments.at(1);
    if (command == kScanSwitch) {
        runScan(environment(arguments, 2), print);
        return 0;
    }
    if (command == kMergeSwitch) {
        if (arguments.size() < 3)
            return 2;
        return runMerge(arguments, environment(arguments, 3), print);
    }
    if (command == kFileSwitch) {
        if (arguments.size() < 3)
            return 2;
        runFile(arguments.at(2), print);
        return 0;
    }
    return std::nullopt;
}

void startStaleCopiesRemoval()
{
    // Runs on the pool, so the caller does not wait for the removal.
    pool().post([] { SQLiteRead::removeStaleCopies(); });
}

} // namespace quillon::VocabImport
