#pragma once
// Simulated language tools for the correction-rule tests: an English dictionary that behaves
// like the system's (names capitalised, no German dictionary installed), a recogniser that tells
// English from German, a name tagger that knows the names of the test texts, and a list of
// common English words. The rules then answer the same on every machine.

#include "platform/LanguageTools.h"
#include "platform/sim/SimLanguageRecognizer.h"
#include "platform/sim/SimNameTagger.h"
#include "platform/sim/SimSpellChecker.h"
#include "platform/sim/SimWordList.h"

#include <memory>

namespace quillon::test {

inline platform::LanguageTools correctionLanguageTools()
{
    auto spelling = std::make_shared<platform::sim::SimSpellChecker>();
    spelling->addLanguage(
        QStringLiteral("en_US"),
        QString("about after and are ask bill boat bot bright cause cloud code codex cos coming "
                "cursor feed fine finance forward go going have hi home in is it it's light lead "
                "leads me model modal not now of on plan please preview ran rates ready review "
                "run said seen she so soon talk team thanks the think this to turn use very will "
                "works Ann Anne Austin Bill Boston Brian Bryan Christmas Claude Fed GPU July "
                "Katherine Kathryn Monday Paris PostgreSQL Ron Sara Sarah Sofia Sophia Sophie "
                "Stephen Steven Sunday Tuesday Zoe Zoey their here")
            .split(u' ', Qt::SkipEmptyParts));

    auto recognizer = std::make_shared<platform::sim::SimLanguageRecognizer>();
    recognizer->addLanguage(QStringLiteral("en"),
                            {"the", "is", "to", "it", "i", "for", "me", "on", "are", "said"});
    recognizer->addLanguage(QStringLiteral("de"),
                            {"ich", "das", "ist", "mein", "habe", "und", "ein", "einen", "im"});

    auto names = std::make_shared<platform::sim::SimNameTagger>();
    names->addName(QStringLiteral("Claude Code"));
    names->addName(QStringLiteral("Claude"));
    names->addName(QStringLiteral("Ron"));
    names->addName(QStringLiteral("Fed"), platform::NameKind::organization);
    names->addName(QStringLiteral("傅岚"));
    names->addName(QStringLiteral("傅澜"));
    names->addName(QStringLiteral("中关村"), platform::NameKind::place);

    auto words = std::make_shared<platform::sim::SimWordList>(
        QString("bot codex cursor modal preview ran run tablets review model")
            .split(u' ', Qt::SkipEmptyParts));

    return {spelling, recognizer, names, words, {QStringLiteral("en-US")}};
}

// Puts the simulated tools in place for one scope.
class CorrectionLanguageScope
{
private:
    platform::LanguageTools m_tools = correctionLanguageTools();
    platform::ScopedLanguageTools m_inPlace{m_tools};
};

} // namespace quillon::test
