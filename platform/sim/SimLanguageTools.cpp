/*
 * Builds a ready-made set of simulated language tools from small word lists held as literals. The
 * constructor calls one builder per tool and hands the results to the LanguageTools base. The
 * common English list feeds the spelling dictionary, the recogniser and the word list alike, so an
 * edit to it changes all three.
 */
#include "platform/sim/SimLanguageTools.h"

#include "platform/sim/SimLanguageRecognizer.h"
#include "platform/sim/SimNameTagger.h"
#include "platform/sim/SimSpellChecker.h"
#include "platform/sim/SimWordList.h"

namespace quillon::platform::sim {
namespace {

// Adjacent literals join with nothing between them, so each piece of a longer list needs its
// trailing space: without it, "be" and "because" would become the one word "bebecause". Extra
// spaces do no harm, as empty parts are dropped.
QStringList words(const char* spaced)
{
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}

// Among the most frequent words of everyday English.
const char* const kCommonEnglish =
    "a about after again all also always am an and any are around as ask at away back be "
    "because been before being best better between big both but by call called can come "
    "could day did do does done down each even every find first for from get give go going "
    "good great had has have he hello her here hey him his home how i if in into is it its "
    "just keep know last let like little long look lot make man many may me more most much "
    "must my need never new next nice no not now of off ok old on once one only or other our "
    "out over own people place please put right said same say see she should show so some "
    "something soon still such sure take tell than thank thanks that the their them then "
    "there these they thing think this those though time to today together tomorrow too try "
    "two under until up us use very want was way we well were what when where which while who "
    "why will with work would yes yet you your "
    "able answer bad book car change close read write send start stop open talk meet meeting "
    "morning night week year month hour minute friend family house room office team project "
    "plan idea problem question email message phone number name word water food lunch dinner "
    "free fine sorry okay maybe really small large high low late early happy ready";

// Names a system dictionary holds, capitalised.
const char* const kEnglishNames =
    "Anna Ben David Emma John Maria Sarah Monday Friday January London Paris Berlin America";

// Lower case, even where German would capitalise, because the recogniser lowers the text before
// matching. Some words mark two languages: "was" is also in the English list and "du" in the
// French one, and each counts for both.
const char* const kGermanMarkers =
    "der die das und ist ich du er sie es wir ihr nicht ein eine einen mit auf für von zu "
    "den dem im auch noch was wie haben hat habe sind bin bist aber oder wenn dass heute ja "
    "nein";
// An elided form such as "c'est" reaches the recogniser as one word, so it does not count as
// "est".
const char* const kFrenchMarkers =
    "le la les de en un une des et est je tu il elle nous vous ils pas ne que qui dans pour sur "
    "avec ce cette mais ou au aux du très merci bonjour oui à";
// Matching is exact about accents, so "el" and "él" are separate markers.
const char* const kSpanishMarkers =
    "el la los las un una y es yo tú él ella nosotros que de en por para con no sí muy pero "
    "como está gracias hola nos del al a";

// The commonest characters that differ between the two Chinese scripts, in matching order.
const char* const kSimplifiedOnly = "们这说国来会时个对开过还后见长门问间为书东车马鸟语话";
// The recogniser only asks whether a character is in a string, so a character present in both
// would count for both scripts and tip neither. For "这书", both letters are simplified-only, which
// gives zh-Hans with probability 1.0.
const char* const kTraditionalOnly = "們這說國來會時個對開過還後見長門問間為書東車馬鳥語話";

std::shared_ptr<SimSpellChecker> commonEnglishDictionary()
{
    auto checker = std::make_shared<SimSpellChecker>();
    checker->addLanguage(QStringLiteral("en_US"), words(kCommonEnglish) + words(kEnglishNames));
    return checker;
}

std::shared_ptr<SimLanguageRecognizer> everydayLanguagesRecognizer()
{
    auto recognizer = std::make_shared<SimLanguageRecognizer>();
    recognizer->addLanguage(QStringLiteral("en"), words(kCommonEnglish), std::nullopt);
    recognizer->addLanguage(QStringLiteral("de"), words(kGermanMarkers), std::nullopt);
    recognizer->addLanguage(QStringLiteral("fr"), words(kFrenchMarkers), std::nullopt);
    recognizer->addLanguage(QStringLiteral("es"), words(kSpanishMarkers), std::nullopt);
    recognizer->addChinese(QString::fromUtf8(kSimplifiedOnly), QString::fromUtf8(kTraditionalOnly));
    return recognizer;
}

// The Chinese names sit in the same space-separated lists and pass through the UTF-8 decoding in
// words, so the literals must be encoded as UTF-8.
std::shared_ptr<SimNameTagger> commonNamesTagger()
{
    auto tagger = std::make_shared<SimNameTagger>();
    for (const QString& name : words("Anna Ben David Emma John Maria Sarah 王芳 李明"))
        tagger->addName(name, NameKind::personal);
    for (const QString& name : words("London Paris Berlin 北京 上海"))
        tagger->addName(name, NameKind::place);
    for (const QString& name : words("Google Microsoft"))
        tagger->addName(name, NameKind::organization);
    return tagger;
}

} // namespace

// The base is filled by position, so the builders must stay in this order. Each instance gets
// newly built tools, so teaching one instance's recogniser more does not affect another's.
SimLanguageTools::SimLanguageTools()
    : LanguageTools{commonEnglishDictionary(),
                    everydayLanguagesRecognizer(),
                    commonNamesTagger(),
                    std::make_shared<SimWordList>(words(kCommonEnglish)),
                    {QStringLiteral("en-US")}}
{
}

} // namespace quillon::platform::sim
