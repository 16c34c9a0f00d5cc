/*
 * Finds an interface text in the current language's table, then in the English one, and otherwise
 * returns the key. The language and both tables sit in one Localisation and are filled through
 * valueOnFirstUse; filling the current table asks for the language, so one first use runs inside
 * another. Tables are immutable and shared by pointer, which lets setUILanguage swap them while a
 * lookup still reads the old one.
 */
#include "services/L.h"

#include "core/Files.h"
#include "core/Json.h"
#include "core/PluralForm.h"
#include "platform/Defaults.h"
#include "services/UILanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <memory>
#include <mutex>

namespace quillon {

namespace {

using SharedTable = std::shared_ptr<const StringTable>;

Localisation& state()
{
    if (Localisation* inPlace = ScopedOverride<Localisation>::active())
        return *inPlace;
    static Localisation outsideTheApplication;
    return outsideTheApplication;
}

// Reads a value under the lock; when it is unset, computes it once and stores it.
template<typename Get, typename Compute, typename Set>
auto valueOnFirstUse(Get get, Compute compute, Set set)
{
    // The lock order is firstUse, then lock. The value is read again after waiting for firstUse,
    // since another thread may have computed it meanwhile.
    Localisation& s = state();
    {
        std::lock_guard guard(s.lock);
        if (auto value = get(s))
            return *value;
    }
    std::lock_guard once(s.firstUse);
    {
        std::lock_guard guard(s.lock);
        if (auto value = get(s))
            return *value;
    }
    // Computed with s.lock released: the computation may read files or come back into this
    // function, and s.lock is not recursive.
    auto computed = compute();
    std::lock_guard guard(s.lock);
    // setUILanguage does not take firstUse, so it may have stored a newer value during the
    // computation; that one is kept.
    if (auto value = get(s))
        return *value;
    set(s, computed);
    return computed;
}

SharedTable currentTable()
{
    // The computation calls currentUILanguage, which takes firstUse again on this thread.
    return valueOnFirstUse(
        [](Localisation& s) { return s.current ? std::optional(s.current) : std::nullopt; },
        [] { return std::make_shared<const StringTable>(loadStrings(currentUILanguage())); },
        [](Localisation& s, const SharedTable& table) { s.current = table; });
}

SharedTable englishTable()
{
    return valueOnFirstUse(
        [](Localisation& s) { return s.english ? std::optional(s.english) : std::nullopt; },
        [] { return std::make_shared<const StringTable>(loadStrings(QStringLiteral("en"))); },
        [](Localisation& s, const SharedTable& table) { s.english = table; });
}

bool isPlainCode(const QString& code)
{
    // The code becomes part of a file name: "zh-Hans" passes, "../en" and an empty text do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]+(-[A-Za-z]+)*$"));
    return pattern.match(code).hasMatch();
}

std::optional<StringTable> readTable(const QString& path)
{
    // The tables hold a few thousand short texts each.
    constexpr qint64 kTableLimitBytes = 8 << 20;
    const Result<QByteArray> bytes = readRegularFile(path, kTableLimitBytes);
    if (!bytes)
        return std::nullopt;
    const auto parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    StringTable table;
    for (const auto& member : parsed->toObject().members()) {
        // One value that is not a string rejects the whole table, so loadStrings moves on to the
        // next folder instead of using part of one.
        if (!member.value.isString())
            return std::nullopt;
        table.insert(member.key, member.value.toString());
    }
    return table;
}

} // namespace

QString L(const QString& key)
{
    const SharedTable current = currentTable();
    // The local pointer keeps the table, and so the iterator, alive if the language is switched
    // meanwhile.
    if (const auto found = current->constFind(key); found != current->cend())
        return *found;
    const SharedTable english = englishTable();
    return english->value(key, key);
}

QString L(const QString& key, std::initializer_list<FormatArg> args)
{
    return format(L(key), args);
}

QString countKey(const QString& oneKey, const QString& otherKey, long long count)
{
    // Every form other than "one" leads to otherKey, so a language with several plural forms
    // shares one text among the rest.
    return pluralForm(currentUILanguage(), count) == PluralForm::one ? oneKey : otherKey;
}

QString currentUILanguage()
{
    return valueOnFirstUse([](Localisation& s) { return s.language; },
                           [] { return resolveUILanguage(); },
                           [](Localisation& s, const QString& code) { s.language = code; });
}

void setUILanguage(const QString& code)
{
    // Stored before resolving: resolveUILanguage takes no argument, so the choice can reach it
    // only through the settings.
    platform::settings()->setString(QStringLiteral("uiLanguage"), code);
    const QString language = resolveUILanguage();
    // The table is loaded before the lock is taken, so lookups wait only for the two assignments
    // below.
    auto table = std::make_shared<const StringTable>(loadStrings(language));
    Localisation& s = state();
    std::lock_guard guard(s.lock);
    s.language = language;
    s.current = std::move(table);
}

StringTable loadStrings(const QString& code)
{
    if (!isPlainCode(code))
        return {};
    for (const QString& folder : i18nFolders()) {
        if (auto table = readTable(folder + u'/' + code + QStringLiteral(".json")))
            return *table;
    }
    return {};
}

QStringList i18nFolders()
{
    if (const auto* hooks = ScopedOverride<LocalisationHooks>::active(); hooks && hooks->folders)
        return *hooks->folders;
    QStringList folders;
    // applicationDirPath needs an application object; without one the bundle is left out. With the
    // program in "/opt/q/bin" the bundle is "/opt/q/share/quillon".
    if (QCoreApplication::instance()) {
        const QString bundle = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../share/quillon"));
        if (QDir(bundle).exists())
            folders.append(bundle + QStringLiteral("/i18n"));
    }
    folders.append(QStringLiteral(QUILLON_SOURCE_RESOURCES) + QStringLiteral("/i18n"));
    folders.append(QStringLiteral("/usr/share/quillon/i18n"));
    return folders;
}

} // namespace quillon
