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

// ---- East Asian scripts ----
// A block of Unicode scalars, both ends included.
struct ScalarBlock
{
    char32_t first;
    char32_t last;
    constexpr bool contains(char32_t c) const { return c >= first && c <= last; }
};

// The blocks every script check below is made of; a check that needs another block names it here.
namespace blocks {
inline constexpr ScalarBlock hangulJamo{0x1100, 0x11FF};
inline constexpr ScalarBlock cjkSymbols{0x3000, 0x303F}; // ideographic space, 、。「」 and kin
inline constexpr ScalarBlock kana{0x3040, 0x30FF};       // hiragana and katakana
inline constexpr ScalarBlock hangulCompatibilityJamo{0x3130, 0x318F};
inline constexpr ScalarBlock kanaExtension{0x31F0, 0x31FF};
inline constexpr ScalarBlock hanExtensionA{0x3400, 0x4DBF};
inline constexpr ScalarBlock hanUnified{0x4E00, 0x9FFF};
inline constexpr ScalarBlock hangulSyllables{0xAC00, 0xD7AF};
inline constexpr ScalarBlock hanCompatibility{0xF900, 0xFAFF};
inline constexpr ScalarBlock fullwidthForms{0xFF00, 0xFFEF};
inline constexpr ScalarBlock hanSupplementary{0x20000, 0x2FA1F}; // extensions B to F, compatibility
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
    return inAnyBlock(c, {blocks::hanExtensionA, blocks::hanUnified, blocks::hanCompatibility});
}

// Hiragana or katakana, with the small katakana of the phonetic extensions.
constexpr bool isKana(char32_t c)
{
    return inAnyBlock(c, {blocks::kana, blocks::kanaExtension});
}

// The scripts whose every character counts as a word of its own: kana, the unified Han
// ideographs (with extension A) and Hangul syllables. Narrower than the two checks above on
// purpose: compatibility ideographs and the kana extension stay out, as the polish and
// transcript rules built on it have always counted them.
constexpr bool isKanaHanOrHangul(char32_t c)
{
    return inAnyBlock(
        c, {blocks::kana, blocks::hanExtensionA, blocks::hanUnified, blocks::hangulSyllables});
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
