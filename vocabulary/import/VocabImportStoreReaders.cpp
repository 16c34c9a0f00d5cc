// The readers of the applications that keep their vocabulary in more than one place (VoiceInk:
// its Core Data stores and its preference domain; Willow Voice: its preference domain and its
// application folder), and the folder scan the latter uses.
#include "vocabulary/import/VocabImportReaders.h"

#include "vocabulary/import/SQLiteRead.h"
#include "vocabulary/import/VocabImportApps.h"
#include "vocabulary/import/VocabImportEntries.h"
#include "vocabulary/import/VocabImportFileReader.h"
#include "vocabulary/import/VocabImportFiles.h"
#include "vocabulary/import/VocabImportText.h"
#include "vocabulary/import/VocabImportValues.h"
#include "vocabulary/import/VocabImportWalker.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace quillon::VocabImport {

namespace {

// Files at depths 1 to 3 are read: in the scanned folder "a/b/words.json" lies at depth 3 and is
// reached, "a/b/c/words.json" at depth 4 is not.
constexpr int kMaxFolderDepth = 4;

// Compared exactly, including case, and at every level of the scan.
const QStringList kSkippedFolders{"Cache",        "Code Cache", "GPUCache", "Crashpad",
                                  "blob_storage", "Logs",       "sentry",   "Partitions"};
// Folders the desktop shows as single files; their contents are not the application's data.
const QStringList kPackageExtensions{"app", "bundle", "framework", "plugin"};

// What several places of one application yield together. found means that a source was there, even
// one without entries; error holds the latest failure and is used only when nothing was found, so
// one broken store does not hide the others' terms.
struct Gathered
{
    Scan scan;
    bool found = false;
    std::optional<Failure> error;
};

// ---- VoiceInk ----

void readVoiceInkStore(const QString& store, Gathered& gathered)
{
    const auto words =
        SQLiteRead::tableWithRetry(store, QStringLiteral("ZVOCABULARYWORD"),
                                   {QStringLiteral("ZWORD")}, {QStringLiteral("ZWORD")});
    if (!words) {
        gathered.error = words.error();
        // The store's second table is not tried after a failure, but whatever other stores have
        // added stays.
        return;
    }
    if (*words) {
        for (const SQLiteRead::Row& row : **words) {
            if (const auto word = nonBlankText(row.values.value(QStringLiteral("ZWORD"))))
                gathered.scan.add(*word);
        }
        gathered.found = true;
    }
    const auto replacements = SQLiteRead::tableWithRetry(
        store, QStringLiteral("ZWORDREPLACEMENT"), {QStringLiteral("ZREPLACEMENTTEXT")},
        {QStringLiteral("ZORIGINALTEXT"), QStringLiteral("ZREPLACEMENTTEXT")});
    if (!replacements) {
        gathered.error = replacements.error();
        // Words already read from the first table are kept, with found set, so this error is
        // reported only if no other source turned up.
        return;
    }
    if (*replacements) {
        for (const SQLiteRead::Row& row : **replacements) {
            const auto text = nonBlankText(row.values.value(QStringLiteral("ZREPLACEMENTTEXT")));
            // The original may be missing or blank; the term is then added without one.
            if (text)
                gathered.scan.add(*text,
                                  nonBlankText(row.values.value(QStringLiteral("ZORIGINALTEXT"))));
        }
        gathered.found = true;
    }
}

void readVoiceInkList(const QVariant& stored, Gathered& gathered)
{
    // A missing key gives an invalid value, which is passed on as no value at all. The result may
    // be something other than a list, and that is not counted as a source.
    const auto decoded = decodedJSONValue(stored.isValid() ? std::optional(stored) : std::nullopt);
    if (!decoded || !isList(*decoded))
        return;
    // An empty list counts as found, so an unused vocabulary reads as empty and not as notFound.
    gathered.found = true;
    for (const QVariant& element : decoded->toList()) {
        if (element.typeId() == QMetaType::QString) {
            gathered.scan.add(element.toString());
        } else if (isDictionary(element)) {
            if (const auto term = firstNonBlankText(element.toMap(), {"word", "term", "text"}))
                gathered.scan.add(*term);
        }
    }
}

// ---- folder scan ----

bool isHidden(const QString& name)
{
    return name.startsWith(u'.');
}

QString lowerExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers both no dot (-1) and a leading dot (0): "words" and ".db" have no extension, while
    // "Words.JSON" gives "json".
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

void scanDatabase(const QString& path, Gathered& gathered)
{
    const Read<SQLiteRead::Schema> schema = SQLiteRead::schemaWithRetry(path);
    // Passed over without recording an error, as nothing yet shows that this database holds a
    // vocabulary.
    if (!schema)
        return;
    QStringList tables = schema->keys();
    std::stable_sort(tables.begin(), tables.end(), scalarLess);
    for (const QString& table : tables) {
        // The column roles match names as common as "name" or "text", so without this test on the
        // table's name many unrelated tables would be read as terms.
        if (!looksLikeVocabularyName(table))
            continue;
        const Read<std::optional<Scan>> scan =
            readVocabularyTable(path, table, schema->value(table));
        if (!scan) {
            // The loop continues, so a later table can still supply terms.
            gathered.error = scan.error();
        } else if (*scan) {
            gathered.scan.append(**scan);
            gathered.found = true;
        }
    }
}

void scanFile(const QString& path, const QString& name, Gathered& gathered)
{
    const QString extension = lowerExtension(name);
    if ((extension == QLatin1String("json") || extension == QLatin1String("plist")) &&
        looksLikeVocabularyName(name)) {
        // A file that cannot be read as a vocabulary is skipped without an error.
        if (const Result<Scan> scan = readFile(path)) {
            gathered.scan.append(*scan);
            gathered.found = true;
        }
        return;
    }
    static const QStringList databaseExtensions{"sqlite", "sqlite3", "db", "store"};
    // Endings such as "db" and "store" are used by other formats too, so isSQLiteFile has to agree
    // before the schema is read.
    if (databaseExtensions.contains(extension) && isSQLiteFile(path))
        scanDatabase(path, gathered);
}

// The folder's own children lie at `depth` (1 for the scanned folder's).
void scanLevel(const QString& folder, int depth, Gathered& gathered)
{
    if (depth >= kMaxFolderDepth)
        return;
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    // Sorted so that entries arrive in the same order on every scan; prepare keeps the first of
    // several duplicates.
    std::stable_sort(names.begin(), names.end(), scalarLess);
    for (const QString& name : names) {
        if (isHidden(name) || kSkippedFolders.contains(name))
            continue;
        const QString path = joinPath(folder, name);
        struct stat info
        {
        };
        // lstat does not follow links, so a link is neither a folder nor a regular file here and
        // is skipped. This keeps the scan from running in circles or leaving the folder.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (!kPackageExtensions.contains(lowerExtension(name)))
                scanLevel(path, depth + 1, gathered);
        } else if (S_ISREG(info.st_mode)) {
            scanFile(path, name, gathered);
        }
    }
}

} // namespace

