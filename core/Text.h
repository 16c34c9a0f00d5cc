#pragma once
// Text as the program means it: QString is UTF-16 (the unit accessibility ranges count in), a
// "character" is a grapheme cluster, "exact" comparison is canonical equivalence, lower-casing is
// the root locale's. ICU does the work.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::text {

// ---- grapheme clusters ----
// The clusters are views into `text`, so it must outlive them: a temporary string is refused.
std::vector<QStringView> graphemes(QStringView text);
std::vector<QStringView> graphemes(QString&& text) = delete;
qsizetype graphemeCount(QStringView text);
// The first `count` grapheme clusters; the whole text when it has no more.
QString cutGraphemes(QStringView text, qsizetype count);

// ---- characters ----
// The line breaks: U+000A to U+000D, U+0085, U+2028 and U+2029.
inline bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
// The first and the last scalar of `text`, 0 when it is empty; read in place, so asking for the
// end of a growing text costs nothing per call. A lone surrogate is taken as it is.
char32_t firstScalar(QStringView text);
char32_t lastScalar(QStringView text);
// A text from elsewhere (a term, a name) to be set inside a sentence, between first-strong
// isolate marks: it reads in the order of its own letters whatever the sentence's direction, so
// that "C++" inside a Hebrew sentence is not drawn as "++C".
QString isolated(const QString& text);

// ---- East Asian scripts ----
// A block of Unicode scalars, both ends included.
struct ScalarBlock
{
    char32_t first;
    char32_t last;
    constexpr bool contains(char32_t c) const { return c >= first && c <= last; }
};

