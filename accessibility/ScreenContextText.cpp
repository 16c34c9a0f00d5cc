#include "accessibility/ScreenContextText.h"

#include "core/Text.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace quillon::ScreenContext {

namespace {

icu::Locale tokenizerLocale(const QString& text)
{
    const auto scalars = text.toUcs4();
    if (std::any_of(scalars.begin(), scalars.end(), text::isKana))
        return icu::Locale("ja");
    if (std::any_of(scalars.begin(), scalars.end(), text::isHanIdeograph))
        return icu::Locale("zh", "", "", "");
    return icu::Locale::getRoot();
}

bool holdsLetter(QStringView token)
{
    for (const char32_t c : token.toString().toUcs4()) {
        if (QChar::isLetter(c))
            return true;
    }
    return false;
}

} // namespace

std::vector<WordToken> wordTokens(const QString& text)
{
    std::vector<WordToken> tokens;
    if (text.isEmpty())
        return tokens;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(tokenizerLocale(text), status));
    if (U_FAILURE(status))
        return tokens;
    const icu::UnicodeString subject(reinterpret_cast<const UChar*>(text.utf16()),
                                     int32_t(text.size()));
    words->setText(subject);
    int32_t start = words->first();
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next()) {
        const QStringView token = QStringView(text).sliced(start, end - start);
        if (holdsLetter(token))
            tokens.push_back({token.toString(), {start, end - start}});
    }
    return tokens;
}

bool hasNonHan(const QString& text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(),
                       [](char32_t c) { return !text::isHanIdeograph(c); });
}

const QSet<QString>& functionCharacters()
{
    static const QSet<QString> characters = [] {
        QSet<QString> set;
        const QString list = QStringLiteral("的了是一不有在和也就都还这那个我你他她它们吗呢吧啊呀把"
                                            "被给让要会能可以后前上下里中多少来"
                                            "去到说好很么着过得地再又才对与及或而");
        for (const QStringView c : text::graphemes(list))
            set.insert(c.toString());
        return set;
    }();
    return characters;
}

} // namespace quillon::ScreenContext
