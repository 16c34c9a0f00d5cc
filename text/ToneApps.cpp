// What the style page lists under each category: the installed applications of its groups with
// their localised names, or example names when none is installed.

#include "text/ToneCategory.h"

#include "paste/Clipboard.h"
#include "services/L.h"
#include "services/Unscramble.h"
#include "text/ScrambledTextLists.h"

#include <QLocale>

#include <algorithm>

namespace quillon {

namespace {

using namespace quillon::scrambled;

constexpr std::size_t kMostListed = 4;

// The stored groups of a category, then their Linux companions.
std::vector<ScrambledTable> groupTables(ToneCategory category)
{
    // The order here is the order of the list on the style page. Since forApp stops at four
    // applications, the Linux groups appear only when the stored ones leave room.
    switch (category.value()) {
    case ToneCategory::personal:
        return {ToneCategory_appGroups_personal, ToneCategory_appGroups_personal_linux};
    case ToneCategory::work:
        return {ToneCategory_appGroups_work};
    case ToneCategory::email:
        return {ToneCategory_appGroups_email, ToneCategory_appGroups_email_linux};
    case ToneCategory::agent:
        return {ToneCategory_appGroups_agent, ToneCategory_appGroups_agent_linux};
    case ToneCategory::other:
        break;
    }
    return {};
}

QStringList sorted(const QSet<QString>& set)
{
    // A QSet has no fixed order. Sorting makes the ids come out the same in every run, which
    // matters because forApp takes the first installed id of a group.
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// A row without entries names a chat application or the Lark applications.
QStringList groupOf(const ScrambledRow& row)
{
    if (!row.entries.empty())
        return unscrambleStrings(row.entries);
    // The name is read with its explicit length, so it need not end in a null character.
    const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
    if (name == u"Lark")
        return sorted(Clipboard::larkApps().entries());
    // An unknown name gives an empty group, which forApp passes over.
    return ToneCategory::chatAppBundleIDs(name);
}

// White space and the direction controls around a name.
bool isNameTrim(QChar c)
{
    // QChar::isSpace does not cover the direction marks, embeddings, overrides and isolates tested
    // here, so they are listed by code.
    const char16_t u = c.unicode();
    return c.isSpace() || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

QString trimmedName(const QString& name)
{
    qsizetype from = 0;
    qsizetype to = name.size();
    // The bounds keep both loops inside the string; a name made only of such characters ends up
    // empty.
    while (from < to && isNameTrim(name.at(from)))
        ++from;
    while (to > from && isNameTrim(name.at(to - 1)))
        --to;
    return name.mid(from, to - from);
}

QString normalizedLocalization(const QString& code)
{
    // Makes "zh_CN" and "zh-cn" compare equal.
    return QString(code).replace(u'_', u'-').toLower();
}

// Gives none for a missing key, which bundleName accepts and passes on, so callers can chain the
// two.
std::optional<QVariantMap> tableFor(const QMap<QString, QVariantMap>& tables, const QString& key)
{
    const auto found = tables.constFind(key);
    if (found == tables.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

std::vector<QStringList> ToneCategory::appGroups(ToneCategory category)
{
    std::vector<QStringList> groups;
    for (const ScrambledTable& table : groupTables(category)) {
        // Each row stays a group of its own, even when empty, so ids of different applications
        // never mix.
        for (const ScrambledRow& row : table)
            groups.push_back(groupOf(row));
    }
    return groups;
}

QStringList ToneCategory::chatAppBundleIDs(const QString& name)
{
    for (const Clipboard::ChatApp& app : Clipboard::chatApps()) {
        if (app.name == name)
            return sorted(app.bundleIDs.entries());
    }
    return {};
}

std::vector<ToneCategory::ListedApp> ToneCategory::forApp(ToneCategory category)
{
    std::vector<ListedApp> listed;
    const platform::Workspace& workspace = platform::workspace();
    for (const QStringList& group : appGroups(category)) {
        // The limit counts applications found, not groups tried, so groups with nothing installed
        // do not use up places.
        if (listed.size() >= kMostListed)
            break;
        for (const QString& bundleId : group) {
            const auto location = workspace.applicationLocation(bundleId);
            // A copy lying in the Trash does not count as installed; the group's next id is tried
            // instead.
            if (!location || location->contains(QStringLiteral("/.Trash/")))
                continue;
            listed.push_back({bundleId, displayName(*location)});
            // Leaves only the loop over ids, so an application installed under two ids is listed
            // once.
            break;
        }
    }
    return listed;
}

QStringList ToneCategory::workChatApps(ToneCategory category)
{
    switch (category.value()) {
    case personal:
        return {"WhatsApp", "Messenger", "Telegram"};
    case work: {
        // The prefix covers both the simplified and the traditional Chinese interface.
        const bool chinese = currentUILanguage().startsWith(QStringLiteral("zh"));
        return {"Slack", "Teams", "Google Chat",
                chinese ? QStringLiteral("飞书") : QStringLiteral("Lark")};
    }
    case email:
        return {"Gmail", "Outlook"};
    case agent:
        return {"ChatGPT", "Claude", "Gemini"};
    case other:
        break;
    }
    return {};
}

QString ToneCategory::displayName(const QString& location)
{
    const platform::ApplicationNames names = platform::workspace().applicationNames(location);
    // The file's display name is the fallback for everything below.
    QString name = names.fileDisplayName;
    if (name.endsWith(QStringLiteral(".app")))
        name.chop(4);
    if (!names.readable)
        return name;
    const QString language = currentUILanguage();
    // The sources are tried in turn: the single localised table, the per-language strings, then
    // the file name. A source that matches the language but holds no usable name falls through to
    // the next.
    if (names.localizedTable) {
        const auto key = matchingLocalization(names.localizedTable->keys(), language);
        if (key) {
            if (const auto found = bundleName(tableFor(*names.localizedTable, *key)))
                return *found;
        }
    }
    if (const auto key = matchingLocalization(names.localizations, language)) {
        if (const auto found = bundleName(tableFor(names.infoPlistStrings, *key)))
            return *found;
    }
    return trimmedName(name);
}

std::optional<QString> ToneCategory::matchingLocalization(const QStringList& localizations,
                                                          const QString& language)
{
    const QString wanted = normalizedLocalization(language);
    // An equal code wins outright, wherever it stands in the list, before any ranking by region.
    for (const QString& candidate : localizations) {
        if (normalizedLocalization(candidate) == wanted)
            return candidate;
    }
    // Otherwise the best candidate of the same language and script ("zh_CN" for "zh-Hans", never
    // "zh-Hant"): the same region first, then none, then any. A candidate of another language
    // would only be the system's last resort, which the rule refuses anyway.
    const QLocale preferred(language);
    // QLocale turns a code it does not know into the C locale. Without this test, an unknown
    // language would match candidates that are unknown as well.
    if (preferred.language() == QLocale::C)
        return std::nullopt;
    std::optional<QString> best;
    int bestRank = 0;
    for (const QString& candidate : localizations) {
        const QLocale locale(candidate);
        if (locale.language() != preferred.language() || locale.script() != preferred.script())
            continue;
        // QLocale fills in a likely territory for a bare language code, so the code's own text has
        // to show whether a region was given.
        const bool hasRegion = normalizedLocalization(candidate).contains(u'-');
        // For "en-GB" with "en-US" and "en" on offer, the ranks are 1 and 2, so "en" is chosen.
        // For "en", which QLocale places in the United States, "en-US" ranks 3 and beats "en-GB"
        // with 1.
        const int rank = locale.territory() == preferred.territory() && hasRegion ? 3
                         : !hasRegion                                             ? 2
                                                                                  : 1;
        // Ranks start at 1, so the first suitable candidate is taken; among equals the earliest
        // stays.
        if (rank > bestRank) {
            best = candidate;
            bestRank = rank;
        }
    }
    return best;
}

std::optional<QString> ToneCategory::bundleName(const std::optional<QVariantMap>& table)
{
    if (!table)
        return std::nullopt;
    // Presence alone picks the key. A display name that is present but blank gives none, and
    // displayName goes on to its next source.
    const QString key = table->contains(QStringLiteral("CFBundleDisplayName"))
                            ? QStringLiteral("CFBundleDisplayName")
                            : QStringLiteral("CFBundleName");
    const QVariant value = table->value(key);
    // Without either key the value is an invalid QVariant, which this test turns away too. It also
    // keeps numbers from being converted to text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString name = trimmedName(value.toString());
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace quillon