// The blocks every script check of the tree is made of: a check that needs another block names
// it here, so each range is written once.
namespace blocks {
// Latin
inline constexpr ScalarBlock kBasicLatinUpper{U'A', U'Z'};
inline constexpr ScalarBlock kBasicLatinLower{U'a', U'z'};
inline constexpr ScalarBlock kFeminineOrdinal{0x00AA, 0x00AA};  // ª
inline constexpr ScalarBlock kMasculineOrdinal{0x00BA, 0x00BA}; // º
// From "A" to the end of Latin Extended-B, the Latin-1 letters and symbols between included.
inline constexpr ScalarBlock kLatinToExtendedB{0x0041, 0x024F};
// From "À" to the end of the spacing modifiers: Latin-1 letters, Extended-A and -B, IPA.
inline constexpr ScalarBlock kLatinLettersToModifiers{0x00C0, 0x02FF};
inline constexpr ScalarBlock kPhoneticExtensions{0x1D00, 0x1DBF};
inline constexpr ScalarBlock kLatinExtendedAdditional{0x1E00, 0x1EFF};
inline constexpr ScalarBlock kLatinExtendedC{0x2C60, 0x2C7F};
inline constexpr ScalarBlock kLatinExtendedD{0xA720, 0xA7FF};
inline constexpr ScalarBlock kLatinExtendedE{0xAB30, 0xAB6F};
inline constexpr ScalarBlock kLatinLigatures{0xFB00, 0xFB06}; // ﬀ to ﬆ
inline constexpr ScalarBlock kFullwidthLatinUpper{0xFF21, 0xFF3A};
inline constexpr ScalarBlock kFullwidthLatinLower{0xFF41, 0xFF5A};
// Other alphabets
inline constexpr ScalarBlock kGreek{0x0370, 0x03FF};
inline constexpr ScalarBlock kGreekExtended{0x1F00, 0x1FFF};
inline constexpr ScalarBlock kCyrillic{0x0400, 0x052F}; // with the supplement
inline constexpr ScalarBlock kCyrillicExtendedA{0x2DE0, 0x2DFF};
inline constexpr ScalarBlock kCyrillicExtendedB{0xA640, 0xA69F};
inline constexpr ScalarBlock kCyrillicExtendedC{0x1C80, 0x1C8F};
inline constexpr ScalarBlock kArmenian{0x0530, 0x058F};
inline constexpr ScalarBlock kHebrew{0x0590, 0x05FF};
inline constexpr ScalarBlock kHebrewPresentationForms{0xFB1D, 0xFB4F};
inline constexpr ScalarBlock kArabic{0x0600, 0x06FF};
inline constexpr ScalarBlock kArabicSupplement{0x0750, 0x077F};
inline constexpr ScalarBlock kArabicExtendedA{0x08A0, 0x08FF};
inline constexpr ScalarBlock kArabicPresentationFormsA{0xFB50, 0xFDFF};
inline constexpr ScalarBlock kArabicPresentationFormsB{0xFE70, 0xFEFF};
inline constexpr ScalarBlock kDevanagari{0x0900, 0x097F};
inline constexpr ScalarBlock kBengali{0x0980, 0x09FF};
inline constexpr ScalarBlock kGurmukhi{0x0A00, 0x0A7F};
inline constexpr ScalarBlock kGujarati{0x0A80, 0x0AFF};
inline constexpr ScalarBlock kTamil{0x0B80, 0x0BFF};
inline constexpr ScalarBlock kTelugu{0x0C00, 0x0C7F};
inline constexpr ScalarBlock kKannada{0x0C80, 0x0CFF};
inline constexpr ScalarBlock kMalayalam{0x0D00, 0x0D7F};
inline constexpr ScalarBlock kThai{0x0E00, 0x0E7F};
inline constexpr ScalarBlock kLao{0x0E80, 0x0EFF};
inline constexpr ScalarBlock kMyanmar{0x1000, 0x109F};
inline constexpr ScalarBlock kGeorgian{0x10A0, 0x10FF};
inline constexpr ScalarBlock kEthiopic{0x1200, 0x139F}; // with the supplement
inline constexpr ScalarBlock kKhmer{0x1780, 0x17FF};
// East Asian
inline constexpr ScalarBlock kHangulJamo{0x1100, 0x11FF};
inline constexpr ScalarBlock kCjkRadicals{0x2E80, 0x2FDF}; // the supplement and the Kangxi radicals
inline constexpr ScalarBlock kCjkSymbols{0x3000, 0x303F}; // ideographic space, 、。「」 and kin
inline constexpr ScalarBlock kIdeographicMarks{0x3005, 0x3007};   // 々 〆 〇, inside the symbols
inline constexpr ScalarBlock kIterationMark{0x3005, 0x3005};      // 々
inline constexpr ScalarBlock kKana{0x3040, 0x30FF};               // hiragana and katakana
inline constexpr ScalarBlock kHiraganaLetters{0x3041, 0x3096};    // ぁ to ゖ, inside the kana
inline constexpr ScalarBlock kKatakanaLetters{0x30A1, 0x30FA};    // ァ to ヺ, inside the kana
inline constexpr ScalarBlock kProlongedSoundMark{0x30FC, 0x30FC}; // ー
inline constexpr ScalarBlock kHangulCompatibilityJamo{0x3130, 0x318F};
inline constexpr ScalarBlock kCjkStrokes{0x31C0, 0x31EF};
inline constexpr ScalarBlock kKanaExtension{0x31F0, 0x31FF};
inline constexpr ScalarBlock kEnclosedCjk{0x3200, 0x32FF};
inline constexpr ScalarBlock kCjkCompatibility{0x3300, 0x33FF};
inline constexpr ScalarBlock kHanExtensionA{0x3400, 0x4DBF};
inline constexpr ScalarBlock kHanUnified{0x4E00, 0x9FFF};
// Extension A to the last unified ideograph, the Yijing hexagrams between them included.
inline constexpr ScalarBlock kHanExtensionAToUnified{0x3400, 0x9FFF};
// From the ideographic space to the last unified ideograph in one span: every block between
// (bopomofo, kanbun, the Yijing hexagrams, ...) included.
inline constexpr ScalarBlock kCjkSpan{0x3000, 0x9FFF};
inline constexpr ScalarBlock kHangulSyllables{0xAC00, 0xD7AF};
inline constexpr ScalarBlock kHanCompatibility{0xF900, 0xFAFF};
inline constexpr ScalarBlock kCjkCompatibilityForms{0xFE30, 0xFE4F};
inline constexpr ScalarBlock kFullwidthForms{0xFF00, 0xFFEF};
inline constexpr ScalarBlock kHalfwidthPunctuation{0xFF61, 0xFF65}; // ｡｢｣､･
inline constexpr ScalarBlock kHalfwidthKatakana{0xFF66, 0xFF9F};
inline constexpr ScalarBlock kKanaSupplements{0x1AFF0, 0x1B16F}; // extensions A and B, small kana
inline constexpr ScalarBlock kEnclosedIdeographicSupplement{0x1F200, 0x1F2FF};
inline constexpr ScalarBlock kHanSupplementary{0x20000,
                                               0x2FA1F}; // extensions B to F, compatibility
inline constexpr ScalarBlock kHanExtensionsGH{0x30000, 0x323AF};
inline constexpr ScalarBlock kIdeographicPlanes{0x20000, 0x3FFFF}; // planes 2 and 3 whole
} // namespace blocks

