/*
 * Searches a parsed value of unknown layout for vocabulary entries and adds them to a Scan. walk
 * and walkContainers call each other, one level deeper each time, while lists go to walkList,
 * which hands dictionaries on to readRecord. A dictionary is tried as a holder of containers
 * first, then as a single record, and at the top also as a flat map of pairs; the first reading
 * that fits ends the search.
 */
#include "vocabulary/import/VocabImportWalker.h"

#include "core/Text.h"
#include "vocabulary/import/VocabImportEntries.h"
#include "vocabulary/import/VocabImportText.h"
#include "vocabulary/import/VocabImportValues.h"

#include <algorithm>

namespace quillon::VocabImport {

namespace {

constexpr int kMaxWalkDepth = 3;

// Entries are added in the order of this list, not in the order of the keys in the source.
const QStringList kContainerKeys{"vocabulary",
                                 "dictionary",
                                 "dictionaryItems",
                                 "customVocabulary",
                                 "customWords",
                                 "words",
                                 "terms",
                                 "CustomVocabularyItems",
                                 "CustomDictionaryItems",
                                 "items",
                                 "entries",
                                 "data",
                                 "replacements",
                                 "wordReplacements",
                                 "NSUserDictionaryReplacementItems",
                                 "snippets"};

const char* const kRecordKeys[] = {"word", "term", "text", "phrase", "replacement", "with", "to"};

bool allValuesAreTexts(const QVariantMap& map)
{
    // True for an empty map as well, so walk tests for that itself.
    return std::all_of(map.begin(), map.end(),
                       [](const QVariant& v) { return v.typeId() == QMetaType::QString; });
}

void addPairs(const QVariantMap& map, Scan& scan)
{
    // The key is the text being replaced and the value the term: "omw" with "on my way" adds the
    // term "on my way".
    for (const auto& [key, value] : sortedPairs(map))
        scan.add(value.toString(), key);
}

std::optional<QVariant> valueIgnoringCase(const QVariantMap& map, const QString& key)
{
    // The map is in key order, where capitals come first, so "Words" is taken before "words" when
    // both are present.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return std::nullopt;
}

void walkList(const QVariantList& list, Scan& scan, bool snippets)
{
    for (const QVariant& element : list) {
        if (element.typeId() == QMetaType::QString) {
            if (snippets)
                ++scan.snippets;
            else
                scan.add(element.toString());
        } else if (isDictionary(element)) {
            // Lists inside a list, numbers and other values are passed over.
            readRecord(element.toMap(), scan, snippets);
        }
    }
}

// Follows every container key present; true when one was recognised.
bool walkContainers(const QVariantMap& map, Scan& scan, int depth)
{
    bool recognised = false;
    for (const QString& key : kContainerKeys) {
        const auto value = valueIgnoringCase(map, key);
        if (!value)
            continue;
        // Lower-cased first because "wordReplacements" has a capital R. A map of texts under
        // another key, such as "words", is walked instead, and there it can only count as
        // containers or a record.
        if (isDictionary(*value) && allValuesAreTexts(value->toMap()) &&
            key.toLower().contains(QLatin1String("replacement"))) {
            addPairs(value->toMap(), scan);
            recognised = true;
        } else if (isList(*value) || isDictionary(*value)) {
            walk(*value, scan, depth + 1, key == QLatin1String("snippets"));
            // Set even when the walk adds nothing, so an empty "words" list still keeps its
            // dictionary from being read as a record.
            recognised = true;
        } else if (isData(*value)) {
            if (const auto decoded = decodedJSONValue(*value)) {
                walk(*decoded, scan, depth + 1, false);
                recognised = true;
            }
        }
    }
    return recognised;
}

bool looksLikeRecord(const QVariantMap& map)
{
    // Record keys must match in case, unlike container keys, and hold a text that is not blank.
    return std::any_of(std::begin(kRecordKeys), std::end(kRecordKeys), [&](const char* key) {
        const QVariant value = map.value(QString::fromLatin1(key));
        return value.typeId() == QMetaType::QString && !isBlank(value.toString());
    });
}

} // namespace

void walk(const QVariant& value, Scan& scan, int depth, bool snippets)
{
    // The top is depth 0, so containers at depths 1, 2 and 3 are read and depth 4 is ignored.
    if (depth > kMaxWalkDepth)
        return;
    if (isList(value)) {
        walkList(value.toList(), scan, snippets);
        return;
    }
    if (!isDictionary(value))
        return;
    const QVariantMap map = value.toMap();
    // Containers go first because a dictionary with a word list may also have a plain "text"
    // field, which would make it look like a record.
    if (walkContainers(map, scan, depth))
        return;
    if (looksLikeRecord(map)) {
        readRecord(map, scan, false);
        return;
    }
    // Only at the top: deeper down, a map of texts may be any group of settings, and its keys
    // would become replaced texts.
    if (depth == 0 && !map.isEmpty() && allValuesAreTexts(map))
        addPairs(map, scan);
}

} // namespace quillon::VocabImport
