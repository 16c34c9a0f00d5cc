#include "platform/LanguageTools.h"

#include "platform/linux/Cld2LanguageRecognizer.h"
#include "platform/linux/HunspellSpellChecker.h"
#include "platform/linux/WordListFile.h"

#include <QLocale>

#include <mutex>

namespace quillon::platform {
namespace {

std::mutex g_lock;
std::shared_ptr<const LanguageTools> g_tools;

std::shared_ptr<const LanguageTools> systemTools()
{
    auto tools = std::make_shared<LanguageTools>();
    tools->spelling = std::make_shared<HunspellSpellChecker>();
    tools->recognizer = std::make_shared<Cld2LanguageRecognizer>();
    // Linux has no name tagger: no names is the neutral answer.
    auto words = std::make_shared<WordListFile>();
    if (words->isAvailable())
        tools->englishWords = words;
    for (const QString& language : QLocale::system().uiLanguages()) {
        // The C and POSIX locales name no language.
        const QLocale::Language known = QLocale(language).language();
        if (known != QLocale::C && known != QLocale::AnyLanguage)
            tools->preferredLanguages.append(language);
    }
    return tools;
}

} // namespace

std::shared_ptr<const LanguageTools> languageTools()
{
    std::lock_guard guard(g_lock);
    if (!g_tools)
        g_tools = systemTools();
    return g_tools;
}

ScopedLanguageTools::ScopedLanguageTools(LanguageTools tools)
{
    auto replacement = std::make_shared<const LanguageTools>(std::move(tools));
    std::lock_guard guard(g_lock);
    m_previous = std::exchange(g_tools, std::move(replacement));
}

ScopedLanguageTools::~ScopedLanguageTools()
{
    std::lock_guard guard(g_lock);
    g_tools = std::move(m_previous);
}

} // namespace quillon::platform
