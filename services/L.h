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

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillon {

QString L(const QString& key);
QString L(const QString& key, std::initializer_list<FormatArg> args);

// The resolved interface language (one of the 32 codes of UILanguage.h).
QString currentUILanguage();
// Stores the choice ("auto" or a code) under "uiLanguage" and switches all later lookups.
void setUILanguage(const QString& code);

using StringTable = QHash<QString, QString>;
// The first table for the code that reads and parses as an object of strings, searching
// i18nFolders in order; empty when none does.
StringTable loadStrings(const QString& code);
// The bundle's resources, the source tree's resources (builds run from their build folder), and
// the system-wide installation.
QStringList i18nFolders();

// Test hooks: while one lives, the process-wide language and tables start afresh and the given
// folders and preferred languages replace the real ones; both are restored when it ends.
struct LocalisationHooks
{
    std::optional<QStringList> folders;
    std::optional<QStringList> preferredLanguages;

    LocalisationHooks();
    ~LocalisationHooks();
    LocalisationHooks(const LocalisationHooks&) = delete;
    LocalisationHooks& operator=(const LocalisationHooks&) = delete;

    static const LocalisationHooks* active();

private:
    LocalisationHooks* m_previous;
};

} // namespace quillon
