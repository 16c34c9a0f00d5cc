/*
 * Fills the language tool set at construction, leaving out the word list when it is not available.
 */
#include "platform/linux/LinuxLanguageTools.h"

#include "platform/linux/Cld2LanguageRecognizer.h"
#include "platform/linux/HunspellSpellChecker.h"
#include "platform/linux/ListNameTagger.h"
#include "platform/linux/WordListFile.h"

#include <QLocale>

namespace quillon::platform {

LinuxLanguageTools::LinuxLanguageTools()
{
    spelling = std::make_shared<HunspellSpellChecker>();
    recognizer = std::make_shared<Cld2LanguageRecognizer>();
    auto words = std::make_shared<WordListFile>();
    if (words->isAvailable())
        englishWords = words;
    // Comes after englishWords is settled. When that is null the tagger takes no word as common,
    // so a listed given name such as "Will" is tagged even without a family name.
    names = std::make_shared<ListNameTagger>(ListNameTagger::systemLists(englishWords));
    for (const QString& language : QLocale::system().uiLanguages()) {
        // The C and POSIX locales name no language.
        const QLocale::Language known = QLocale(language).language();
        if (known != QLocale::C && known != QLocale::AnyLanguage)
            preferredLanguages.append(language);
    }
}

} // namespace quillon::platform
