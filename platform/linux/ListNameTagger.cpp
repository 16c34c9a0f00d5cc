#include "platform/linux/ListNameTagger.h"

#include "core/Files.h"
#include "core/Text.h"

#include <QFile>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace quillon::platform {
namespace {

const QString kSurnameTable = QStringLiteral(":/platform/lists/ChineseSurnames.txt");
// The random-identity package's lists: the commonest given names, women's and men's, and the
// commonest family names of a census, one a line.
const QStringList kGivenNameFiles = {QStringLiteral("/usr/share/rig/fnames.idx"),
                                     QStringLiteral("/usr/share/rig/mnames.idx")};
const QString kFamilyNameFile = QStringLiteral("/usr/share/rig/lnames.idx");
constexpr qint64 kNameListLimitBytes = 1 << 20;

constexpr int kLongestGivenName = 2;
constexpr int kLongestKnownName = 4;

// Characters that are particles, pronouns or verbs around names far more often than part of
// one: a name never starts with one (although 于, 和 and 都 are surnames), a given name ends
// before one (李明说 is 李明 saying something, 傅岚发 傅岚 sending), and a name may follow one.
const QString kAroundNames = QStringLiteral(
    "的地得了着著过過是在有和与與及跟同给給把被让讓叫对對向从從到去来來说說讲講问問找请請也都就"
    "还還又才很不没沒吗嗎呢吧啊呀嘛哦我你他她它您们們这這那哪谁誰什么麼看想要会會能可以为為而或"
    "但等个個些每各发發写寫做打拿买買卖賣吃喝走回帮幫送用听聽见見");
// Numerals and places inside words: a given name ends before one, and a surname right after one
// is the middle of a word (中关村), not the start of a name.
const QString kInsideWords = QStringLiteral("上下里裡前后後中一二三两兩几幾年月日号號点點");

bool isOneOf(const QString& characters, QStringView character)
{
    return character.size() == 1 && characters.contains(character.front());
}

bool neverInAName(QStringView character)
{
    return isOneOf(kAroundNames, character) || isOneOf(kInsideWords, character);
}

bool isHanText(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const char32_t c : text.toUcs4()) {
        if (!text::isHanIdeograph(c))
            return false;
    }
    return true;
}

// Comment lines start with "#"; blanks and carriage returns around an entry are dropped.
QStringList listEntries(const QString& text)
{
    QStringList entries;
    for (const QString& line : text.split(u'\n')) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith(u'#'))
            entries.append(entry);
    }
    return entries;
}

QStringList builtInList(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? listEntries(QString::fromUtf8(file.readAll()))
                                          : QStringList();
}

QStringList systemList(const QString& path)
{
    return listEntries(readUtf8File(path, kNameListLimitBytes).valueOr(QString()));
}

QSet<QString> lowerCaseSet(const QStringList& words)
{
    QSet<QString> set;
    for (const QString& word : words)
        set.insert(text::rootLower(word));
    return set;
}

struct Segment
{
    qsizetype start = 0;
    qsizetype end = 0;
    QStringView text;
};

std::vector<Segment> wordSegments(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale("zh_Hans"), status));
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(text.utf16()),
                                     int32_t(text.size()));
    words->setText(unicode);
    std::vector<Segment> segments;
    int32_t start = words->first();
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next())
        segments.push_back({start, end, QStringView(text).mid(start, end - start)});
    return segments;
}

bool isLooseCharacter(const Segment& segment)
{
    return segment.text.size() == 1 && isHanText(segment.text) && !neverInAName(segment.text);
}

// A single character the segmenter could not join to anything, other than one a name follows.
bool continuesAWord(const Segment& segment)
{
    return segment.text.size() == 1 && isHanText(segment.text) &&
           !isOneOf(kAroundNames, segment.text);
}

// Nothing that belongs to a word touches the segment: the text ends there, or a space or a
// punctuation mark stands next to it.
bool isBoundary(const std::vector<Segment>& segments, std::ptrdiff_t index)
{
    if (index < 0 || index >= std::ptrdiff_t(segments.size()))
        return true;
    const QStringView text = segments[std::size_t(index)].text;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isSpace() || c.isPunct() || c.isSymbol(); });
}

bool isCapitalised(QStringView word)
{
    if (word.size() < 2 || !word.front().isUpper())
        return false;
    return std::all_of(word.begin() + 1, word.end(), [](QChar c) { return c.isLower(); });
}

struct LatinWord
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString in(const QString& text) const { return text.sliced(start, end - start); }
};

std::vector<LatinWord> latinWords(const QString& text)
{
    std::vector<LatinWord> words;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isLetter()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isLetter())
            ++end;
        words.push_back({i, end});
        i = end;
    }
    return words;
}

// The text before the word holds nothing but blanks since its start, a line break or the end of
// a sentence: a capital there proves nothing.
bool startsASentence(const QString& text, qsizetype start)
{
    qsizetype i = start;
    while (i > 0 && text[i - 1] == u' ')
        --i;
    if (i == 0)
        return true;
    const QChar before = text[i - 1];
    return before == u'\n' || QStringView(u".!?。！？").contains(before);
}

