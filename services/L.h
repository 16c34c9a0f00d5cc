#pragma once
// L: the interface text for a dotted key ("progress.processing") in the interface language,
// falling back to English, then to the key itself. Placeholders go through the core formatter,
// never printf.
//
// Tables are JSON objects of strings named by language code ("zh-Hans.json") in an "i18n"
// folder. The interface language and its table are resolved on first use and replaced together,
// as whole values, by setUILanguage; a lookup running meanwhile sees the old table or the new.
// Lookups may come from any thread.

#include "core/Format.h"
#include "core/ScopedOverride.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace quillon {

QString L(const QString& key);
QString L(const QString& key, std::initializer_list<FormatArg> args);

// The key of a counted text in the interface language: `oneKey` where the count takes the
// singular there, else `otherKey`. Both texts hold the count's placeholder, or neither does.
QString countKey(const QString& oneKey, const QString& otherKey, long long count);

// The resolved interface language (one of the 32 codes of UILanguage.h).
QString currentUILanguage();
// Stores the choice ("auto" or a code) under "uiLanguage" and switches all later lookups.
void setUILanguage(const QString& code);

using StringTable = QHash<QString, QString>;

// The key of a counted text in the interface language: `oneKey` where the count takes the
// singular there, else `otherKey`. Both texts hold the count's placeholder, or neither does.
QString countKey(const QString& oneKey, const QString& otherKey, long long count);

// The resolved interface language and its tables, each computed on first use. The application's
// services own one and put it in place (ScopedOverride<Localisation>); code running without them
// (unit tests, tools) shares one made on first use. Its fields are L.cpp's.
struct Localisation
{
    // Guards language, current and english; held only for a pointer copy.
    std::mutex lock;
    // Makes each first-use computation run once; recursive, so that a lookup made while
    // resolving (a settings observer, say) cannot deadlock.
    std::recursive_mutex firstUse;
    std::optional<QString> language;
    std::shared_ptr<const StringTable> current;
    std::shared_ptr<const StringTable> english;
};
// The first table for the code that reads and parses as an object of strings, searching
// i18nFolders in order; empty when none does.
StringTable loadStrings(const QString& code);
// The bundle's resources, the source tree's resources (builds run from their build folder), and
// the system-wide installation.
QStringList i18nFolders();

// Test hooks: while one lives, the language and tables start afresh and the given folders and
// preferred languages replace the real ones; both are restored when it ends.
struct LocalisationHooks
{
    std::optional<QStringList> folders;
    std::optional<QStringList> preferredLanguages;

    LocalisationHooks() = default;
    LocalisationHooks(const LocalisationHooks&) = delete;
    LocalisationHooks& operator=(const LocalisationHooks&) = delete;

private:
    Localisation m_state;
    ScopedOverride<Localisation> m_stateInPlace{m_state};
    ScopedOverride<LocalisationHooks> m_inPlace{*this};
};

} // namespace quillon
