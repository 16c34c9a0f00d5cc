#pragma once
// The spell checker over the hunspell dictionaries installed on the system.

#include "platform/SpellChecker.h"

#include <QHash>

#include <memory>
#include <mutex>

class Hunspell;

namespace quillon::platform {

class HunspellSpellChecker : public SpellChecker
{
public:
    // Dictionaries are "<id>.aff" and "<id>.dic" pairs in the folders, the first folder winning.
    explicit HunspellSpellChecker(QStringList folders = {QStringLiteral("/usr/share/hunspell")});
    ~HunspellSpellChecker() override;

    QStringList availableLanguages() const override;
    bool isCorrect(const QString& text, const QString& language) const override;

private:
    Hunspell* dictionary(const QString& identifier) const;
    QString resolve(const QString& language) const;

    QHash<QString, QString> m_pathsById; // id -> path without extension
    QStringList m_ids;
    mutable std::mutex m_lock; // hunspell objects are not safe to share between threads
    mutable QHash<QString, std::shared_ptr<Hunspell>> m_loaded;
};

} // namespace quillon::platform