constexpr bool inAnyBlock(char32_t c, std::initializer_list<ScalarBlock> blocks)
{
    for (const ScalarBlock& block : blocks)
        if (block.contains(c))
            return true;
    return false;
}

// A Han ideograph of the Basic Multilingual Plane: unified, extension A or compatibility.
constexpr bool isHanIdeograph(char32_t c)
{
    return inAnyBlock(c, {blocks::kHanExtensionA, blocks::kHanUnified, blocks::kHanCompatibility});
}

// Hiragana or katakana, with the small katakana of the phonetic extensions.
constexpr bool isKana(char32_t c)
{
    return inAnyBlock(c, {blocks::kKana, blocks::kKanaExtension});
}

// The scripts whose every character counts as a word of its own: kana, the unified Han
// ideographs (with extension A) and Hangul syllables. Narrower than the two checks above on
// purpose: compatibility ideographs and the kana extension stay out, as the polish and
// transcript rules built on it have always counted them.
constexpr bool isKanaHanOrHangul(char32_t c)
{
    return inAnyBlock(
        c, {blocks::kKana, blocks::kHanExtensionA, blocks::kHanUnified, blocks::kHangulSyllables});
}

// Wide East Asian text as the paragraph and paste rules measure it: the whole span from the
// ideographic space to the last unified ideograph, and the fullwidth forms. Broader than the
// checks above (bopomofo, strokes and the enclosed characters count) and without Hangul.
constexpr bool isWideEastAsian(char32_t c)
{
    return inAnyBlock(c, {blocks::kCjkSpan, blocks::kFullwidthForms});
}

// ---- trimming ----
// Spaces (any space separator) and tabs, not line breaks, off both ends.
QString trimSpacesAndTabs(QStringView text);

// Without zero-width spaces (U+200B), zero-width no-break spaces (U+FEFF) and word joiners
// (U+2060); everything else kept in order.
QString stripZeroWidth(QStringView text);

// ---- normalisation and case ----
QString nfc(QStringView text);
QString nfd(QStringView text);
bool canonicallyEqual(QStringView a, QStringView b);
QString rootLower(QStringView text);

// ---- UTF-16 ranges ----
struct Utf16Range
{
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool operator==(const Utf16Range&) const = default;
};
// The part of the text the range covers, clamped to the text.
QString substring(QStringView text, Utf16Range range);
// Widens a range so it neither starts nor ends inside a grapheme cluster.
Utf16Range alignToGraphemes(QStringView text, Utf16Range range);

// ---- transliteration ----
// Applies an ICU transform such as "Han-Latin" or "Traditional-Simplified"; nullopt when the
// transform id is unknown.
std::optional<QString> transliterate(QStringView text, const QString& transformId);

// ---- regular expressions (ICU syntax, named groups) ----
class Regex
{
public:
    enum Option { None = 0, CaseInsensitive = 1 };

    struct Match
    {
        Utf16Range range;
        QString text;
        std::vector<std::optional<Utf16Range>> groups; // index 0 is the whole match
        std::vector<QString> groupNames;               // same indexes; empty when unnamed
        std::optional<QString> group(const QString& name, QStringView subject) const;
    };

    explicit Regex(const QString& pattern, int options = None);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool isValid() const;
    QString error() const { return m_error; }

    std::optional<Match> firstMatch(QStringView subject) const;
    std::vector<Match> allMatches(QStringView subject) const;
    bool contains(QStringView subject) const { return firstMatch(subject).has_value(); }
    // Replaces every match with a literal text.
    QString replaceAll(QStringView subject, QStringView replacement) const;

private:
    std::vector<Match> matches(QStringView subject, std::size_t limit) const;

    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
    QString m_error;
};

} // namespace quillon::text
