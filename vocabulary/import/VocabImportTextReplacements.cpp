/*
 * Reads the text replacements from the system, through the platform layer, or from a preference
 * domain when the Env is a fixture. Both ways end in one map from shortcut to replacement text,
 * which readTextReplacements turns into entries in ascending shortcut order. A source with nothing
 * usable gives an empty Scan.
 */
#include "vocabulary/import/VocabImportTextReplacements.h"

#include "platform/ForeignApplications.h"
#include "vocabulary/import/VocabImportApps.h"
#include "vocabulary/import/VocabImportText.h"
#include "vocabulary/import/VocabImportValues.h"

#include <QVariantMap>

namespace quillon::VocabImport {

namespace {

// A missing value is neither a bool nor a number, so its item counts as on; so does a text such as
// "0".
bool switchedOff(const QVariant& on)
{
    if (on.typeId() == QMetaType::Bool)
        return !on.toBool();
    return (on.typeId() == QMetaType::LongLong || on.typeId() == QMetaType::Int ||
            on.typeId() == QMetaType::Double) &&
           on.toDouble() == 0;
}

QVariantMap fixtureReplacements(const Env& env)
{
    const auto domain = preferences(env, QStringLiteral(".GlobalPreferences"));
    if (!domain)
        return {};
    const QVariant items = domain->value(QStringLiteral("NSUserDictionaryReplacementItems"));
    if (!isList(items))
        return {};
    const QVariantList list = items.toList();
    // One item that is no dictionary discards the whole list, not just that item.
    if (!std::all_of(list.begin(), list.end(),
                     [](const QVariant& item) { return isDictionary(item); }))
        return {};
    QVariantMap pairs;
    for (const QVariant& item : list) {
        const QVariantMap record = item.toMap();
        if (switchedOff(record.value(QStringLiteral("on"))))
            continue;
        const QVariant typed = record.value(QStringLiteral("replace"));
        const QVariant becomes = record.value(QStringLiteral("with"));
        // Items lacking either text are passed over; when a shortcut repeats, the last usable item
        // wins.
        if (typed.typeId() == QMetaType::QString && becomes.typeId() == QMetaType::QString)
            pairs.insert(typed.toString(), becomes);
    }
    return pairs;
}

QVariantMap systemReplacements()
{
    QVariantMap pairs;
    const QMap<QString, QString> replacements = platform::foreignApplications().textReplacements();
    for (auto it = replacements.constBegin(); it != replacements.constEnd(); ++it)
        pairs.insert(it.key(), it.value());
    return pairs;
}

} // namespace

Scan readTextReplacements(const Env& env)
{
    Scan scan;
    const QVariantMap pairs = env.isReal ? systemReplacements() : fixtureReplacements(env);
    // The shortcut "omw" for "on my way" becomes the term "on my way" with the original "omw".
    for (const auto& [typed, becomes] : sortedPairs(pairs))
        scan.add(becomes.toString(), typed);
    return scan;
}

} // namespace quillon::VocabImport