bool overlapsAny(const std::vector<TaggedName>& names, qsizetype start, qsizetype end)
{
    return std::any_of(names.begin(), names.end(), [&](const TaggedName& name) {
        return name.start < end && name.end > start;
    });
}

} // namespace

ListNameTagger::ListNameTagger(const NameLists& lists)
    : m_givenNames(lowerCaseSet(lists.givenNames))
    , m_familyNames(lowerCaseSet(lists.familyNames))
    , m_commonWords(lists.commonWords)
{
    for (const QString& surname : lists.chineseSurnames) {
        m_surnames.insert(surname);
        m_surnames.insert(
            text::transliterate(surname, QStringLiteral("Hans-Hant")).value_or(surname));
    }
}

NameLists ListNameTagger::systemLists(std::shared_ptr<const WordList> commonWords)
{
    NameLists lists{.chineseSurnames = builtInList(kSurnameTable),
                    .familyNames = systemList(kFamilyNameFile),
                    .commonWords = std::move(commonWords)};
    for (const QString& path : kGivenNameFiles)
        lists.givenNames += systemList(path);
    return lists;
}

std::vector<TaggedName> ListNameTagger::names(const QString& text) const
{
    std::vector<TaggedName> found;
    addChineseNames(text, found);
    addLatinNames(text, found);
    addOrganisations(text, found);
    std::sort(found.begin(), found.end(),
              [](const TaggedName& a, const TaggedName& b) { return a.start < b.start; });
    return found;
}

void ListNameTagger::addChineseNames(const QString& text, std::vector<TaggedName>& found) const
{
    const std::vector<Segment> segments = wordSegments(text);
    const auto count = std::ptrdiff_t(segments.size());
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const Segment& segment = segments[std::size_t(i)];
        if (!isHanText(segment.text) || neverInAName(segment.text.first(1)))
            continue;

        // A surname the segmenter left alone, then one or two loose characters. A surname right
        // after another loose character is the middle of a word the segmenter does not know
        // (中关村), not the start of a name.
        if (m_surnames.contains(segment.text.toString())) {
            if (i > 0 && continuesAWord(segments[std::size_t(i - 1)]))
                continue;
            std::ptrdiff_t last = i;
            while (last + 1 < count && last - i < kLongestGivenName &&
                   isLooseCharacter(segments[std::size_t(last + 1)]))
                ++last;
            if (last > i) {
                found.push_back({segment.start, segments[std::size_t(last)].end});
                i = last;
            }
            continue;
        }

        // A name the segmenter knows as one word, standing on its own.
        const qsizetype length = segment.text.size();
        const bool startsWithSurname =
            (length <= kLongestKnownName - 1 &&
             m_surnames.contains(segment.text.first(1).toString())) ||
            (length >= 3 && m_surnames.contains(segment.text.first(2).toString()));
        if (length >= 2 && length <= kLongestKnownName && startsWithSurname &&
            isBoundary(segments, i - 1) && isBoundary(segments, i + 1))
            found.push_back({segment.start, segment.end});
    }
}

bool ListNameTagger::isGivenName(const QString& word) const
{
    return isCapitalised(word) && m_givenNames.contains(text::rootLower(word));
}

bool ListNameTagger::isCommonWord(const QString& word) const
{
    return m_commonWords && m_commonWords->contains(text::rootLower(word));
}

void ListNameTagger::addLatinNames(const QString& text, std::vector<TaggedName>& found) const
{
    const std::vector<LatinWord> words = latinWords(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const QString word = words[i].in(text);
        if (!isGivenName(word))
            continue;
        // "Mary Ann", "John Smith": one name.
        const bool joined = i + 1 < words.size() && words[i + 1].start == words[i].end + 1 &&
                            text[words[i].end] == u' ';
        const QString next = joined ? words[i + 1].in(text) : QString();
        const bool familyNameFollows =
            joined && isCapitalised(next) && m_familyNames.contains(text::rootLower(next));
        // A given name that is also a common word (Will, Bill, May, Rose) is a name only with
        // its family name.
        if (isCommonWord(word) && !familyNameFollows)
            continue;
        const bool nameFollows = familyNameFollows || (joined && isGivenName(next));
        found.push_back({words[i].start, nameFollows ? words[i + 1].end : words[i].end});
        if (nameFollows)
            ++i;
    }
}

void ListNameTagger::addOrganisations(const QString& text, std::vector<TaggedName>& found) const
{
    const std::vector<TaggedName> people = found;
    const std::vector<LatinWord> words = latinWords(text);
    for (std::size_t i = 0; i < words.size();) {
        std::size_t last = i;
        const auto capitalisedAlone = [&](std::size_t k) {
            return isCapitalised(words[k].in(text)) &&
                   !overlapsAny(people, words[k].start, words[k].end);
        };
        if (capitalisedAlone(i) && !startsASentence(text, words[i].start)) {
            while (last + 1 < words.size() && words[last + 1].start == words[last].end + 1 &&
                   text[words[last].end] == u' ' && capitalisedAlone(last + 1))
                ++last;
        }
        if (last > i)
            found.push_back({words[i].start, words[last].end, NameKind::organization});
        i = last + 1;
    }
}

} // namespace quillon::platform
