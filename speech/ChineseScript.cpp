/*
 * Turns traditional Chinese into simplified and decides for each 著 whether it stays or becomes 着.
 * applyChineseScript checks the setting, the interface language and the presence of Han
 * characters, then hands over to toSimplified. That swaps each 著 worth keeping for a placeholder,
 * first by word tables and then by the trailing-position and name checks. The placeholders must be
 * in before the conversion and are turned back last.
 */
#include "speech/ChineseScript.h"

#include "core/Text.h"
#include "platform/Defaults.h"
#include "platform/LanguageTools.h"

#include <QSet>

#include <map>
#include <mutex>
#include <vector>

namespace quillon {

namespace {

const QString kZhu = QStringLiteral("著");
const QString kZhuParticle = QStringLiteral("着");
// A private-use character: it never occurs in transcripts, and neither the conversion nor any
// normalisation touches it (compatibility ideographs would be normalised away). It holds a
// protected 著 while the text is converted.
const QString kZhuPlaceholder = QString(QChar(0xE83F));

// After one of the verbs 著 is read as the particle in traditional text, in one of the words it
// stays, and an exception undoes a word when certain characters stand before it.
struct ZhuTables
{
    QSet<QString> verbs;
    QSet<QString> words;
    std::map<QString, QSet<QString>> exceptions; // word -> characters before it
};

QSet<QString> characterSet(const QString& characters)
{
    QSet<QString> set;
    for (const QStringView c : text::graphemes(characters))
        set.insert(c.toString());
    return set;
}

const ZhuTables& zhuTables()
{
    static std::once_flag once;
    static ZhuTables tables;
    std::call_once(once, [] {
        tables.verbs = characterSet(QStringLiteral("寫写拿穿戴握抱盯看叫帶带笑坐站睡合"));
        // The list is split at single spaces, so each literal but the last needs its closing
        // space; without it two words would run together.
        for (const QString& word :
             QStringLiteral(
                 "著名 著作 著有 著称 著稱 著述 著录 著錄 著者 著书 著書 名著 合著 所著 显著 顯著 "
                 "卓著 昭著 土著 原著 巨著 专著 專著 编著 編著 论著 論著 遗著 遺著 拙著 译著 譯著 "
                 "撰著 新著")
                 .split(u' '))
            tables.words.insert(word);
        tables.exceptions = {
            {QStringLiteral("名著"), characterSet(QStringLiteral("莫"))},
            {QStringLiteral("合著"), characterSet(QStringLiteral("配结結组組融缝縫混整符"))},
            {QStringLiteral("新著"), characterSet(QStringLiteral("重更"))}};
    });
    return tables;
}

QString hantToHans(const QString& text)
{
    return text::transliterate(text, QStringLiteral("Hant-Hans")).value_or(text);
}

using Characters = std::vector<QString>;

Characters charactersOf(const QString& text)
{
    Characters characters;
    for (const QStringView c : text::graphemes(text))
        characters.push_back(c.toString());
    return characters;
}

QString joined(const Characters& characters, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    QString result;
    for (std::size_t i = from; i < std::min(to, characters.size()); ++i)
        result += characters[i];
    return result;
}

// In traditional 拿著書 the pair 著書 is listed, but the verb 拿 blocks that rule and 拿著 is not listed,
// so 著 becomes 着. In simplified text the verb is not consulted and the listed pair is enough.
bool keepsZhu(const Characters& characters, std::size_t i, bool traditional)
{
    const ZhuTables& tables = zhuTables();
    const QString* previous = i >= 1 ? &characters[i - 1] : nullptr;
    const QString* beforePrevious = i >= 2 ? &characters[i - 2] : nullptr;
    const QString* next = i + 1 < characters.size() ? &characters[i + 1] : nullptr;

    if (next && tables.words.contains(kZhu + *next)) {
        if (!traditional || !previous || !tables.verbs.contains(*previous))
            return true;
    } else if (!previous) {
        return false;
    }
    // There is a previous character here: without one, the branches above have already returned.
    const QString word = *previous + kZhu;
    if (!tables.words.contains(word))
        return false;
    const auto exception = tables.exceptions.find(word);
    if (exception == tables.exceptions.end() || !beforePrevious)
        return true;
    // 配合著 contains the listed 合著, but 配 before it is an exception, so this 著 is not kept.
    return !exception->second.contains(*beforePrevious);
}

// Whether the tagger reads the text's last word as a personal name (simplified Chinese).
bool endsInPersonalName(const QString& text)
{
    const auto& tagger = platform::languageTools().names;
    if (!tagger)
        return false;
    for (const platform::TaggedName& name : tagger->names(text)) {
        if (name.kind == platform::NameKind::personal && name.end == text.size())
            return true;
    }
    return false;
}

bool isSpaceOrPunctuation(const QString& character)
{
    const QChar first = character.isEmpty() ? QChar() : character.front();
    return first.isSpace() || first.isPunct();
}

// Handles a 著 that ends the text or stands before white space or punctuation, as in an author's
// credit. It is kept at the start of the text, after white space, a closing bracket or 》, and
// after a personal name.
QString protectTrailingZhu(const QString& text, bool traditional)
{
    Characters characters = charactersOf(text);
    for (std::size_t b = 0; b < characters.size(); ++b) {
        if (characters[b] != kZhu)
            continue;
        if (b + 1 < characters.size() && !isSpaceOrPunctuation(characters[b + 1]))
            continue;
        bool protect = false;
        if (b == 0) {
            protect = true;
        } else if (const QString& previous = characters[b - 1];
                   previous.front().isSpace() || previous == QStringLiteral("）") ||
                   previous == QStringLiteral(")") || previous == QStringLiteral("》")) {
            protect = true;
        } else if (b >= 2) {
            // Up to three characters before the 著 go to the name check, converted first when the
            // text is traditional because the tagger works on simplified Chinese.
            QString before = joined(characters, b >= 3 ? b - 3 : 0, b);
            if (traditional)
                before = hantToHans(before);
            protect = endsInPersonalName(before);
        }
        if (protect)
            characters[b] = kZhuPlaceholder;
    }
    return joined(characters);
}

} // namespace

bool containsHan(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (text::blocks::kHanUnified.contains(c))
            return true;
    }
    return false;
}

QString toSimplified(const QString& text)
{
    if (!text.contains(kZhu))
        return hantToHans(text);
    QString rest = text;
    rest.remove(kZhu);
    // 著 is taken out for this test because it occurs in both scripts. The text counts as
    // traditional if converting the rest changes anything, as 書 to 书 does.
    const bool traditional = hantToHans(rest) != rest;

    Characters characters = charactersOf(text);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] == kZhu && keepsZhu(characters, i, traditional))
            characters[i] = kZhuPlaceholder;
    }
    QString converted = hantToHans(protectTrailingZhu(joined(characters), traditional));
    // The 著 still left are particles. They must change before the placeholders are turned back, or
    // the kept ones would become 着 as well.
    converted.replace(kZhu, kZhuParticle);
    converted.replace(kZhuPlaceholder, kZhu);
    return converted;
}

QString applyChineseScript(const QString& text, const QString& interfaceLanguage)
{
    if (platform::settings()->string(QStringLiteral("chineseScript")) ==
        QStringLiteral("traditional"))
        return text;
    if (interfaceLanguage == QStringLiteral("zh-Hant") || !containsHan(text))
        return text;
    return toSimplified(text);
}

} // namespace quillon
