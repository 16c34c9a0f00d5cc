/*
 * Collects the dictionaries of the given folders when made and checks text against the one that
 * fits a language. isCorrect resolves the language to an identifier, then loads that dictionary on
 * first use and keeps it in m_loaded, under m_lock. The list of identifiers is filled by the
 * constructor and only read by the other methods.
 */
#include "platform/linux/HunspellSpellChecker.h"

#include <QDir>
#include <QFileInfo>

#include <hunspell/hunspell.hxx>

namespace quillon::platform {

HunspellSpellChecker::HunspellSpellChecker(QStringList folders)
{
    for (const QString& folder : folders) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
        for (const QFileInfo& file : files) {
            const QString id = file.completeBaseName();
            const QString base = file.absolutePath() + u'/' + id;
            // The first folder wins when an identifier occurs twice, and a word list without its
            // affix file is left out, as Hunspell is given both.
            if (m_pathsById.contains(id) || !QFileInfo::exists(base + u".aff"))
                continue;
            m_pathsById.insert(id, base);
            m_ids.append(id);
        }
    }
}

HunspellSpellChecker::~HunspellSpellChecker() = default;

QStringList HunspellSpellChecker::availableLanguages() const
{
    return m_ids;
}

QString HunspellSpellChecker::resolve(const QString& language) const
{
    // An exact identifier wins; otherwise "en" takes the first regional one, such as "en_AU"
    // before "en_GB" within a folder.
    if (m_pathsById.contains(language))
        return language;
    for (const QString& id : m_ids) {
        if (id.startsWith(language + u'_'))
            return id;
    }
    return {};
}

// Called with m_lock held and an identifier from resolve; m_loaded keeps ownership of the result.
Hunspell* HunspellSpellChecker::dictionary(const QString& identifier) const
{
    if (auto found = m_loaded.constFind(identifier); found != m_loaded.cend())
        return found->get();
    const QByteArray base = QFile::encodeName(m_pathsById.value(identifier));
    const QByteArray affix = base + ".aff";
    const QByteArray words = base + ".dic";
    auto loaded = std::make_shared<Hunspell>(affix.constData(), words.constData());
    m_loaded.insert(identifier, loaded);
    return loaded.get();
}

// False for a language without a dictionary, true for text that yields no words to check.
bool HunspellSpellChecker::isCorrect(const QString& text, const QString& language) const
{
    const QString identifier = resolve(language);
    if (identifier.isEmpty())
        return false;
    std::lock_guard guard(m_lock);
    Hunspell* checker = dictionary(identifier);
    const bool utf8 = checker->get_dict_encoding() == "UTF-8";
    for (const QString& word : wordsToCheck(text)) {
        const QByteArray bytes = utf8 ? word.toUtf8() : word.toLatin1();
        if (!checker->spell(bytes.toStdString()))
            return false;
    }
    return true;
}

} // namespace quillon::platform