Read<Scan> readVoiceInk(const Env& env)
{
    const QString folder = env.applicationSupport(kVoiceInkIdentifier);
    Gathered gathered;
    for (const char* storeName : {"dictionary.store", "default.store"}) {
        const QString store = joinPath(folder, QLatin1String(storeName));
        // Both stores are read when both exist, and their entries are joined; duplicates between
        // them are left to prepare.
        if (QFile::exists(store))
            readVoiceInkStore(store, gathered);
    }
    const QVariantMap domain = preferences(env, kVoiceInkIdentifier).value_or(QVariantMap());
    for (const char* key : {"CustomVocabularyItems", "CustomDictionaryItems"})
        readVoiceInkList(domain.value(QLatin1String(key)), gathered);
    const QVariant stored = domain.value(QStringLiteral("wordReplacements"));
    const auto replacements =
        decodedJSONValue(stored.isValid() ? std::optional(stored) : std::nullopt);
    if (replacements && isDictionary(*replacements)) {
        // The map leads from the spoken form to the written one: "quill on" with the value
        // "Quillon" adds "Quillon" with the original "quill on".
        for (const auto& [key, value] : sortedPairs(replacements->toMap())) {
            if (value.typeId() == QMetaType::QString)
                gathered.scan.add(value.toString(), key);
        }
        // Returned without asking found: a stored map is a source by itself, even when it is
        // empty.
        return gathered.scan;
    }
    if (gathered.found)
        return gathered.scan;
    return gathered.error.value_or(Failure::notFound());
}

Read<Scan> readWillowVoice(const Env& env)
{
    const QString domainName = bundleIdentifiers(App::willowVoice).first();
    Scan scan;
    bool found = false;
    // sortedPairs returns copies in a vector of its own, so the loop does not depend on the
    // temporary preference map. Preferences that are missing give no rounds.
    for (const auto& [key, value] :
         sortedPairs(preferences(env, domainName).value_or(QVariantMap()))) {
        if (!looksLikeVocabularyName(key))
            continue;
        const auto decoded = decodedJSONValue(value);
        // A setting may have a fitting name and still be a plain flag or number; only lists and
        // maps are walked.
        if (!decoded || !(isList(*decoded) || isDictionary(*decoded)))
            continue;
        Scan walked;
        walk(*decoded, walked, 0, false);
        scan.append(walked);
        found = true;
    }
    const Read<std::optional<Scan>> folder =
        scanFolder(env.applicationSupport(supportFolder(App::willowVoice)));
    if (!folder)
        return folder.error();
    if (*folder) {
        scan.append(**folder);
        return scan;
    }
    if (found)
        return scan;
    // Reached when neither the preferences nor the folder held a vocabulary; a missing folder ends
    // here too, because scanFolder reports it as none.
    return Failure::cloudOnly();
}

Read<std::optional<Scan>> scanFolder(const QString& folder)
{
    using FolderScan = Read<std::optional<Scan>>;
    struct stat info
    {
    };
    // stat follows links, unlike the lstat in scanLevel, so the scanned folder itself may be a
    // link to a folder.
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return FolderScan(std::nullopt);
    Gathered gathered;
    scanLevel(folder, 1, gathered);
    if (gathered.found)
        return FolderScan(std::move(gathered.scan));
    if (gathered.error)
        return *gathered.error;
    return FolderScan(std::nullopt);
}

} // namespace quillon::VocabImport
